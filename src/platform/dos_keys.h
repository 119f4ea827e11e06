#pragma once
// The PC keyboard's codes for the keys every front end has to translate: the scan codes of the
// extended keys with each modifier, and the Alt+letter and Alt+digit scan codes. One table for
// the terminal's and the window's key translation, so both give the same codes.
#include <array>
#include <cstdint>
#include <optional>

namespace bravik::platform::dos_keys {

// Scan codes of one extended key with each modifier, from the BIOS keyboard tables (plain,
// Shift, Ctrl, Alt; the enhanced read's values where only it has one).
struct ExtendedKey {
  std::uint8_t plain, shift, ctrl, alt;
};

inline constexpr ExtendedKey up{72, 72, 141, 152};
inline constexpr ExtendedKey down{80, 80, 145, 160};
inline constexpr ExtendedKey left{75, 75, 115, 155};
inline constexpr ExtendedKey right{77, 77, 116, 157};
inline constexpr ExtendedKey home{71, 71, 119, 151};
inline constexpr ExtendedKey end{79, 79, 117, 159};
inline constexpr ExtendedKey pageUp{73, 73, 132, 153};
inline constexpr ExtendedKey pageDown{81, 81, 118, 161};
inline constexpr ExtendedKey insert{82, 82, 146, 162};
inline constexpr ExtendedKey del{83, 83, 147, 163};
inline constexpr ExtendedKey f11{133, 135, 137, 139};
inline constexpr ExtendedKey f12{134, 136, 138, 140};

// F1..F10: plain 59-68, Shift 84-93, Ctrl 94-103, Alt 104-113.
constexpr ExtendedKey function(int n) {
  const auto i = static_cast<std::uint8_t>(n - 1);
  return {static_cast<std::uint8_t>(59 + i), static_cast<std::uint8_t>(84 + i), static_cast<std::uint8_t>(94 + i),
          static_cast<std::uint8_t>(104 + i)};
}

inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t altBackspace = 14;
inline constexpr std::uint8_t ctrlSpace = 3;  // Ctrl+@: 0, then 3

// The BIOS lets Alt win over Ctrl and Ctrl over Shift.
constexpr std::uint8_t withModifiers(const ExtendedKey& key, bool shift, bool ctrl, bool alt) {
  if (alt) return key.alt;
  if (ctrl) return key.ctrl;
  if (shift) return key.shift;
  return key.plain;
}

// Alt+letter and Alt+digit scan codes (BIOS tables): the rows of the keyboard, left to right;
// Alt+1 .. Alt+= are 120-131.
constexpr std::optional<std::uint8_t> altScan(char character) {
  constexpr std::array<const char*, 3> rows{"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::array<std::uint8_t, 3> firstScan{16, 30, 44};
  const char lower = character >= 'A' && character <= 'Z' ? static_cast<char>(character + 32) : character;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t i = 0; rows[r][i] != 0; ++i)
      if (rows[r][i] == lower) return static_cast<std::uint8_t>(firstScan[r] + i);
  if (character >= '1' && character <= '9') return static_cast<std::uint8_t>(120 + (character - '1'));
  if (character == '0') return 129;
  if (character == '-') return 130;
  if (character == '=') return 131;
  return std::nullopt;
}

}  // namespace bravik::platform::dos_keys
