#pragma once
// The DOS code page in which the game's bytes are shown and typed: 437, the PC's own, or 865,
// the Nordic one, which is 437 with ø at 9Bh, Ø at 9Dh and ¤ at AFh. Chosen once when a
// program starts (an option, else the locale) and handed as a value to everything that turns
// bytes into glyphs or typed characters into bytes; the game itself only ever sees the bytes.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::platform {

class CodePage {
 public:
  static CodePage cp437();
  static CodePage cp865();
  // "437" or "865"; nothing for any other.
  static std::optional<CodePage> numbered(std::string_view number);

  int number() const { return number_; }
  // The code point that shows the byte's glyph (the VGA's pictures for 00h-1Fh and 7Fh).
  char32_t glyph(std::uint8_t byte) const { return (*glyphs_)[byte]; }
  const std::array<char32_t, 256>& glyphs() const { return *glyphs_; }
  // The byte of a character typed on a keyboard, or -1 when the code page has no form for it.
  // Look-alikes count: with 437, ø and Ø take EDh, the VGA's slashed circle.
  int typed(char32_t codePoint) const;

  bool operator==(const CodePage& other) const { return number_ == other.number_; }

 private:
  CodePage(const std::array<char32_t, 256>* glyphs, int number) : glyphs_(glyphs), number_(number) {}
  const std::array<char32_t, 256>* glyphs_;  // one of the constant tables
  int number_;
};

// The code page a locale asks for: 865 where its language is Danish or Norwegian (da, nb, nn,
// no), else 437. The locale is the first of LC_ALL, LC_CTYPE and LANG that is set.
CodePage localeCodePage(const std::function<const char*(const char*)>& environment);

// Takes "--codepage N" or "--codepage=N" out of a tool's arguments (those before a "--") and
// sets `page`; gives the reason when the value is missing or not a known code page.
std::optional<std::string> takeCodePageOption(std::vector<std::string>& arguments, CodePage& page);

}  // namespace bravik::platform
