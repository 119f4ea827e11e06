// The window and the terminal give the game the same codes for the same keys.
#include "window/keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "key_cases.h"
#include "terminal/key_decoder.h"

namespace bravik::window {
namespace {

using testing::sharedKeyCases;
using testing::nordicTextCases;
using testing::sharedTextCases;

// Flattens key strokes into the numbers the game would read: an extended key, with code 0, gives
// two entries, so Up becomes 0, 72, while Enter is just 13.
std::vector<int> codes(const std::vector<platform::KeyStroke>& keys) {
  std::vector<int> out;
  for (const platform::KeyStroke& key : keys) {
    out.push_back(key.code);
    if (key.code == 0) out.push_back(key.scan);
  }
  return out;
}

std::vector<int> terminalCodes(const std::string& bytes,
                               platform::CodePage codePage = platform::CodePage::cp437()) {
  terminal::KeyDecoder decoder(codePage);
  terminal::DecodedInput out;
  // The length is passed along with the pointer because Ctrl+Space is a single zero byte, which a
  // C string would lose.
  decoder.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 1000, out);
  // A lone 1Bh may be Esc or the start of a longer sequence such as 1Bh [ A. Moving the clock on
  // by the timeout makes the decoder settle for Esc; without it that key would be missing from the
  // result.
  decoder.expire(1000 + terminal::KeyDecoder::escapeTimeoutMs, out);
  return codes(out.keys);
}

// An empty list means that the press gives no key.
std::vector<int> windowCodes(SDL_Keycode key, std::uint16_t modifiers) {
  const WindowKey result = windowKey(key, modifiers);
  return result.key ? codes({*result.key}) : std::vector<int>{};
}

TEST(Keys, TheTerminalAndTheWindowGiveTheSameCodes) {
  for (const auto& c : sharedKeyCases()) {
    EXPECT_EQ(terminalCodes(c.terminal), c.codes) << c.name << " in the terminal";
    EXPECT_EQ(windowCodes(c.key, c.modifiers), c.codes) << c.name << " in the window";
  }
}

// A character that the code page lacks must vanish without a substitute: the euro sign expects an
// empty list in 437, as ¢ and » do in 865.
TEST(Keys, TypedTextBecomesTheSameCodesInBothInEitherCodePage) {
  const auto cp437 = platform::CodePage::cp437();
  const auto cp865 = platform::CodePage::cp865();
  for (const auto& c : sharedTextCases()) {
    EXPECT_EQ(terminalCodes(c.utf8, cp437), c.codes) << c.utf8 << " in the terminal";
    EXPECT_EQ(codes(windowText(c.utf8, cp437)), c.codes) << c.utf8 << " in the window";
  }
  for (const auto& c : nordicTextCases()) {
    EXPECT_EQ(terminalCodes(c.utf8, cp865), c.codes) << c.utf8 << " in the terminal, 865";
    EXPECT_EQ(codes(windowText(c.utf8, cp865)), c.codes) << c.utf8 << " in the window, 865";
  }
}

// Right Alt with Q gives nothing here, while the shared table expects 0, 16 for left Alt with Q,
// so the two Alt keys must stay distinct.
TEST(Keys, WindowKeysThatTypeTextGiveNoKeyPressCode) {
  // Letters, digits, Space, and AltGr combinations come through text input only; the keypad
  // types digits with Num Lock on and moves the cursor without it.
  for (const auto& [key, modifiers] :
       std::vector<std::pair<SDL_Keycode, std::uint16_t>>{{SDLK_a, KMOD_NONE},
                                                          {SDLK_h, KMOD_LSHIFT},
                                                          {SDLK_SPACE, KMOD_NONE},
                                                          {SDLK_5, KMOD_NONE},
                                                          {SDLK_q, KMOD_RALT},
                                                          {SDLK_KP_8, KMOD_NUM},
                                                          {SDLK_LSHIFT, KMOD_LSHIFT}})
    EXPECT_FALSE(windowKey(key, modifiers).key.has_value()) << SDL_GetKeyName(key);
  // Without Num Lock, keypad 8 and 2 carry the scan codes of Up and Down.
  EXPECT_EQ(windowCodes(SDLK_KP_8, KMOD_NONE), (std::vector<int>{0, 72}));
  EXPECT_EQ(windowCodes(SDLK_KP_2, KMOD_NONE), (std::vector<int>{0, 80}));
}

TEST(Keys, CtrlCEndsTheProgramInBoth) {
  terminal::KeyDecoder decoder;
  terminal::DecodedInput out;
  const std::uint8_t ctrlC = 3;
  // The terminal delivers Ctrl+C as byte 3, whereas the window sees the C key with a modifier.
  decoder.feed({&ctrlC, 1}, 0, out);
  EXPECT_TRUE(out.interrupt);
  EXPECT_TRUE(windowKey(SDLK_c, KMOD_LCTRL).interrupt);
  EXPECT_FALSE(windowKey(SDLK_c, KMOD_NONE).interrupt);
}

}  // namespace
}  // namespace bravik::window
