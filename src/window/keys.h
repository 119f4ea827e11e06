#pragma once
// The window's keyboard: SDL key presses and text input turned into the codes of the PC
// keyboard queue, the same codes the terminal's key decoder gives. Keys that type a character
// (letters, digits, punctuation, Space) come through text input, in the chosen code page; the others
// (cursor and function keys, Enter, Esc, Backspace, Tab, Ctrl and Alt combinations) through
// the key press.
#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/key_queue.h"

namespace bravik::window {

struct WindowKey {
  std::optional<platform::KeyStroke> key;
  bool interrupt = false;  // Ctrl+C: the program is to end at once, as in the terminal
};

// The keystroke of one key press, or nothing for a key that types text (or has no PC code).
WindowKey windowKey(SDL_Keycode key, std::uint16_t modifiers);

// The codes of text typed into the window (UTF-8, as SDL delivers it) in the code page;
// characters it has no form for, and control characters, give nothing.
std::vector<platform::KeyStroke> windowText(std::string_view utf8, platform::CodePage codePage);

}  // namespace bravik::window
