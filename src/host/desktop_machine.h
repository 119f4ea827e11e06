#pragma once
// What the terminal and the window machines have in common: this computer's files (of the
// current directory), clock, random numbers and sound card behind the PC's services, around
// the screen memory and keyboard a front end brings.
#include <memory>

#include "host/dos_files.h"
#include "host/front_end_keyboard.h"
#include "host/sound_device.h"
#include "host/stand_ins.h"
#include "host/system_clock.h"
#include "host/system_random.h"
#include "platform/ansi_driver.h"
#include "platform/code_page.h"
#include "platform/machine.h"
#include "platform/video.h"

namespace bravik::host {

class DesktopMachine {
 public:
  // Opens the sound device; file names are shown and typed in `codePage`.
  DesktopMachine(platform::VideoState& video, FrontEndKeyboard& keyboard, const platform::CodePage& codePage);
  ~DesktopMachine();
  DesktopMachine(const DesktopMachine&) = delete;
  DesktopMachine& operator=(const DesktopMachine&) = delete;

  platform::Machine& machine() { return machine_; }

 private:
  SystemClock clock_;
  SystemRandom random_;
  DosFiles files_;
  platform::AnsiDriver ansi_;
  BuiltInAnsiPrograms programs_;
  NoSerialDriver serial_;
  OneKeyboardQuestions questions_;
  std::unique_ptr<SoundDevice> sound_;
  platform::Machine machine_;
};

}  // namespace bravik::host
