// Names and file bytes as the programs print them: text, with every byte that could steer a
// terminal written out.
#include "platform/shown_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravik::platform {
namespace {

// One row of a table: what names the row in a failure message. A std::string made from a plain
// literal stops at the first NUL, so a row that needs one must pass its length, as "a\0b" with 3
// does.
struct ShownCase {
  const char* what;
  std::string given;
  std::string shown;
};

TEST(ShownText, ANameKeepsItsUtf8AndLosesWhatCouldSteerATerminal) {
  // Valid sequences pass whole, while each byte of a rejected one becomes \x and two upper-case
  // hex digits. The C1 limit lies between C2 9B, written out, and C2 A0, kept. Literals such as
  // "\x9B" "2J" are split because a hex escape would take the 2 as a further digit.
  for (const ShownCase& c : std::vector<ShownCase>{
           {"plain ASCII", "HighScore.Lst", "HighScore.Lst"},
           {"plain UTF-8 kept", "S\xC3\xB8ren \xE2\x82\xAC \xF0\x9F\x8D\xBA.cfg",
            "S\xC3\xB8ren \xE2\x82\xAC \xF0\x9F\x8D\xBA.cfg"},
           {"the first character after C1 kept", "\xC2\xA0", "\xC2\xA0"},
           {"an escape sequence", "\x1b]52;c;QQ==\x07.amd", "\\x1B]52;c;QQ==\\x07.amd"},
           {"DEL", "a\x7f", "a\\x7F"},
           {"a C1 control written as UTF-8",
            "\xC2\x9B"
            "2J",
            "\\xC2\\x9B2J"},
           {"a C1 control as one byte",
            "\x9B"
            "2J",
            "\\x9B2J"},
           {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
           {"an overlong C1 control", "\xE0\x82\x9B", "\\xE0\\x82\\x9B"},
           {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
           {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
           {"invalid bytes",
            "\xFF\xFE"
            "x",
            "\\xFF\\xFEx"},
           {"a sequence cut short", "x\xE2\x82", "x\\xE2\\x82"},
           {"a lone continuation byte", "\x80", "\\x80"},
           {"a backslash, so that \\x means one thing", "a\\x1B", "a\\x5Cx1B"},
       }) {
    EXPECT_EQ(shownName(c.given), c.shown) << c.what;
  }
}

// Stricter than the name form: valid UTF-8 is written out too, so C3 B8 becomes \xC3\xB8. The
// backslash is escaped in both forms, which keeps a \x in the output from being mistaken for input
// text.
TEST(ShownText, BytesOfAFileKeepPrintableAsciiAlone) {
  for (const ShownCase& c : std::vector<ShownCase>{
           {"plain ASCII", "Nosober", "Nosober"},
           {"UTF-8 is not the game's code page", "S\xC3\xB8ren", "S\\xC3\\xB8ren"},
           {"a code page letter", "S\x9Bren", "S\\x9Bren"},
           {"an escape sequence", "\x1b[2J", "\\x1B[2J"},
           {"a backslash", "a\\b", "a\\x5Cb"},
           {"a NUL", std::string("a\0b", 3), "a\\x00b"},
       }) {
    EXPECT_EQ(shownBytes(c.given), c.shown) << c.what;
  }
}

}  // namespace
}  // namespace bravik::platform
