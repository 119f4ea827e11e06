/*
 * Turns a key press or a typed character into a PC keystroke: a character code with scan 0, or
 * code 0 with a scan code. browserKey asks editingKey first, then ordinaryKey, and only then looks
 * at Ctrl and Alt combinations through comboCharacter. An empty result for a plain character key
 * is no failure, since its text comes through typedKey. Nothing is kept between calls.
 */
#include "web/browser_keys.h"

#include <array>
#include <utility>

#include "platform/dos_keys.h"

namespace bravik::web {
namespace {

namespace dk = platform::dos_keys;

constexpr platform::KeyStroke plain(std::uint8_t code) { return platform::KeyStroke{code, 0}; }
constexpr platform::KeyStroke extended(std::uint8_t scan) { return platform::KeyStroke{0, scan}; }

// With Num Lock off the browser already names the keypad's keys by their cursor meaning
// ("ArrowUp" for the 8), so the keypad needs no table of its own.
std::optional<dk::ExtendedKey> editingKey(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, dk::ExtendedKey>, 12> keys{{
      {"ArrowUp", dk::up},
      {"ArrowDown", dk::down},
      {"ArrowLeft", dk::left},
      {"ArrowRight", dk::right},
      {"Home", dk::home},
      {"End", dk::end},
      {"PageUp", dk::pageUp},
      {"PageDown", dk::pageDown},
      {"Insert", dk::insert},
      {"Delete", dk::del},
      {"F11", dk::f11},
      {"F12", dk::f12},
  }};
  for (const auto& [name, scans] : keys)
    if (key == name) return scans;
  // The size check leaves a lone "F" to be a letter and holds n to two digits. "F10" gives n = 10,
  // while "F0" and "F13" end with nothing; F11 and F12 were already found in the table.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = 0;
    for (const char c : key.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 10) return dk::function(n);
  }
  return std::nullopt;
}

std::optional<platform::KeyStroke> ordinaryKey(std::string_view key, bool shift, bool ctrl, bool alt) {
  if (key == "Enter") return plain(ctrl ? 10 : 13);
  if (key == "Escape") return plain(27);
  // Alt is tested before Ctrl, so it wins when both are held.
  if (key == "Backspace") {
    if (alt) return extended(dk::altBackspace);
    return plain(ctrl ? 127 : 8);
  }
  if (key == "Tab") return shift ? extended(dk::shiftTab) : plain(9);
  return std::nullopt;
}

// The ASCII character a key stands for in a Ctrl or Alt combination: the layout's letter or
// digit where it is one, else the key's place ("KeyQ", "Digit1", "Minus", ...).
std::optional<char> comboCharacter(std::string_view key, std::string_view code) {
  if (key.size() == 1) {
    const char c = key[0];
    // Adding 32 turns 'Q' (81) into 'q' (113), so Shift and Caps Lock make no difference to a
    // combination.
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') return c;
  }
  // On a Cyrillic layout `key` is two UTF-8 bytes and fails the test above; the place "KeyC" still
  // gives 'c', so Ctrl+C works there.
  if (code.size() == 4 && code.substr(0, 3) == "Key") {
    const char c = code[3];
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit") return code[5];
  static constexpr std::array<std::pair<std::string_view, char>, 6> places{{
      {"Minus", '-'},
      {"Equal", '='},
      {"BracketLeft", '['},
      {"BracketRight", ']'},
      {"Backslash", '\\'},
      {"Space", ' '},
  }};
  for (const auto& [name, c] : places)
    if (code == name) return c;
  // The cast matters where char is signed: a byte from 0x80 up would be negative and pass as
  // ASCII.
  if (key.size() == 1 && static_cast<unsigned char>(key[0]) < 0x80) return key[0];
  return std::nullopt;
}

// Ctrl with a letter or one of the keys of the ASCII control codes 27-31.
std::optional<std::uint8_t> controlCode(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 1);
  switch (c) {
    case '[': return 27;
    case '\\': return 28;
    case ']': return 29;
    case '6': return 30;
    case '-': return 31;
    default: return std::nullopt;
  }
}

}  // namespace

BrowserKey browserKey(std::string_view key, std::string_view code, unsigned modifiers) {
  const bool shift = (modifiers & modifier::shift) != 0;
  const bool ctrl = (modifiers & modifier::ctrl) != 0;
  const bool alt = (modifiers & modifier::leftAlt) != 0;
  if (const auto editing = editingKey(key))
    return {extended(dk::withModifiers(*editing, shift, ctrl, alt)), false};
  if (const auto ordinary = ordinaryKey(key, shift, ctrl, alt)) return {ordinary, false};
  if (!alt && !ctrl) return {};
  const auto c = comboCharacter(key, code);
  if (!c) return {};
  // Alt outranks Ctrl: with both held, a character without an Alt scan code gives nothing, not a
  // control code.
  if (alt) {
    if (const auto scan = dk::altScan(*c)) return {extended(*scan), false};
    return {};
  }
  // This has to come before controlCode, which would turn 'c' into the plain code 3.
  if (*c == 'c') return {std::nullopt, true};
  if (*c == ' ' || *c == '2') return {extended(dk::ctrlSpace), false};
  if (const auto control = controlCode(*c)) return {plain(*control), false};
  return {};
}

std::optional<platform::KeyStroke> typedKey(char32_t codePoint, platform::CodePage codePage) {
  if (codePoint < 0x20 || codePoint == 0x7F) return std::nullopt;
  const int byte = codePage.typed(codePoint);
  if (byte < 0) return std::nullopt;
  return plain(static_cast<std::uint8_t>(byte));
}

}  // namespace bravik::web
