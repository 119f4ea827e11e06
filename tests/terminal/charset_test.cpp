/*
 * Checks which character set is chosen from a locale and which bytes a glyph then becomes. The
 * tests go from the choice by name, through single glyphs appended to a string, to a whole screen
 * drawn by the renderer. The 8-bit sets must turn a glyph into one printable byte, falling back on
 * a look-alike where they lack it.
 */
#include "terminal/charset.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/video.h"
#include "support/environment.h"
#include "terminal/renderer.h"

namespace bravik::terminal {
namespace {

using Kind = TerminalCharset::Kind;

TEST(TerminalCharset, TheLocaleNamesIt) {
  // The codeset after the dot decides, or a modifier such as @latin1 when there is no codeset. A
  // named set without support falls back to ascii, while a locale that names none, even C, gives
  // utf8.
  const std::vector<std::pair<const char*, Kind>> cases{
      {"da_DK.ISO-8859-1", Kind::latin1},
      {"nb_NO@latin1", Kind::latin1},
      {"nb_NO.iso88591", Kind::latin1},
      {"de_DE.ISO-8859-15@euro", Kind::latin9},
      {"ru_RU.KOI8-R", Kind::ascii},
      {"en_US.ISO-8859-2", Kind::ascii},
      {"C", Kind::utf8},
      {"POSIX", Kind::utf8},
      {"C.UTF-8", Kind::utf8},
      {"da_DK.utf8", Kind::utf8},
      {"da_DK", Kind::utf8},
      {"nb_NO.UTF-8@nynorsk", Kind::utf8},
  };
  for (const auto& [locale, kind] : cases) EXPECT_EQ(TerminalCharset::ofLocale(locale).kind(), kind) << locale;
  // LANG asks for UTF-8 here, so latin1 can only have come from LC_ALL.
  const std::map<std::string, std::string> both{{"LC_ALL", "da_DK.ISO-8859-1"}, {"LANG", "C.UTF-8"}};
  EXPECT_EQ(TerminalCharset::fromEnvironment(test_support::lookupIn(both)).kind(), Kind::latin1) << "LC_ALL first";
  // The temporary empty map lives until the end of the statement, so the lookup's reference to it
  // holds during the call.
  EXPECT_EQ(TerminalCharset::fromEnvironment(test_support::lookupIn({})).kind(), Kind::utf8);
}

// On an 8-bit terminal the bytes 80h-9Fh are control codes and the ones below 20h move the
// cursor: every glyph of both code pages goes out as one printable byte.
TEST(TerminalCharset, AnEightBitCharsetGetsOneOfItsPrintableBytesForEveryGlyph) {
  for (const Kind kind : {Kind::latin1, Kind::latin9, Kind::ascii}) {
    for (const auto& page : {platform::CodePage::cp437(), platform::CodePage::cp865()}) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string out;
        TerminalCharset(kind).append(out, page.glyph(static_cast<std::uint8_t>(byte)));
        // This has to stop the test on failure, since out[0] is read next.
        ASSERT_EQ(out.size(), 1u) << byte;
        const auto sent = static_cast<unsigned char>(out[0]);
        EXPECT_TRUE((sent >= 0x20 && sent < 0x7F) || (kind != Kind::ascii && sent >= 0xA0))
            << "glyph of byte " << byte << " sent as " << int{sent};
      }
    }
  }
}

TEST(TerminalCharset, TheCharsetsOwnGlyphsAndLookAlikesForTheRest) {
  struct Case {
    Kind kind;
    char32_t glyph;
    std::string sent;
  };
  // One-half shows the two Latin sets apart: Latin-1 has it at BDh, but Latin-9 uses that place
  // for another letter, so a plain 2 is sent.
  const std::vector<Case> cases{
      {Kind::latin1, U'\u00F8', "\xF8"}, {Kind::latin1, U'\u00C6', "\xC6"},
      {Kind::latin1, U'\u00BD', "\xBD"}, {Kind::latin9, U'\u00F8', "\xF8"},
      {Kind::latin9, U'\u00BD', "2"},    {Kind::latin9, U'\u20AC', "\xA4"},
      {Kind::ascii, U'\u00F8', "o"},     {Kind::ascii, U'\u00C5', "A"},
      {Kind::latin1, U'\u2550', "="},    {Kind::latin1, U'\u2551', "|"},
      {Kind::latin1, U'\u2554', "+"},    {Kind::latin1, U'\u2588', "#"},
      {Kind::latin1, U'\u03C6', "o"},    {Kind::latin1, U'\u263A', "o"},
      {Kind::latin1, U'A', "A"},         {Kind::utf8, U'\u2550', "\xE2\x95\x90"},
  };
  for (const Case& c : cases) {
    std::string out;
    TerminalCharset(c.kind).append(out, c.glyph);
    EXPECT_EQ(out, c.sent) << static_cast<int>(c.kind) << " U+" << std::hex << static_cast<int>(c.glyph);
  }
}

// The whole screen, every byte of the Nordic code page, drawn for a Latin-1 terminal: no C1
// control byte anywhere in what is sent, and the letters it has as its own bytes.
TEST(TerminalCharset, TheRendererSendsNoControlBytesToAnEightBitTerminal) {
  platform::VideoState video;
  // The 256 cells fill rows 1 to 3 and the first 16 columns of row 4.
  for (int i = 0; i < 256; ++i) video.putCell(1 + i % 80, 1 + i / 80, static_cast<std::uint8_t>(i), 0x07);
  TerminalRenderer renderer(ColourDepth::ansi16, platform::CodePage::cp865(), TerminalCharset(Kind::latin1));
  std::string out;
  renderer.render(video, true, out);
  for (const char c : out) {
    // Where char is signed, a byte such as 9Bh would be negative and slip past the range check
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte >= 0x80 && byte < 0xA0) << int{byte};
  }
  EXPECT_NE(out.find('\xF8'), std::string::npos) << "the 865's o with a stroke";
  TerminalRenderer utf8(ColourDepth::ansi16, platform::CodePage::cp865());
  std::string unicode;
  utf8.render(video, true, unicode);
  EXPECT_NE(unicode.find("\xC3\xB8"), std::string::npos) << "UTF-8 as before";
}

}  // namespace
}  // namespace bravik::terminal
