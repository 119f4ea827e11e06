#include "platform/code_page.h"

#include "platform/cp437.h"
#include "platform/shown_text.h"

namespace bravik::platform {
namespace {

constexpr std::array<char32_t, 256> cp865Glyphs = [] {
  std::array<char32_t, 256> glyphs = cp437ToUnicode;
  glyphs[0x9B] = 0x00F8;  // ø where 437 has ¢
  glyphs[0x9D] = 0x00D8;  // Ø where 437 has ¥
  glyphs[0xAF] = 0x00A4;  // ¤ where 437 has »
  return glyphs;
}();

// Characters a user may type for a CP437 glyph that goes by another name (beta for the sharp s,
// mu for the micro sign, and the like); ø and Ø, which 437 lacks, take its slashed circle.
int lookAlike(char32_t codePoint) {
  switch (codePoint) {
    case 0x03B2: return 0xE1;  // beta -> sharp s
    case 0x03BC: return 0xE6;  // mu -> micro sign
    case 0x2126: return 0xEA;  // ohm sign -> omega
    case 0x2211: return 0xE4;  // n-ary sum -> sigma
    case 0x2208: return 0xEE;  // element of -> epsilon
    case 0x2205: return 0xED;  // empty set -> phi
    case 0x00F8: return 0xED;  // ø
    case 0x00D8: return 0xED;  // Ø
    case 0x22C5: return 0xFA;  // dot operator -> middle dot
    default: return -1;
  }
}

// The language of a locale name: "nb" of "nb_NO.UTF-8", "da" of "da".
std::string_view language(std::string_view locale) { return locale.substr(0, locale.find_first_of("_.@")); }

}  // namespace

CodePage CodePage::cp437() { return CodePage(&cp437ToUnicode, 437); }
CodePage CodePage::cp865() { return CodePage(&cp865Glyphs, 865); }

std::optional<CodePage> CodePage::numbered(std::string_view number) {
  if (number == "437") return cp437();
  if (number == "865") return cp865();
  return std::nullopt;
}

int CodePage::typed(char32_t codePoint) const {
  if (codePoint == U' ') return 0x20;  // never 00h, which shows as a blank too
  for (int i = 1; i < 256; ++i)
    if (glyph(static_cast<std::uint8_t>(i)) == codePoint) return i;
  // A look-alike counts where this code page keeps 437's glyph for it.
  const int alike = lookAlike(codePoint);
  if (alike >= 0 && glyph(static_cast<std::uint8_t>(alike)) == cp437ToUnicode[static_cast<std::size_t>(alike)])
    return alike;
  return -1;
}

CodePage localeCodePage(const std::function<const char*(const char*)>& environment) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = environment(name);
    if (value == nullptr || *value == 0) continue;
    const std::string_view lang = language(value);
    const bool nordic = lang == "da" || lang == "nb" || lang == "nn" || lang == "no";
    return nordic ? CodePage::cp865() : CodePage::cp437();
  }
  return CodePage::cp437();
}

std::optional<std::string> takeCodePageOption(std::vector<std::string>& arguments, CodePage& page) {
  constexpr std::string_view option = "--codepage";
  for (std::size_t i = 0; i < arguments.size() && arguments[i] != "--";) {
    const std::string& a = arguments[i];
    std::optional<std::string> value;
    std::size_t taken = 1;
    if (a == option) {
      if (i + 1 == arguments.size()) return "--codepage needs a code page: 437 or 865";
      value = arguments[i + 1];
      taken = 2;
    } else if (a.starts_with("--codepage=")) {
      value = a.substr(option.size() + 1);
    } else {
      ++i;
      continue;
    }
    const auto chosen = CodePage::numbered(*value);
    if (!chosen) return "--codepage takes 437 or 865, not '" + shownName(*value) + "'";
    page = *chosen;
    arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                    arguments.begin() + static_cast<std::ptrdiff_t>(i + taken));
  }
  return std::nullopt;
}

}  // namespace bravik::platform
