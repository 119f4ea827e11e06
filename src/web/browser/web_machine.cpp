#include "web/browser/web_machine.h"

#include "host/system_random.h"
#include "web/browser/page.h"

namespace bravik::web {
namespace {

std::optional<host::FrozenTimeOfDay> pageClock(platform::Clock& system) {
  if (const auto time = page::replayClock())
    return std::optional<host::FrozenTimeOfDay>(std::in_place, system, *time);
  return std::nullopt;
}

std::unique_ptr<platform::Random> pageRandom() {
  if (const auto seed = page::replaySeed()) return std::make_unique<host::ReplayRandom>(*seed);
  return std::make_unique<host::SystemRandom>();
}

}  // namespace

// Members are built in the header's order, which puts the card before the session and the store
// before the files that use them.
WebMachine::WebMachine(window::VgaFonts fonts, platform::CodePage codePage)
    : card_(page::soundAvailable()),
      session_(video_, std::move(fonts), codePage, card_),
      systemClock_(session_),
      frozenClock_(pageClock(systemClock_)),
      random_(pageRandom()),
      folder_(gameFolder),
      files_(folder_, store_),
      ansi_(video_),
      machine_{video_,    session_, frozenClock_ ? static_cast<platform::Clock&>(*frozenClock_) : systemClock_,
               *random_,  files_,   ansi_,
               programs_, serial_,  card_,
               card_,     session_} {
  // Done before the constructor returns, so it precedes any program's use of machine().
  files_.restore();
}

// The body runs while all members still exist, so the handler is dropped before any of them is
// destroyed.
WebMachine::~WebMachine() { card_.setHandler(nullptr); }

}  // namespace bravik::web
