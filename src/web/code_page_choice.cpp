#include "web/code_page_choice.h"

#include <string>

namespace bravik::web {

platform::CodePage pageCodePage(std::string_view chosen, std::string_view language) {
  if (const auto page = platform::CodePage::numbered(chosen)) return *page;
  // A language tag is a locale's name with "-" for "_", so the desktop's rule reads it.
  std::string locale(language);
  for (char& c : locale)
    if (c == '-') c = '_';
  return platform::localeCodePage(
      [&](const char* name) { return std::string_view(name) == "LANG" ? locale.c_str() : nullptr; });
}

}  // namespace bravik::web
