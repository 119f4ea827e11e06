/*
 * Decodes by lead byte, and after a malformed one moves on a single byte, so the loop ends on any
 * input.
 */
#include "scripted/utf8.h"

#include <cstdint>

namespace bravik::scripted {

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The mask keeps the lead's payload bits: C3 A9 gives 3, then 3 * 64 + 0x29 = U+00E9.
    char32_t cp = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
      good = good && (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    out.push_back(good ? cp : U'\uFFFD');
    // Stepping one byte keeps what follows a broken lead: C3 41 gives U+FFFD, then A.
    i += good ? static_cast<std::size_t>(extra) + 1 : 1;
  }
  return out;
}

}  // namespace bravik::scripted
