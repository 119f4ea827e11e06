#pragma once
// One table of keys for both front ends: what the terminal sends for a key (xterm's
// sequences), what SDL reports for it in the window, and the codes the game must read.
#include <SDL_keycode.h>

#include <string>
#include <vector>

namespace bravik::window::testing {

struct KeyCase {
  const char* name;
  std::string terminal;  // the bytes an xterm-compatible terminal sends
  SDL_Keycode key;       // the window's key press
  std::uint16_t modifiers;
  std::vector<int> codes;  // what the game reads: 0 and the scan code for an extended key
};

inline const std::vector<KeyCase>& sharedKeyCases() {
  static const std::vector<KeyCase> table{
      {"Up", "\x1b[A", SDLK_UP, KMOD_NONE, {0, 72}},
      {"Down", "\x1b[B", SDLK_DOWN, KMOD_NONE, {0, 80}},
      {"Left", "\x1b[D", SDLK_LEFT, KMOD_NONE, {0, 75}},
      {"Right", "\x1b[C", SDLK_RIGHT, KMOD_NONE, {0, 77}},
      {"Home", "\x1b[H", SDLK_HOME, KMOD_NONE, {0, 71}},
      {"End", "\x1b[F", SDLK_END, KMOD_NONE, {0, 79}},
      {"PgUp", "\x1b[5~", SDLK_PAGEUP, KMOD_NONE, {0, 73}},
      {"PgDn", "\x1b[6~", SDLK_PAGEDOWN, KMOD_NONE, {0, 81}},
      {"Ins", "\x1b[2~", SDLK_INSERT, KMOD_NONE, {0, 82}},
      {"Del", "\x1b[3~", SDLK_DELETE, KMOD_NONE, {0, 83}},
      {"F1", "\x1bOP", SDLK_F1, KMOD_NONE, {0, 59}},
      {"F4", "\x1bOS", SDLK_F4, KMOD_NONE, {0, 62}},
      {"F5", "\x1b[15~", SDLK_F5, KMOD_NONE, {0, 63}},
      {"F10", "\x1b[21~", SDLK_F10, KMOD_NONE, {0, 68}},
      {"F11", "\x1b[23~", SDLK_F11, KMOD_NONE, {0, 133}},
      {"F12", "\x1b[24~", SDLK_F12, KMOD_NONE, {0, 134}},
      {"Shift+Up", "\x1b[1;2A", SDLK_UP, KMOD_LSHIFT, {0, 72}},
      {"Ctrl+Left", "\x1b[1;5D", SDLK_LEFT, KMOD_LCTRL, {0, 115}},
      {"Ctrl+Right", "\x1b[1;5C", SDLK_RIGHT, KMOD_RCTRL, {0, 116}},
      {"Alt+Up", "\x1b[1;3A", SDLK_UP, KMOD_LALT, {0, 152}},
      {"Ctrl+PgUp", "\x1b[5;5~", SDLK_PAGEUP, KMOD_LCTRL, {0, 132}},
      {"Shift+F1", "\x1b[1;2P", SDLK_F1, KMOD_LSHIFT, {0, 84}},
      {"Ctrl+F5", "\x1b[15;5~", SDLK_F5, KMOD_LCTRL, {0, 98}},
      {"Shift+Tab", "\x1b[Z", SDLK_TAB, KMOD_LSHIFT, {0, 15}},
      {"Enter", "\r", SDLK_RETURN, KMOD_NONE, {13}},
      {"keypad Enter", "\x1bOM", SDLK_KP_ENTER, KMOD_NONE, {13}},
      {"Esc", "\x1b", SDLK_ESCAPE, KMOD_NONE, {27}},
      {"Backspace", "\x7f", SDLK_BACKSPACE, KMOD_NONE, {8}},
      {"Tab", "\t", SDLK_TAB, KMOD_NONE, {9}},
      {"Ctrl+A", "\x01", SDLK_a, KMOD_LCTRL, {1}},
      {"Ctrl+Z", "\x1a", SDLK_z, KMOD_RCTRL, {26}},
      {"Ctrl+Space", std::string(1, '\0'), SDLK_SPACE, KMOD_LCTRL, {0, 3}},
      {"Alt+H", "\x1bh", SDLK_h, KMOD_LALT, {0, 35}},
      {"Alt+Q", "\x1bq", SDLK_q, KMOD_LALT, {0, 16}},
      {"Alt+M", "\x1bm", SDLK_m, KMOD_LALT, {0, 50}},
      {"Alt+1",
       "\x1b"
       "1",
       SDLK_1,
       KMOD_LALT,
       {0, 120}},
      {"Alt+Backspace", "\x1b\x7f", SDLK_BACKSPACE, KMOD_LALT, {0, 14}},
  };
  return table;
}

// Typed text: UTF-8 as both the terminal and SDL's text input deliver it, and the codes in
// code page 437.
struct TextCase {
  std::string utf8;
  std::vector<int> codes;
};

inline const std::vector<TextCase>& sharedTextCases() {
  static const std::vector<TextCase> table{
      {"Hp", {'H', 'p'}},   // H and P: the game takes them as Up and Down
      {"\xc2\xbd", {171}},  // one-half, the default menu key
      {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa9\xc3\x9f", {0x84, 0x94, 0x81, 0x82, 0xE1}},
      {"\xc3\xb8", {0xED}},  // ø: the slashed circle
      {"\xe2\x82\xac", {}},  // the euro sign: CP437 has none
      {" !~", {' ', '!', '~'}},
  };
  return table;
}

// The same in the Nordic code page 865.
inline const std::vector<TextCase>& nordicTextCases() {
  static const std::vector<TextCase> table{
      {"S\xc3\xb8ren", {'S', 0x9B, 'r', 'e', 'n'}},      // ø
      {"\xc3\x98\xc3\x85\xc3\x86", {0x9D, 0x8F, 0x92}},  // Ø Å Æ
      {"\xc2\xa4\xc2\xbd", {0xAF, 171}},                 // ¤, and the menu key as in 437
      {"\xc2\xa2\xc2\xbb", {}},                          // ¢ and », which 865 has not
  };
  return table;
}

}  // namespace bravik::window::testing
