/*
 * Tests the scripted machine that other tests run on: keys, clock, random draws, files, timer and
 * programs are fed from a script, and many calls leave a line in one shared event log. Waiting for
 * keys moves the scripted clock instead of real time. A script that runs out ends in an exception,
 * so a program under test cannot hang. run() turns a program's return or exit into a RunResult but
 * lets script exceptions through to the test.
 */
#include "scripted/machine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/exit.h"

namespace bravik::scripted {
namespace {

TEST(ScriptedKeyboard, GivesTheScriptedCodesInOrder) {
  ScriptedMachine pc;
  // An arrow key is two codes, 0 and then its scan code, so up() gives 0, 72. typeUtf8 turns each
  // character into a single DOS code page byte: ½ becomes 171 and æ becomes 145.
  pc.keyboard.text("Hi").up().down().left().right().enter().escape().typeUtf8("½æ");
  std::vector<int> codes;
  while (pc.keyboard.keyPressed()) codes.push_back(pc.keyboard.readKey());
  EXPECT_EQ(codes, (std::vector<int>{'H', 'i', 0, 72, 0, 80, 0, 75, 0, 77, 13, 27, 171, 145}));
  EXPECT_THROW(pc.keyboard.readKey(), ScriptExhausted);
}

TEST(ScriptedKeyboard, PausesHoldKeysBackUntilTheClockPasses) {
  ScriptedMachine pc;
  // The pause puts 'b' at 500 ms. The failed wait uses 200, the delay 100, and the last wait ends
  // after 200 more instead of its full 1000.
  pc.keyboard.key('a').pause(500).key('b');
  EXPECT_EQ(pc.keyboard.readKey(), 'a');
  EXPECT_FALSE(pc.keyboard.keyPressed());
  EXPECT_FALSE(pc.keyboard.waitForKey(200));
  EXPECT_EQ(pc.clock.elapsed(), 200u);
  pc.clock.delay(100);
  EXPECT_TRUE(pc.keyboard.waitForKey(1000));  // ends when the key arrives
  EXPECT_EQ(pc.clock.elapsed(), 500u);
  // Added at 500 ms with 'b' still unread, so 'c' becomes available at 550 ms.
  pc.keyboard.pause(50).key('c');
  EXPECT_EQ(pc.keyboard.readKey(), 'b');
  EXPECT_EQ(pc.keyboard.readKey(), 'c');  // a read waits out the pause
  EXPECT_EQ(pc.clock.elapsed(), 550u);
}

TEST(ScriptedKeyboard, IdlingWithoutKeysEndsInsteadOfHanging) {
  ScriptedMachine pc;
  EXPECT_FALSE(pc.keyboard.waitForKey(1000));
  EXPECT_EQ(pc.clock.elapsed(), 1000u);
  EXPECT_THROW(
      {
        for (;;) pc.keyboard.waitForKey(60'000);
      },
      ScriptExhausted);
  ScriptedMachine poller;
  EXPECT_THROW(
      {
        while (!poller.keyboard.keyPressed()) {
        }
      },
      ScriptExhausted);
}

TEST(ScriptedClock, TellsTheTimeOfDayAndWrapsAtMidnight) {
  ScriptedMachine pc;
  pc.clock.set({23, 59, 58, 50});
  // 23:59:58.50 plus 1.52 s is 24:00:00.02, which reads as 0:00:00.02; the last field counts
  // hundredths.
  pc.clock.advance(1520);
  EXPECT_EQ(pc.clock.now(), (platform::TimeOfDay{0, 0, 0, 2}));
  pc.clock.advance(61'000);
  EXPECT_EQ(pc.clock.now(), (platform::TimeOfDay{0, 1, 1, 2}));
}

TEST(ScriptedMachine, RandomDrawsAreScriptedCheckedAndLogged) {
  ScriptedMachine pc;
  pc.random.draws({42, 98});
  pc.random.randomize();
  EXPECT_EQ(pc.random.below(99), 42u);
  EXPECT_EQ(pc.random.below(0), 0u);
  // The next draw, 98, is not below 50, so the call throws ScriptError. The draw is not used up,
  // since the following below(99) returns it, and the failed call leaves no log line. below(0)
  // gives 0 without taking a draw.
  EXPECT_THROW(pc.random.below(50), ScriptError);
  EXPECT_EQ(pc.random.below(99), 98u);
  EXPECT_THROW(pc.random.below(99), ScriptExhausted);
  EXPECT_EQ(pc.events, (EventLog{"randomize", "random 99 -> 42", "random 0 -> 0", "random 99 -> 98"}));
}

struct CountingHandler : platform::TickHandler {
  int ticks = 0;
  void tick() override { ++ticks; }
};

TEST(ScriptedMachine, RecordsEveryServiceInOneLog) {
  ScriptedMachine pc;
  // Stored in lower case and read below in upper case: this file service ignores case in names.
  pc.files.put("bravik.cfg", "cfg");
  pc.files.fail("HighScore.Lst", platform::dosError::writeFailed);
  pc.programs.ansiAnswer = 0;
  CountingHandler handler;
  const RunResult result = pc.run([&](platform::Machine& m) {
    EXPECT_EQ(m.programs.ansiInstallationCheck(), 0);
    EXPECT_EQ(m.programs.execute("ANSI.COM", ""), 0);
    EXPECT_EQ(m.files.read("BRAVIK.CFG", platform::OpenMode::read, 1024).bytes.size(), 3u);
    m.files.read("nosober.amd", platform::OpenMode::read, 1024);
    m.timer.setDivisor(23863);
    EXPECT_EQ(m.timer.setHandler(&handler), nullptr);
    EXPECT_EQ(pc.timer.fireTicks(3), 3);
    {
      // While this guard lives, ticks are not delivered, so fireTicks returns 0 and the handler's
      // count stays at 3. The inner block ends the guard before the handler is removed.
      platform::InterruptsDisabled off(m.timer);
      EXPECT_EQ(pc.timer.fireTicks(2), 0);
    }
    m.timer.setHandler(nullptr);
    EXPECT_EQ(m.serial.initialise(0), 0);
    m.opl2.write(0x01, 0x20);
    EXPECT_EQ(m.files.replace("HighScore.Lst", {}), platform::dosError::writeFailed);
    EXPECT_EQ(m.programs.execute("ANSI.COM", "/U"), 0);
    // Ends the program from inside the lambda; run() reports it as exit status 101 with the
    // message and the file name joined.
    platform::runtimeError(101, "write failed", "HighScore.Lst");
  });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 101);
  EXPECT_EQ(result.report, "Runtime error 101: write failed HighScore.Lst");
  EXPECT_EQ(handler.ticks, 3);
  EXPECT_EQ(pc.opl2.writes, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0x01, 0x20}}));
  // Failed file calls are logged with their error number. Delivered ticks and sound chip writes
  // are not in this log; the latter have a list of their own.
  EXPECT_EQ(pc.events, (EventLog{"ansi check", "execute ANSI.COM", "read BRAVIK.CFG", "read nosober.amd: error 2",
                                 "timer divisor 23863", "timer handler set", "timer handler removed",
                                 "serial init 0", "replace HighScore.Lst: error 101", "execute ANSI.COM /U"}));
  EXPECT_LT(pc.indexOf("timer handler set"), pc.indexOf("timer handler removed"));
  // The /U entry stands once in the log, at index 9, and is found by a search that starts at index
  // 2.
  EXPECT_EQ(pc.indexOf("execute ANSI.COM /U", 2), 9);
}

TEST(ScriptedMachine, FilesLiveInAFolderOfTheirOwn) {
  // Declared outside the block so that the path can still be checked after the machine is
  // destroyed. The destructor has to remove the subfolder and the read-only file too.
  std::filesystem::path folder;
  {
    ScriptedMachine pc;
    folder = pc.files.folder();
    pc.files.put("music/Song.amd", "abc");
    pc.files.put("bravik.cfg", "cfg");
    pc.files.makeReadOnly("bravik.cfg");
    EXPECT_EQ(pc.files.read("MUSIC\\SONG.AMD", platform::OpenMode::read, 1024).bytes.size(), 3u);
    EXPECT_EQ(pc.files.read("bravik.cfg", platform::OpenMode::readWrite, 1024).error,
              platform::dosError::accessDenied);
    const std::vector<std::uint8_t> list{1, 2, 3};
    EXPECT_EQ(pc.files.replace("HighScore.Lst", list), 0);
    EXPECT_EQ(pc.files.get("HighScore.Lst"), list);
    EXPECT_EQ(pc.files.get("missing"), std::nullopt);
    // put, get and makeReadOnly are the test's own access and leave no events; only calls a
    // program would make are listed.
    EXPECT_EQ(pc.events,
              (EventLog{"read MUSIC\\SONG.AMD", "read+write bravik.cfg: error 5", "replace HighScore.Lst"}));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(ScriptedMachine, ProgramsThatReturnOrExitGiveTheirStatus) {
  ScriptedMachine pc;
  EXPECT_EQ(pc.run([](platform::Machine&) {}).status, 0);
  EXPECT_FALSE(pc.run([](platform::Machine&) {}).exited);
  // Status 0 is the same as for a plain return, so only the exited flag tells the two apart.
  const RunResult exit = pc.run([](platform::Machine&) { platform::exitProgram(0); });
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.report, "");
}

TEST(ScriptedMachine, AnExhaustedScriptReportsTheScreen) {
  ScriptedMachine pc;
  pc.video.putCell(1, 1, 0xDB, 0x0f);
  try {
    // The exception passes through run() with the screen in its message: row 1 is printed as "01|"
    // and byte 0xDB as the UTF-8 block character.
    pc.run([](platform::Machine& m) { m.keyboard.readKey(); });
    FAIL() << "no exception";
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("01|█ "), std::string::npos) << e.what();
  }
}

TEST(ScriptedMachine, ScreenHelpersReadTextAttributesAndTheGraphicsGrid) {
  ScriptedMachine pc;
  pc.video.putCell(79, 3, 'o', 0x4e);
  pc.video.putCell(80, 3, 0xB0, 0x04);
  pc.video.putCell(1, 4, 'k', 0x07);
  // Reading runs on from column 80 to column 1 of the next row. text() gives UTF-8, while bytes()
  // gives the raw character codes.
  EXPECT_EQ(pc.text(79, 3, 3), "o░k");
  EXPECT_EQ(pc.bytes(80, 3, 1), "\xB0");
  EXPECT_EQ(pc.attribute(79, 3), 0x4e);
  pc.video.setMode(platform::modeGraphics);
  pc.video.setCursorPosition(6, 5);
  pc.video.writeCharacter('B', 14);
  EXPECT_EQ(pc.graphicsText(5, 5, 3), " B ");
  const std::string dump = pc.dump();
  EXPECT_NE(dump.find("attributes:"), std::string::npos);
}

}  // namespace
}  // namespace bravik::scripted
