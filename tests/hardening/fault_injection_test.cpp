// Every file operation of a whole game, made to fail in turn: the open, the read after the
// open, the write of a replace. Each gives the behaviour the game promises for that file and
// never a crash; the high-score list is never left changed by a run that did not finish.
#include <gtest/gtest.h>

#include <filesystem>

#include "game_rig.h"
#include "platform/exit.h"

namespace bravik::hardening {
namespace {

using platform::dosError::accessDenied;
using platform::dosError::readPastEnd;
using platform::dosError::writeFailed;

bool isSong(const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".amd"; }

// What the game does when this call fails: 0 for "carries on to the end", else the exit status.
int expectedStatus(const FileCall& call, Fault fault, int error) {
  if (fault == Fault::open && call.name == "bravik.cfg") return 0;  // the defaults
  if (fault == Fault::open && isSong(call.name)) return 0;          // silence
  return error;                                                     // the run-time error
}

struct Baseline {
  std::vector<FileCall> calls;
  std::vector<std::uint8_t> finalList;  // HighScore.Lst after the whole game
  std::size_t writeBack = 0;            // the call that writes the merged list
};

Baseline baseline() {
  GameRig rig;
  const auto result = rig.run();
  EXPECT_EQ(result.status, 0) << result.report;
  EXPECT_FALSE(rig.listUnchanged()) << "the baseline game enters new scores";
  Baseline b{rig.files.calls(), rig.highScoreFile().value_or(std::vector<std::uint8_t>{}), 0};
  for (std::size_t i = 0; i < b.calls.size(); ++i)
    if (b.calls[i].isReplace && b.calls[i].name == "HighScore.Lst") b.writeBack = i;
  return b;
}

std::string describe(std::size_t index, const FileCall& call, Fault fault) {
  static const char* const kinds[] = {"open", "read", "replace"};
  return "call " + std::to_string(index) + " (" + call.name + ") failing at its " + kinds[static_cast<int>(fault)];
}

TEST(FaultInjection, EveryFileOperationOfAGameFailingInTurn) {
  const Baseline base = baseline();
  const std::vector<FileCall>& calls = base.calls;
  ASSERT_GT(base.writeBack, 0u);
  // The game's files: settings, pictures (logo, gallery, high-score backdrop), the three songs
  // and the high-score list read and written.
  for (const char* name : {"bravik.cfg", "Ansi.dat", "dizzy2.amd", "nosober.amd", "tuvlo.amd", "HighScore.Lst"})
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const FileCall& c) { return c.name == name; }))
        << name;

  int runs = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    std::vector<std::pair<Fault, int>> faults;
    if (calls[i].isReplace) {
      faults = {{Fault::replace, writeFailed}, {Fault::replace, accessDenied}};
    } else {
      faults = {{Fault::open, accessDenied}, {Fault::read, readPastEnd}};
    }
    for (const auto& [fault, error] : faults) {
      SCOPED_TRACE(describe(i, calls[i], fault));
      GameRig rig;
      rig.files.failCall(i, fault, error);
      const auto result = rig.run();
      ++runs;
      ASSERT_TRUE(rig.files.fired());
      const int expected = expectedStatus(calls[i], fault, error);
      EXPECT_EQ(result.status, expected) << result.report;
      if (expected == 0) {
        EXPECT_EQ(result.report, "");
      } else {
        EXPECT_NE(result.report.find("Runtime error " + std::to_string(error)), std::string::npos)
            << result.report;
        EXPECT_NE(result.report.find(calls[i].name), std::string::npos) << result.report;
      }
      // The list on disk is the previous one or the whole new one, never anything between.
      if (expected != 0 && i <= base.writeBack) {
        EXPECT_TRUE(rig.listUnchanged()) << "the previous list survives";
      } else {
        EXPECT_EQ(rig.highScoreFile(), base.finalList);
      }
      if (fault == Fault::open && isSong(calls[i].name)) {
        EXPECT_EQ(rig.handlersSet(), 2) << "the song that failed to open stays silent";
      }
      // However the run ended, the player gave the timer back.
      EXPECT_EQ(rig.pc.timer.handler(), nullptr);
      if (rig.handlersSet() > 0) {
        EXPECT_EQ(rig.pc.timer.divisor(), music::biosDivisor);
      }
      EXPECT_TRUE(rig.noLeftovers());
    }
  }
  EXPECT_GE(runs, 20);
}

// Without a list the game creates one first ("None" / 0), then writes the merged list over
// it. Whatever fails, the file is then missing, the new list or the merged one: never less
// than a whole record.
TEST(FaultInjection, EveryFileOperationFailingInTurnWhenTheListIsCreated) {
  GameRig clean;
  std::filesystem::remove(clean.pc.files.folder() / "HighScore.Lst");
  const auto result = clean.run();
  ASSERT_EQ(result.status, 0) << result.report;
  const auto calls = clean.files.calls();
  const auto finalList = clean.highScoreFile();
  ASSERT_TRUE(finalList.has_value());
  const auto created = state::encodeHighScores(state::newHighScoreTable());
  int creations = 0;
  for (const auto& c : calls) creations += c.isReplace && c.name == "HighScore.Lst";
  EXPECT_EQ(creations, 2) << "created, then written back";

  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::vector<std::pair<Fault, int>> faults =
        calls[i].isReplace
            ? std::vector<std::pair<Fault, int>>{{Fault::replace, writeFailed}}
            : std::vector<std::pair<Fault, int>>{{Fault::open, accessDenied}, {Fault::read, readPastEnd}};
    for (const auto& [fault, error] : faults) {
      SCOPED_TRACE(describe(i, calls[i], fault));
      GameRig rig;
      std::filesystem::remove(rig.pc.files.folder() / "HighScore.Lst");
      rig.files.failCall(i, fault, error);
      const auto run = rig.run();
      if (rig.files.fired()) {
        EXPECT_EQ(run.status, expectedStatus(calls[i], fault, error)) << run.report;
      } else {
        EXPECT_EQ(run.status, 0) << run.report;
      }
      const auto now = rig.highScoreFile();
      const bool whole =
          !now || *now == *finalList || std::equal(now->begin(), now->end(), created.begin(), created.end());
      EXPECT_TRUE(whole) << "the list is missing, new or merged";
      EXPECT_EQ(rig.pc.timer.handler(), nullptr);
      EXPECT_TRUE(rig.noLeftovers());
    }
  }
}

TEST(FaultInjection, AFailedSettingsOpenShowsTheNoticeAndPlaysWithTheDefaults) {
  GameRig rig;
  rig.files.failCall(0, Fault::open, accessDenied);
  bool noticed = false;
  // The notice is overwritten by the logo; look for it when the archive is first read.
  const auto result = rig.pc.run([&](platform::Machine&) {
    struct Watch : platform::Files {
      Watch(platform::Files& in, scripted::ScriptedMachine& m, bool& seen) : inner(in), pc(m), noticed(seen) {}
      platform::FileRead read(std::string_view name, platform::OpenMode mode, std::size_t limit,
                              std::uint64_t offset) override {
        if (name == "Ansi.dat" && pc.text(18, 13, 45) == "Can't find bravik.cfg, using default settings")
          noticed = true;
        return inner.read(name, mode, limit, offset);
      }
      int lock(std::string_view name) override { return inner.lock(name); }
      void unlock(std::string_view name) override { inner.unlock(name); }
      int replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
        return inner.replace(name, bytes);
      }
      platform::Files& inner;
      scripted::ScriptedMachine& pc;
      bool& noticed;
    } watch(rig.files, rig.pc, noticed);
    platform::Machine m{rig.pc.video, rig.pc.keyboard,       rig.pc.clock,    rig.pc.random,
                        watch,        rig.pc.standardOutput, rig.pc.programs, rig.pc.serial,
                        rig.pc.timer, rig.pc.opl2,           rig.pc.questions};
    flow::playOnMachine(m);
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(noticed);
}

}  // namespace
}  // namespace bravik::hardening
