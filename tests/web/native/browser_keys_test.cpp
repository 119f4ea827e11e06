// The browser gives the game the same codes as the window and the terminal (the cases of
// tests/window/key_cases.h, as KeyboardEvent.key and .code name them).
#include "web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravik::web {
namespace {

using modifier::ctrl;
using modifier::leftAlt;
using modifier::shift;

// Flattens the result into the numbers the game reads one after another, so a case can be compared
// with a plain list: nothing for no key, two numbers for an extended key, one for the rest.
std::vector<int> codes(const BrowserKey& key) {
  if (!key.key) return {};
  // A code of 0 announces an extended key and its scan follows: ArrowUp becomes {0, 72}. For other
  // keys the scan is dropped, so Enter is compared as {13} and its scan goes unchecked.
  if (key.key->code == 0) return {0, key.key->scan};
  return {key.key->code};
}

// The key and code strings are what the browser reports for one press, and modifiers is an OR of
// the modifier bits, 0 for none. The name serves only the failure message.
struct Case {
  const char* name;
  const char* key;
  const char* code;
  unsigned modifiers;
  std::vector<int> codes;
};

// Both strings are passed because neither is enough alone. Numpad8 named ArrowUp has to give the
// arrow, so the name decides there; a Cyrillic letter or a shifted "!" with Alt has to give the
// code of KeyQ or Digit1, so the place decides.
TEST(BrowserKeys, TheSameCodesAsTheWindowAndTheTerminal) {
  // A modifier can replace the second number or leave it: Left is 75 and 115 with Ctrl, while Up
  // stays 72 with Shift. Ctrl with a letter gives its place in the alphabet, A 1 and Z 26, and
  // Ctrl+[ follows as 27, the same code as Esc.
  const std::vector<Case> cases{
      {"Up", "ArrowUp", "ArrowUp", 0, {0, 72}},
      {"Down", "ArrowDown", "ArrowDown", 0, {0, 80}},
      {"Left", "ArrowLeft", "ArrowLeft", 0, {0, 75}},
      {"Right", "ArrowRight", "ArrowRight", 0, {0, 77}},
      {"Home", "Home", "Home", 0, {0, 71}},
      {"End", "End", "End", 0, {0, 79}},
      {"PgUp", "PageUp", "PageUp", 0, {0, 73}},
      {"PgDn", "PageDown", "PageDown", 0, {0, 81}},
      {"Ins", "Insert", "Insert", 0, {0, 82}},
      {"Del", "Delete", "Delete", 0, {0, 83}},
      {"F1", "F1", "F1", 0, {0, 59}},
      {"F4", "F4", "F4", 0, {0, 62}},
      {"F5", "F5", "F5", 0, {0, 63}},
      {"F10", "F10", "F10", 0, {0, 68}},
      {"F11", "F11", "F11", 0, {0, 133}},
      {"F12", "F12", "F12", 0, {0, 134}},
      {"Shift+Up", "ArrowUp", "ArrowUp", shift, {0, 72}},
      {"Ctrl+Left", "ArrowLeft", "ArrowLeft", ctrl, {0, 115}},
      {"Ctrl+Right", "ArrowRight", "ArrowRight", ctrl, {0, 116}},
      {"Alt+Up", "ArrowUp", "ArrowUp", leftAlt, {0, 152}},
      {"Ctrl+PgUp", "PageUp", "PageUp", ctrl, {0, 132}},
      {"Shift+F1", "F1", "F1", shift, {0, 84}},
      {"Ctrl+F5", "F5", "F5", ctrl, {0, 98}},
      {"Shift+Tab", "Tab", "Tab", shift, {0, 15}},
      {"Enter", "Enter", "Enter", 0, {13}},
      {"keypad Enter", "Enter", "NumpadEnter", 0, {13}},
      {"Ctrl+Enter", "Enter", "Enter", ctrl, {10}},
      {"Esc", "Escape", "Escape", 0, {27}},
      {"Backspace", "Backspace", "Backspace", 0, {8}},
      {"Tab", "Tab", "Tab", 0, {9}},
      {"Ctrl+A", "a", "KeyA", ctrl, {1}},
      {"Ctrl+Z", "z", "KeyZ", ctrl, {26}},
      {"Ctrl+Space", " ", "Space", ctrl, {0, 3}},
      {"Alt+H", "h", "KeyH", leftAlt, {0, 35}},
      {"Alt+Q", "q", "KeyQ", leftAlt, {0, 16}},
      {"Alt+M", "m", "KeyM", leftAlt, {0, 50}},
      {"Alt+1", "1", "Digit1", leftAlt, {0, 120}},
      {"Alt+Backspace", "Backspace", "Backspace", leftAlt, {0, 14}},
      // Where the layout's key is no ASCII letter, its place names it.
      {"Alt+Cyrillic Q", "\xd0\xb9", "KeyQ", leftAlt, {0, 16}},
      {"Shift+Alt+1", "!", "Digit1", leftAlt | shift, {0, 120}},
      {"Ctrl+[", "[", "BracketLeft", ctrl, {27}},
      // With Num Lock off the keypad's 8 is named ArrowUp.
      {"keypad 8 without Num Lock", "ArrowUp", "Numpad8", 0, {0, 72}},
  };
  for (const Case& c : cases) EXPECT_EQ(codes(browserKey(c.key, c.code, c.modifiers)), c.codes) << c.name;
}

// Characters come in through typedKey, so the press itself must stay empty when no modifier is
// held. Numpad8 named "8" belongs here, while the same place named ArrowUp is an arrow in the
// table above. Shift alone and a dead key give nothing either.
TEST(BrowserKeys, KeysThatTypeTextGiveNoKeyPressCode) {
  for (const auto& [key, code] : std::vector<std::pair<const char*, const char*>>{{"a", "KeyA"},
                                                                                  {"H", "KeyH"},
                                                                                  {" ", "Space"},
                                                                                  {"5", "Digit5"},
                                                                                  {"8", "Numpad8"},
                                                                                  {"Shift", "ShiftLeft"},
                                                                                  {"Dead", "BracketLeft"},
                                                                                  {"\xc2\xbd", "Backquote"}})
    EXPECT_FALSE(browserKey(key, code, 0).key.has_value()) << key;
}

// The interrupt flag stands beside the key, and takes both the letter and Ctrl: plain c and Alt+C
// leave it unset.
TEST(BrowserKeys, CtrlCEndsTheProgramAsInTheWindow) {
  EXPECT_TRUE(browserKey("c", "KeyC", ctrl).interrupt);
  EXPECT_FALSE(browserKey("c", "KeyC", 0).interrupt);
  EXPECT_FALSE(browserKey("c", "KeyC", leftAlt).interrupt);
}

// A character becomes the byte it has in the given code page, or no key where it has none. Line
// feed and 0x7F give none as well; Enter and Backspace arrive as presses through browserKey.
TEST(BrowserKeys, TypedCharactersInTheCodePage) {
  const auto cp437 = platform::CodePage::cp437();
  const auto cp865 = platform::CodePage::cp865();
  struct Typed {
    char32_t character;
    platform::CodePage codePage;
    // Empty means that typedKey gives no key; otherwise it holds the one expected byte.
    std::vector<int> codes;
  };
  for (const Typed& t : std::vector<Typed>{{U'H', cp437, {'H'}},
                                           {U'p', cp437, {'p'}},
                                           {U'\u00BD', cp437, {171}},
                                           {U'\u00E4', cp437, {0x84}},
                                           {U'\u00F8', cp437, {0xED}},  // ø as its look-alike φ
                                           {U'\u00F8', cp865, {0x9B}},  // ø a letter of its own
                                           {U'\u00D8', cp865, {0x9D}},
                                           {U'\u00A2', cp437, {0x9B}},
                                           {U'\u00A2', cp865, {}},  // ¢ gave its place to ø
                                           {U'\u20AC', cp865, {}},
                                           {U' ', cp865, {' '}},
                                           {U'\n', cp437, {}},
                                           {0x7F, cp437, {}}}) {
    const auto key = typedKey(t.character, t.codePage);
    // No key becomes an empty list and not a 0, so a key with code 0 could not pass for a missing
    // one. The character is printed as a number because C++20 streams take no char32_t.
    EXPECT_EQ(key ? std::vector<int>{key->code} : std::vector<int>{}, t.codes)
        << static_cast<unsigned>(t.character) << " in " << t.codePage.number();
  }
}

}  // namespace
}  // namespace bravik::web
