/*
 * Joins the game's waits to the page. A sleep brings the sound up to date, gives the browser its
 * turn, then drains the page's events through handle into queue_. flush draws when the video state
 * is dirty or a visible blink has changed phase, and nextWake gives the time of the next such
 * change. The last phases, prompt and report wish are remembered, so that unchanged state is not
 * sent again.
 */
#include "web/browser/browser_session.h"

#include <charconv>

#include "platform/exit.h"
#include "web/browser/page.h"
#include "web/browser_keys.h"

namespace bravik::web {
namespace {

bool textCursorShown(const platform::VideoState& video) {
  return video.mode != platform::modeGraphics && video.cursorVisible();
}

// The numbers of an input event, separated by blanks; `rest` is what follows them.
template <std::size_t N>
bool parseNumbers(std::string_view text, std::array<unsigned, N>& numbers, std::string_view* rest = nullptr) {
  // from_chars fails on empty text, a leading blank or a number too large for unsigned, and the
  // event is then rejected. One blank after each number is dropped: "28 13" gives 28 and 13, but
  // two blanks between them fail.
  for (unsigned& n : numbers) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc{}) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  }
  if (rest != nullptr) *rest = text;
  return true;
}

}  // namespace

BrowserSession::BrowserSession(platform::VideoState& video, window::VgaFonts fonts, platform::CodePage codePage,
                               BrowserCard& card)
    : video_(video), renderer_(std::move(fonts)), codePage_(codePage), card_(card) {}

// Empty when nothing on the screen blinks, so that no toggle cuts the wait short.
std::optional<std::uint64_t> BrowserSession::nextWake(std::uint64_t now) {
  std::optional<std::uint64_t> wake;
  if (platform::hasBlinkingCells(video_)) wake = platform::nextBlinkToggle(now);
  if (textCursorShown(video_)) wake = host::earliest(wake, window::nextCursorToggle(now));
  return wake;
}

void BrowserSession::sleep(int timeoutMs) {
  keepSoundAhead();
  // A timeout of 0 only collects what the page already holds, without giving the browser a turn.
  if (timeoutMs != 0) {
    page::noteWait(queue_.empty());
    page::waitForEvents(timeoutMs);
  }
  takeInput();
  keepSoundAhead();
}

void BrowserSession::keepSoundAhead() {
  // Until the audio thread reports a position the card is not advanced here, but its writes are
  // still handed over.
  if (const auto position = page::audioPosition()) card_.advanceTo(*position + soundLookAhead);
  page::postWrites(card_.takeWrites());
  if (card_.ticking() != reportsWanted_) {
    reportsWanted_ = card_.ticking();
    page::wantAudioReports(reportsWanted_);
  }
}

void BrowserSession::takeInput() {
  while (const auto event = page::takeInput()) handle(*event);
}

void BrowserSession::handle(std::string_view event) {
  if (event.empty()) return;
  const char kind = event[0];
  event.remove_prefix(1);
  if (kind == 'K') {
    std::array<unsigned, 1> modifiers{};
    std::string_view rest;
    if (!parseNumbers(event, modifiers, &rest)) return;
    // Only the first blank separates code and key, because the key may itself be a blank: "K0
    // Space" followed by two blanks gives the code "Space" and the key " ".
    const auto blank = rest.find(' ');
    if (blank == std::string_view::npos) return;
    const BrowserKey key = browserKey(rest.substr(blank + 1), rest.substr(0, blank), modifiers[0]);
    if (key.interrupt) throw platform::ProgramExit{interruptedStatus, {}};
    if (key.key) queue_.push(*key.key);
  } else if (kind == 'T') {
    std::array<unsigned, 1> codePoint{};
    if (!parseNumbers(event, codePoint)) return;
    if (const auto key = typedKey(static_cast<char32_t>(codePoint[0]), codePage_)) queue_.push(*key);
  } else if (kind == 'S') {
    std::array<unsigned, 2> stroke{};
    // Larger numbers would wrap in the casts below, 256 becoming 0, so the stroke is dropped.
    if (!parseNumbers(event, stroke) || stroke[0] > 255 || stroke[1] > 255) return;
    queue_.push(platform::KeyStroke{static_cast<std::uint8_t>(stroke[0]), static_cast<std::uint8_t>(stroke[1])});
  }
}

void BrowserSession::ask(const platform::Question& question) {
  const TouchPrompt prompt = touchPrompt(question);
  // prompt_ starts empty, so the first question always reaches the page.
  if (prompt == prompt_) return;
  prompt_ = prompt;
  page::setPrompt(prompt, codePage_.glyph(prompt.menuKey));
}

void BrowserSession::flush() {
  const std::uint64_t now = host::steadyMilliseconds();
  const bool blink = platform::blinkVisibleAt(now);
  const bool cursor = window::cursorVisibleAt(now);
  // Phases are compared with those last drawn, and a change counts only while something shows it.
  const bool phaseChanged = (blink != lastBlink_ && platform::hasBlinkingCells(video_)) ||
                            (cursor != lastCursor_ && textCursorShown(video_));
  if (!video_.dirty && !phaseChanged) return;
  lastBlink_ = blink;
  lastCursor_ = cursor;
  if (video_.dirty) page::publishScreen(video_);
  video_.dirty = false;
  if (renderer_.render(video_, blink, cursor) > 0)
    page::presentFrame(renderer_.pixels(), renderer_.width(), renderer_.height(), renderer_.changed());
}

}  // namespace bravik::web
