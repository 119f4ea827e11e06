/*
 * Key reads, timed key waits and delays share one loop, waitUntil, and differ only in what ends
 * it. Each turn flushes the picture, tests the endings, then sleeps until the deadline or the
 * front end's next wake. keyPressed alone skips the loop and polls once.
 */
#include "host/front_end_keyboard.h"

#include <algorithm>
#include <chrono>

namespace bravik::host {
namespace {

// A sleep is cut into pieces of at most a minute; nothing is lost by waking early.
int clampTimeout(std::uint64_t ms) { return static_cast<int>(std::min<std::uint64_t>(ms, 60'000)); }

}  // namespace

std::uint64_t steadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::optional<std::uint64_t> earliest(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

std::uint8_t FrontEndKeyboard::readKey() {
  waitUntil(std::nullopt, true);
  return queue_.take();
}

bool FrontEndKeyboard::keyPressed() {
  flush();
  sleep(0);
  return !queue_.empty();
}

bool FrontEndKeyboard::waitForKey(std::uint32_t milliseconds) {
  waitUntil(steadyMilliseconds() + milliseconds, true, true);
  return !queue_.empty();
}

void FrontEndKeyboard::delay(std::uint32_t milliseconds) { waitUntil(steadyMilliseconds() + milliseconds, false); }

void FrontEndKeyboard::wake() {
  woken_.store(true);
  interruptSleep();
}

void FrontEndKeyboard::waitUntil(std::optional<std::uint64_t> deadline, bool untilKey, bool wakeable) {
  for (;;) {
    flush();
    if (untilKey && !queue_.empty()) return;
    // The exchange uses up the wake, so it ends one wait only. A queued key returns first and
    // leaves the flag set.
    if (wakeable && woken_.exchange(false)) return;
    const std::uint64_t now = steadyMilliseconds();
    if (deadline && now >= *deadline) return;
    const std::optional<std::uint64_t> wake = earliest(deadline, nextWake(now));
    // With now 4000, deadline 5000 and next wake 4200 this sleeps 200 ms; a moment already past
    // gives 0 instead of wrapping round.
    sleep(wake ? clampTimeout(*wake > now ? *wake - now : 0) : -1);
  }
}

}  // namespace bravik::host
