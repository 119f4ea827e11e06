#include "terminal/charset.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/utf8.h"

namespace bravik::terminal {
namespace {

// U+00A0 to U+00FF in plain ASCII: the letter without its accent, a sign by its nearest shape.
constexpr std::string_view latin1InAscii =
    " !cLoY|S\"ca<--r-o+23'uP.,1o>424?AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";

// Where ISO-8859-15 differs from ISO-8859-1: its byte and the character it has there.
constexpr std::array<std::pair<unsigned char, char32_t>, 8> latin9Changes{{{0xA4, 0x20AC},
                                                                           {0xA6, 0x0160},
                                                                           {0xA8, 0x0161},
                                                                           {0xB4, 0x017D},
                                                                           {0xB8, 0x017E},
                                                                           {0xBC, 0x0152},
                                                                           {0xBD, 0x0153},
                                                                           {0xBE, 0x0178}}};

// The code pages' other glyphs (box drawing, blocks, Greek, the pictures of the control codes)
// by the ASCII character nearest in shape.
constexpr auto shapes = std::to_array<std::pair<char32_t, char>>({
    {0x2500, '-'}, {0x2550, '='}, {0x2502, '|'}, {0x2551, '|'}, {0x2591, '.'}, {0x2592, ':'}, {0x2593, '#'},
    {0x2588, '#'}, {0x2584, '_'}, {0x2580, '"'}, {0x258C, '|'}, {0x2590, '|'}, {0x25A0, '#'}, {0x03B1, 'a'},
    {0x0393, 'G'}, {0x03C0, 'n'}, {0x03A3, 'E'}, {0x03C3, 's'}, {0x03C4, 't'}, {0x03A6, 'O'}, {0x0398, 'O'},
    {0x03A9, 'O'}, {0x03B4, 'd'}, {0x221E, '8'}, {0x03C6, 'o'}, {0x03B5, 'e'}, {0x2229, 'n'}, {0x2261, '='},
    {0x2265, '>'}, {0x2264, '<'}, {0x2320, '|'}, {0x2321, '|'}, {0x2248, '~'}, {0x2219, '.'}, {0x221A, 'v'},
    {0x207F, 'n'}, {0x20A7, 'P'}, {0x0192, 'f'}, {0x2310, '-'}, {0x263A, 'o'}, {0x263B, 'o'}, {0x2665, '*'},
    {0x2666, '*'}, {0x2663, '*'}, {0x2660, '*'}, {0x2022, '*'}, {0x25D8, '#'}, {0x25CB, 'o'}, {0x25D9, '#'},
    {0x2642, 'o'}, {0x2640, 'o'}, {0x266A, 'd'}, {0x266B, 'd'}, {0x263C, '*'}, {0x25BA, '>'}, {0x25C4, '<'},
    {0x2195, '|'}, {0x203C, '!'}, {0x25AC, '-'}, {0x21A8, '|'}, {0x2191, '^'}, {0x2193, 'v'}, {0x2192, '>'},
    {0x2190, '<'}, {0x221F, 'L'}, {0x2194, '-'}, {0x25B2, '^'}, {0x25BC, 'v'}, {0x2302, '^'},
});

char lookAlike(char32_t glyph) {
  if (glyph >= 0xA0 && glyph <= 0xFF) return latin1InAscii[glyph - 0xA0];
  for (const auto& [from, to] : shapes)
    if (from == glyph) return to;
  // The other box-drawing characters are corners and crossings.
  if (glyph >= 0x2500 && glyph <= 0x257F) return '+';
  return '?';
}

// The byte of an 8-bit charset for a glyph it has; 0 when it has none.
unsigned char byteOf(TerminalCharset::Kind kind, char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<unsigned char>(glyph);
  if (kind == TerminalCharset::Kind::ascii) return 0;
  if (kind == TerminalCharset::Kind::latin9) {
    for (const auto& [byte, character] : latin9Changes) {
      if (character == glyph) return byte;
      if (byte == glyph) return 0;  // Latin-1's character here is not Latin-9's
    }
  }
  return glyph >= 0xA0 && glyph <= 0xFF ? static_cast<unsigned char>(glyph) : 0;
}

std::string folded(std::string_view name) {
  std::string out;
  for (const char c : name)
    if (c != '-' && c != '_') out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return out;
}

}  // namespace

TerminalCharset TerminalCharset::ofLocale(std::string_view locale) {
  const std::size_t at = locale.find('@');
  const std::string_view modifier = at == std::string_view::npos ? std::string_view() : locale.substr(at + 1);
  const std::string_view name = locale.substr(0, at);
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    // No charset named: C, POSIX and the rest keep UTF-8, save a modifier that names Latin-1.
    return TerminalCharset(folded(modifier) == "latin1" ? Kind::latin1 : Kind::utf8);
  }
  const std::string charset = folded(name.substr(dot + 1));
  if (charset == "utf8") return utf8();
  if (charset == "iso88591" || charset == "latin1") return TerminalCharset(Kind::latin1);
  if (charset == "iso885915" || charset == "latin9") return TerminalCharset(Kind::latin9);
  return TerminalCharset(Kind::ascii);
}

TerminalCharset TerminalCharset::fromEnvironment(const std::function<const char*(const char*)>& environment) {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = environment(variable);
    if (value != nullptr && *value != 0) return ofLocale(value);
  }
  return utf8();
}

void TerminalCharset::append(std::string& out, char32_t glyph) const {
  if (kind_ == Kind::utf8) {
    platform::appendUtf8(out, glyph);
    return;
  }
  if (glyph < 0x20) glyph = U' ';  // never a control code
  const unsigned char byte = byteOf(kind_, glyph);
  out += static_cast<char>(byte != 0 ? byte : static_cast<unsigned char>(lookAlike(glyph)));
}

}  // namespace bravik::terminal
