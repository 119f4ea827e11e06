#pragma once
// The scripted PC for tests: every service of Machine, driven by a script and recorded.
//
//   ScriptedMachine pc;
//   pc.keyboard.text("ANNA").enter().pause(500).down();
//   pc.random.draws({42, 7});
//   pc.files.put("bravik.cfg", bytes);
//   auto result = pc.run([](Machine& m) { runProgram(m); });
//   EXPECT_EQ(result.status, 0);
//   EXPECT_EQ(pc.text(11, 4, 4), "ANNA");
//   EXPECT_TRUE(pc.logged("replace HighScore.Lst"));
//   EXPECT_EQ(describe(pc.questions.asked.back()), "any key, looks: all");
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ansi_driver.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "scripted/devices.h"
#include "scripted/input.h"

namespace bravik::scripted {

struct RunResult {
  int status = 0;       // 0 when the program returned
  std::string report;   // the run-time error report, empty for a controlled exit
  bool exited = false;  // ended through ProgramExit
};

class ScriptedMachine {
 public:
  ScriptedMachine();
  ScriptedMachine(const ScriptedMachine&) = delete;
  ScriptedMachine& operator=(const ScriptedMachine&) = delete;

  // Runs a program on this machine, turning ProgramExit into the result. ScriptExhausted
  // passes through, with a dump of the screen added to its message.
  RunResult run(const std::function<void(platform::Machine&)>& program);

  // The text screen. `text` gives the glyphs as UTF-8, `bytes` the CP437 bytes.
  std::string text(int column, int row, int length) const;
  std::string bytes(int column, int row, int length) const;
  std::uint8_t attribute(int column, int row) const { return video.attribute(column, row); }
  // The mode 13h grid as UTF-8, columns and rows from 0 as the BIOS counts them.
  std::string graphicsText(int column, int row, int length) const;
  // Rows 1-25 of glyphs, then rows 1-25 of attributes in hex, for a failing test's message.
  std::string dump() const;

  bool logged(std::string_view event) const;
  // Position of the first occurrence of the event at or after `from`, or -1.
  long indexOf(std::string_view event, std::size_t from = 0) const;

  EventLog events;
  platform::VideoState video;
  ScriptedClock clock;
  ScriptedKeyboard keyboard{clock};
  ScriptedRandom random{events};
  ScriptedFiles files{events};
  platform::AnsiDriver standardOutput{video};
  ScriptedPrograms programs{events};
  ScriptedSerial serial{events};
  ScriptedTimer timer{events};
  ScriptedOpl2 opl2;
  ScriptedQuestions questions;
  platform::Machine machine{video,    keyboard, clock, random, files,    standardOutput,
                            programs, serial,   timer, opl2,   questions};
};

}  // namespace bravik::scripted
