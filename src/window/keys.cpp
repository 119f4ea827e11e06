/*
 * Translates SDL input into PC keystrokes by two routes that must not overlap, or one press would
 * be queued twice. windowKey tries the editing keys, then Enter, Esc, Backspace and Tab, then Alt
 * and last Ctrl combinations; the first match wins. What it leaves empty may still arrive as text,
 * which windowText decodes and converts through the code page.
 */
#include "window/keys.h"

#include <SDL_keyboard.h>

#include "platform/dos_keys.h"

namespace bravik::window {
namespace {

namespace dk = platform::dos_keys;

constexpr platform::KeyStroke plain(std::uint8_t code) { return platform::KeyStroke{code, 0}; }
constexpr platform::KeyStroke extended(std::uint8_t scan) { return platform::KeyStroke{0, scan}; }

std::optional<dk::ExtendedKey> editingKey(SDL_Keycode key, bool numLock) {
  switch (key) {
    case SDLK_UP: return dk::up;
    case SDLK_DOWN: return dk::down;
    case SDLK_LEFT: return dk::left;
    case SDLK_RIGHT: return dk::right;
    case SDLK_HOME: return dk::home;
    case SDLK_END: return dk::end;
    case SDLK_PAGEUP: return dk::pageUp;
    case SDLK_PAGEDOWN: return dk::pageDown;
    case SDLK_INSERT: return dk::insert;
    case SDLK_DELETE: return dk::del;
    case SDLK_F11: return dk::f11;
    case SDLK_F12: return dk::f12;
    default: break;
  }
  // These keycodes are consecutive, so F5 gives 5.
  if (key >= SDLK_F1 && key <= SDLK_F10) return dk::function(static_cast<int>(key - SDLK_F1) + 1);
  if (numLock) return std::nullopt;  // the keypad types digits, through text input
  switch (key) {
    case SDLK_KP_8: return dk::up;
    case SDLK_KP_2: return dk::down;
    case SDLK_KP_4: return dk::left;
    case SDLK_KP_6: return dk::right;
    case SDLK_KP_7: return dk::home;
    case SDLK_KP_1: return dk::end;
    case SDLK_KP_9: return dk::pageUp;
    case SDLK_KP_3: return dk::pageDown;
    case SDLK_KP_0: return dk::insert;
    case SDLK_KP_PERIOD: return dk::del;
    default: return std::nullopt;
  }
}

// Ctrl with a letter or one of the keys of the ASCII control codes 27-31.
std::optional<std::uint8_t> controlCode(SDL_Keycode key) {
  // Ctrl+A gives 1 and Ctrl+Z gives 26.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint8_t>(key - SDLK_a + 1);
  switch (key) {
    case SDLK_LEFTBRACKET: return 27;
    case SDLK_BACKSLASH: return 28;
    case SDLK_RIGHTBRACKET: return 29;
    case SDLK_6: return 30;
    case SDLK_MINUS: return 31;
    default: return std::nullopt;
  }
}

std::optional<platform::KeyStroke> ordinaryKey(SDL_Keycode key, bool shift, bool ctrl, bool alt) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return plain(ctrl ? 10 : 13);
    case SDLK_ESCAPE: return plain(27);
    case SDLK_BACKSPACE:
      // Tested before Ctrl, so Alt wins when both are held.
      if (alt) return extended(dk::altBackspace);
      return plain(ctrl ? 127 : 8);
    case SDLK_TAB: return shift ? extended(dk::shiftTab) : plain(9);
    default: return std::nullopt;
  }
}

// One code point of valid UTF-8 (SDL checks its text); a broken byte stands for itself.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  // Advances i by at least one byte, which lets the caller's loop end. C3h A9h gives 3, then 3 *
  // 64 + 29h = E9h. Text that ends inside a character yields the bits read so far.
  const auto lead = static_cast<std::uint8_t>(text[i++]);
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t value = more == 3 ? lead & 0x07u : more == 2 ? lead & 0x0Fu : more == 1 ? lead & 0x1Fu : lead;
  for (; more > 0 && i < text.size(); --more)
    value = (value << 6) | (static_cast<std::uint8_t>(text[i++]) & 0x3Fu);
  return value;
}

}  // namespace

WindowKey windowKey(SDL_Keycode key, std::uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  // Right Alt is AltGr on most layouts: it types characters, so only the left Alt counts.
  const bool alt = (modifiers & KMOD_LALT) != 0;
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  // Must come first, since these keys take Shift, Ctrl and Alt into their own codes.
  if (const auto editing = editingKey(key, numLock))
    return {extended(dk::withModifiers(*editing, shift, ctrl, alt)), false};
  if (const auto ordinary = ordinaryKey(key, shift, ctrl, alt)) return {ordinary, false};
  // Alt is handled before Ctrl, so Ctrl+Alt+C is no interrupt. The range test keeps the cast to
  // char from turning a larger keycode into some other ASCII key.
  if (alt && key >= 0 && key < 0x80) {
    if (const auto scan = dk::altScan(static_cast<char>(key))) return {extended(*scan), false};
    return {};
  }
  if (ctrl) {
    // Caught ahead of controlCode, which would make it an ordinary keystroke with code 3.
    if (key == SDLK_c) return {std::nullopt, true};
    if (key == SDLK_SPACE || key == SDLK_2) return {extended(dk::ctrlSpace), false};
    if (const auto code = controlCode(key)) return {plain(*code), false};
  }
  return {};
}

std::vector<platform::KeyStroke> windowText(std::string_view utf8, platform::CodePage codePage) {
  std::vector<platform::KeyStroke> keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = nextCodePoint(utf8, i);
    // Enter, Tab, Esc and Backspace already come from windowKey, so their control characters are
    // dropped here.
    if (c < 0x20 || c == 0x7F) continue;
    // A negative result means the code page has no form for the character, which is then skipped
    // while the rest of the text goes on.
    if (const int byte = codePage.typed(c); byte >= 0) keys.push_back(plain(static_cast<std::uint8_t>(byte)));
  }
  return keys;
}

}  // namespace bravik::window
