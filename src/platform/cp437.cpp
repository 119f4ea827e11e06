#include "platform/cp437.h"

namespace bravik::platform {

int typedCp437(char32_t codePoint) {
  // Look-alikes a user may type for glyphs CP437 has under another name (B.3 of the console
  // notes); ø and Ø, which CP437 lacks, take EDh, the slashed circle of the VGA font.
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
    default: return unicodeToCp437(codePoint);
  }
}

}  // namespace bravik::platform
