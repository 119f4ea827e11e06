#pragma once
// The browser's keyboard: KeyboardEvent presses and typed text turned into the codes of the PC
// keyboard queue, the same codes the window and the terminal give. As in the window, keys
// that type a character come through text input (the page's input field, so dead keys, input
// methods and phone keyboards work), in the code page; the others (cursor and function keys,
// Enter, Esc, Backspace, Tab, Ctrl and left-Alt combinations) through the key press.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/code_page.h"
#include "platform/key_queue.h"

namespace bravik::web {

// The modifier bits the page sends with a key press. Only the left Alt counts, as in the
// window: the right one is AltGr on most layouts and types characters.
namespace modifier {
inline constexpr unsigned shift = 1;
inline constexpr unsigned ctrl = 2;
inline constexpr unsigned leftAlt = 4;
}  // namespace modifier

struct BrowserKey {
  std::optional<platform::KeyStroke> key;
  bool interrupt = false;  // Ctrl+C: the program is to end at once, as in the window
};

// The keystroke of one key press, from KeyboardEvent.key (the key's meaning in the layout)
// and KeyboardEvent.code (its place, for Alt and Ctrl combinations where `key` is no ASCII
// letter); nothing for a key that types text or has no PC code.
BrowserKey browserKey(std::string_view key, std::string_view code, unsigned modifiers);

// The code of one typed character in the game's code page; nothing for control characters
// and characters the code page has no form for.
std::optional<platform::KeyStroke> typedKey(char32_t codePoint, platform::CodePage codePage);

}  // namespace bravik::web
