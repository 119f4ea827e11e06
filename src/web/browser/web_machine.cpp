/*
 * Puts the browser's PC together and hands its parts to the game as one platform::Machine. The
 * parts refer to one another, so the members' declaration order matters: the session needs the
 * screen and the card, the system clock needs the session, and the machine comes last.
 */
#include "web/browser/web_machine.h"

#include "host/system_random.h"
#include "state/settings.h"
#include "web/browser/page.h"

namespace bravik::web {
namespace {

std::optional<host::FrozenTimeOfDay> pageClock(platform::Clock& system) {
  if (const auto time = page::replayClock()) return std::optional<host::FrozenTimeOfDay>(std::in_place, system, *time);
  return std::nullopt;
}

std::unique_ptr<platform::Random> pageRandom() {
  if (const auto seed = page::replaySeed()) return std::make_unique<host::ReplayRandom>(*seed);
  return std::make_unique<host::SystemRandom>();
}

// The menu key the settings name, for the on-screen status button.
std::uint8_t menuKeyOf(platform::Files& files) {
  // A settings file that cannot be opened or decoded gives the default settings' menu key.
  const platform::FileRead file = files.read(state::settingsFileName, platform::OpenMode::read, state::settingsRecordSize);
  const auto settings = file.opened ? state::decodeSettings(file.bytes) : std::nullopt;
  return settings.value_or(state::defaultSettings()).menuKey;
}

}  // namespace

WebMachine::WebMachine(window::VgaFonts fonts, platform::CodePage codePage)
    : card_(page::soundAvailable()),
      session_(video_, std::move(fonts), codePage, card_),
      systemClock_(session_),
      frozenClock_(pageClock(systemClock_)),
      random_(pageRandom()),
      folder_(gameFolder),
      files_(folder_, store_),
      ansi_(video_),
      machine_{video_,
               session_,
               frozenClock_ ? static_cast<platform::Clock&>(*frozenClock_) : systemClock_,
               *random_,
               files_,
               ansi_,
               programs_,
               serial_,
               card_,
               card_} {
  // The stored files have to be back before the menu key is looked up, or the player's saved
  // settings would be missed.
  files_.restore();
  session_.setMenuKey(menuKeyOf(files_));
}

// Detaches the game's tick handler before the members go.
WebMachine::~WebMachine() { card_.setHandler(nullptr); }

}  // namespace bravik::web
