#pragma once
// The page around the game (bravik.js): everything the web front end asks of the browser goes
// through these calls, so that the page is to the game what SDL is to the window. The page
// keeps the input, the audio thread and the storage; the game pulls from it when it wakes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/video.h"
#include "web/browser_card.h"
#include "web/touch_prompt.h"
#include "window/frame_renderer.h"

namespace bravik::web::page {

// Gives the browser its turn: returns on the next input or audio report, or after
// `timeoutMs` (-1: no limit). The game's stack is set aside meanwhile (Asyncify).
void waitForEvents(int timeoutMs);
// The next input event the page holds, as text: "K<modifiers> <code> <key>" for a key press,
// "T<code point>" for a typed character, "S<code> <scan>" for an on-screen button.
std::optional<std::string> takeInput();
// Tells the page whether the game is waiting with every key it got read (the test's cue).
void noteWait(bool settled);

// The frame's pixels, of which only `changed` differs from the frame presented before.
void presentFrame(std::span<const window::Rgba> pixels, int width, int height, window::PixelRect changed);
void publishScreen(const platform::VideoState& video);
// What the game asks, for the on-screen buttons; the status button sends the prompt's menu
// key and shows its glyph (`menuGlyph`, in the game's code page).
void setPrompt(const TouchPrompt& prompt, char32_t menuGlyph);

// Whether this browser can run the chip in an audio thread.
bool soundAvailable();
// The chip samples the audio thread has rendered, once its sound runs.
std::optional<std::uint64_t> audioPosition();
// Whether the page is to wake the game on every report of the audio thread.
void wantAudioReports(bool wanted);
void postWrites(std::span<const TimedWrite> writes);

// The page's code page: the settings panel's choice, else the browser's language's.
platform::CodePage codePage();

// The test parameters of the page's address (?seed=N&clock=HH:MM), when given.
std::optional<std::uint64_t> replaySeed();
std::optional<platform::TimeOfDay> replayClock();

void gameEnded(int status, std::string_view report);

// localStorage, one whole value per key.
std::optional<std::vector<std::uint8_t>> storageGet(std::string_view key);
bool storageSet(std::string_view key, std::span<const std::uint8_t> bytes);
std::vector<std::string> storageKeys();

// The settings panel's answer.
void settingsAnswer(bool ok, std::string_view message, std::string_view fields, std::string_view text);

}  // namespace bravik::web::page
