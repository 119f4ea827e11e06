#pragma once
// The whole PC as the game sees it: one reference per service. The real machine (main) and the
// scripted machine (tests) each build one and pass it down.
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/opl2.h"
#include "platform/programs.h"
#include "platform/question.h"
#include "platform/random.h"
#include "platform/serial.h"
#include "platform/standard_output.h"
#include "platform/timer.h"
#include "platform/video.h"

namespace bravik::platform {

struct Machine {
  VideoState& video;
  Keyboard& keyboard;
  Clock& clock;
  Random& random;
  Files& files;
  StandardOutput& standardOutput;
  Programs& programs;
  Serial& serial;
  Timer& timer;
  Opl2& opl2;
  Questions& questions;  // told what the game asks before each wait for a key
};

}  // namespace bravik::platform
