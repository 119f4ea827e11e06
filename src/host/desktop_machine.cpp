#include "host/desktop_machine.h"

#include <filesystem>

namespace bravik::host {

DesktopMachine::DesktopMachine(platform::VideoState& video, FrontEndKeyboard& keyboard,
                               const platform::CodePage& codePage)
    : clock_(keyboard),
      files_(std::filesystem::current_path(), codePage),
      ansi_(video),
      sound_(openSoundDevice()),
      machine_{video, keyboard, clock_, random_, files_, ansi_, programs_, serial_, *sound_, *sound_, questions_} {
}

DesktopMachine::~DesktopMachine() {
  // No tick may reach a music player that is gone; the sound stops before the front end
  // gives back the terminal or closes the window.
  sound_->setHandler(nullptr);
  sound_.reset();
}

}  // namespace bravik::host
