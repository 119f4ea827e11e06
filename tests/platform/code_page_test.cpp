/*
 * Checks the two code pages in both directions, from byte to glyph and from typed character to
 * byte, and the two ways a page is chosen: by the locale's variables or by a command line option.
 * The glyph tables are tested over their whole range, so a changed entry shows up either as a
 * repeat, as a control character or as an unexpected difference between the pages. The choices are
 * tested with made-up environments and argument lists.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/environment.h"

namespace bravik::platform {
namespace {

const CodePage cp437 = CodePage::cp437();
const CodePage cp865 = CodePage::cp865();

TEST(CodePage, EveryByteShowsAPrintableGlyph) {
  for (const CodePage& page : {cp437, cp865}) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
      const char32_t u = page.glyph(static_cast<std::uint8_t>(b));
      // The ranges are the control characters below the space and those from 0x7F to 0x9F.
      EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "byte " << b << " maps to a control";
      // Bytes 0x00 and 0x20 are left out of the check for repeats, as both may show as a blank.
      if (b != 0x00 && b != 0x20) {
        EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " repeats";
      }
    }
  }
  EXPECT_EQ(cp437.glyph(0x01), U'\u263A');
  EXPECT_EQ(cp437.glyph(0x7F), U'\u2302');
  EXPECT_EQ(cp437.glyph(0xAB), U'\u00BD');
  EXPECT_EQ(cp437.glyph(0xDB), U'\u2588');
}

TEST(CodePage, TheNordicOneIs437WithThreeLettersChanged) {
  std::map<int, char32_t> differences;
  for (int b = 0; b < 256; ++b)
    if (cp865.glyph(static_cast<std::uint8_t>(b)) != cp437.glyph(static_cast<std::uint8_t>(b)))
      differences[b] = cp865.glyph(static_cast<std::uint8_t>(b));
  // The whole map is compared, so a fourth difference fails just as a missing one does.
  EXPECT_EQ(differences, (std::map<int, char32_t>{{0x9B, U'\u00F8'}, {0x9D, U'\u00D8'}, {0xAF, U'\u00A4'}}));
  EXPECT_EQ(cp865.glyph(0xAB), U'\u00BD') << "the menu key's character is the same in both";
}

TEST(CodePage, TypedCharactersInvertTheGlyphTable) {
  for (const CodePage& page : {cp437, cp865})
    for (int b = 1; b < 256; ++b)
      EXPECT_EQ(page.typed(page.glyph(static_cast<std::uint8_t>(b))), b) << page.number() << " byte " << b;
  struct Typed {
    char32_t character;
    // -1 stands for a character that the page cannot take.
    int in437;
    int in865;
  };
  for (const Typed& t : std::vector<Typed>{
           {U' ', 0x20, 0x20},
           {U'\u00BD', 171, 171},
           {U'\u00E6', 0x91, 0x91},  // æ
           {U'\u00E5', 0x86, 0x86},  // å
           {U'\u00F8', 0xED, 0x9B},  // ø: 437 keeps its look-alike, the slashed circle
           {U'\u00D8', 0xED, 0x9D},  // Ø
           {U'\u00A4', -1, 0xAF},    // ¤
           {U'\u00A2', 0x9B, -1},    // ¢, which 865 gave up for ø
           {U'\u00BB', 0xAF, -1},    // »
           {U'\u2205', 0xED, 0xED},  // a look-alike kept by both
           {U'\u20AC', -1, -1},
           {U'\u0153', -1, -1},
       }) {
    EXPECT_EQ(cp437.typed(t.character), t.in437) << static_cast<std::uint32_t>(t.character);
    EXPECT_EQ(cp865.typed(t.character), t.in865) << static_cast<std::uint32_t>(t.character);
  }
}

TEST(CodePage, TheLocaleChoosesTheNordicOneForDanishAndNorwegian) {
  // LC_ALL wins over LC_CTYPE, and LC_CTYPE over LANG. Only the language decides: "da", "nb", "nn"
  // and "no" give 865 with or without a country, encoding or modifier, and everything else here
  // gives 437.
  const std::vector<std::pair<std::map<std::string, std::string>, int>> cases{
      {{}, 437},
      {{{"LANG", "C.UTF-8"}}, 437},
      {{{"LANG", "da_DK.UTF-8"}}, 865},
      {{{"LANG", "nb_NO.UTF-8"}}, 865},
      {{{"LANG", "nn_NO"}}, 865},
      {{{"LANG", "no_NO@euro"}}, 865},
      {{{"LANG", "da"}}, 865},
      {{{"LANG", "sv_SE.UTF-8"}}, 437},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_CTYPE", "da_DK.UTF-8"}}, 865},
      {{{"LANG", "da_DK.UTF-8"}, {"LC_CTYPE", "en_GB.UTF-8"}}, 437},
      {{{"LC_ALL", "nb_NO.UTF-8"}, {"LC_CTYPE", "en_US.UTF-8"}}, 865},
      {{{"LC_ALL", ""}, {"LANG", "da_DK.UTF-8"}}, 865},  // an empty variable is not set
  };
  for (const auto& [environment, expected] : cases) {
    // The variables are looked up in the map, so the locale of the machine running the test plays
    // no part.
    const CodePage page = localeCodePage(test_support::lookupIn(environment));
    std::string described;
    for (const auto& [name, value] : environment) described += name + "=" + value + " ";
    EXPECT_EQ(page.number(), expected) << described;
  }
}

TEST(CodePage, AToolsOptionIsTakenOutOfItsArguments) {
  struct OptionCase {
    std::vector<std::string> arguments;
    // Compared only when the option was accepted; the rows with an error leave it empty.
    std::vector<std::string> left;
    int number;         // the page afterwards (437 before)
    const char* error;  // a part of the reason, or nullptr
  };
  for (const OptionCase& c : std::vector<OptionCase>{
           {{"show", "bravik.cfg"}, {"show", "bravik.cfg"}, 437, nullptr},
           {{"--codepage", "865", "set", "creditName=S"}, {"set", "creditName=S"}, 865, nullptr},
           {{"set", "--codepage=865", "creditName=S"}, {"set", "creditName=S"}, 865, nullptr},
           {{"set", "--", "--codepage=865"}, {"set", "--", "--codepage=865"}, 437, nullptr},  // a file after --
           {{"show", "--codepage"}, {}, 437, "needs a code page"},
           {{"--codepage", "850", "show"}, {}, 437, "437 or 865, not '850'"},
           {{"--codepage=\x1b]52;c;QQ==\x07"}, {}, 437, "not '\\x1B]52;c;QQ==\\x07'"},  // shown as text
       }) {
    // A copy, because the call removes the option from the list it is given.
    std::vector<std::string> arguments = c.arguments;
    CodePage page = cp437;
    const auto error = takeCodePageOption(arguments, page);
    // Checked on errors too: a refused option must leave the page at 437.
    EXPECT_EQ(page.number(), c.number);
    if (c.error == nullptr) {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(arguments, c.left);
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
  }
}

}  // namespace
}  // namespace bravik::platform
