#pragma once
// The sound card of the real machine: the OPL2 and the timer that drives the music. When no
// audio device can be opened the chip counts as absent (status FFh) and the game runs silent.
#include <memory>

#include "platform/opl2.h"
#include "platform/timer.h"

namespace bravik::platform {

class SoundDevice : public Timer, public Opl2 {};

// Never null: a silent device stands in when there is no sound output.
std::unique_ptr<SoundDevice> openSoundDevice();

}  // namespace bravik::platform
