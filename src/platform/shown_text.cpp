/*
 * Rewrites names and file bytes into text that can be printed. Both public functions pass
 * printable ASCII through and escape what they cannot show; shownName also asks printableSequence
 * whether a well-formed UTF-8 character starts at the current byte and copies it whole. Nothing is
 * kept between calls, and empty input gives an empty string.
 */
#include "platform/shown_text.h"

#include <cstdint>
#include <cstdio>

namespace bravik::platform {
namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
  out += buffer;
}

// Leaving out the backslash keeps escapes unambiguous: a name that literally holds \x41 comes out
// as \x5Cx41.
bool printableAscii(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '\\'; }

// The length of the well-formed UTF-8 sequence at the start of `s` for a character that is
// not a control character, or 0.
std::size_t printableSequence(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  char32_t c = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) length = 2, c = b0 & 0x1Fu;
  else if (b0 >= 0xE0 && b0 <= 0xEF) length = 3, c = b0 & 0x0Fu;
  else if (b0 >= 0xF0 && b0 <= 0xF4) length = 4, c = b0 & 0x07u;
  else return 0;
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3Fu);
  }
  // The decoded value shows what the lead byte cannot: E0 80 80 gives 0, below 0x800, and C2 9B
  // gives U+009B, a control character.
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  const bool c1Control = c >= 0x80 && c <= 0x9F;
  if (overlong || surrogate || c1Control || c > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string shownName(std::string_view name) {
  std::string out;
  while (!name.empty()) {
    const auto c = static_cast<unsigned char>(name[0]);
    std::size_t taken = 1;
    if (printableAscii(c)) {
      out += static_cast<char>(c);
    } else if (const std::size_t n = c >= 0x80 ? printableSequence(name) : 0; n != 0) {
      out.append(name.substr(0, n));
      taken = n;
    } else {
      // Only one byte is consumed, so the scan resumes at the very next one: E2 82 41 becomes
      // \xE2\x82A.
      appendEscaped(out, c);
    }
    name.remove_prefix(taken);
  }
  return out;
}

std::string shownBytes(std::string_view bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (printableAscii(c)) out += static_cast<char>(c);
    else appendEscaped(out, c);
  }
  return out;
}

}  // namespace bravik::platform
