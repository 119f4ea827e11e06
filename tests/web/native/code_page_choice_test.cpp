// The page takes its code page as the desktop does, with the settings panel's choice in the
// place of --codepage and the browser's language in the place of the locale.
#include "web/code_page_choice.h"

#include <gtest/gtest.h>

namespace bravik::web {
namespace {

TEST(CodePageChoice, TheChoiceElseTheBrowsersLanguage) {
  struct Case {
    const char* chosen;
    const char* language;
    int codePage;
  };
  for (const Case& c : {Case{"", "nb-NO", 865}, Case{"", "nn", 865}, Case{"", "no", 865}, Case{"", "da-DK", 865},
                        Case{"", "en-US", 437}, Case{"", "sv-SE", 437}, Case{"", "de-DK", 437}, Case{"", "", 437},
                        Case{"437", "da", 437}, Case{"865", "en-GB", 865}, Case{"850", "nb", 865}})
    EXPECT_EQ(pageCodePage(c.chosen, c.language).number(), c.codePage) << c.chosen << " " << c.language;
}

}  // namespace
}  // namespace bravik::web
