// updateHighScores against a file system that fails where a test says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exit.h"
#include "scripted/memory_files.h"
#include "state/high_scores.h"

namespace bravik::state {
namespace {

// Two players are enough to test the merge: Ann in slot 1 with score a, Bob in slot 2 with score
// b.
GameState playersScoring(int a, int b) {
  GameState game;
  game.playerCount = 2;
  game.slot(1).name = "Ann";
  game.slot(1).highScore = static_cast<std::uint8_t>(a);
  game.slot(2).name = "Bob";
  game.slot(2).highScore = static_cast<std::uint8_t>(b);
  return game;
}

// Runs f and returns the status it exits with. Exceptions other than ProgramExit pass through and
// fail the test.
int exitStatusOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::ProgramExit& e) {
    return e.status;
  }
  // f returned normally; -1 differs from the run-time error codes expected here.
  return -1;
}

TEST(UpdateHighScores, CreatesAMissingListThenMerges) {
  scripted::MemoryFiles files;
  HighScoreTable table;
  updateHighScores(playersScoring(3, 8), table, files);
  // One write creates the fresh list, the second stores the merged one.
  EXPECT_EQ(files.replaces, 2);
  HighScoreTable expected = newHighScoreTable();
  // Bob's 8 goes above Ann's 3, although Ann has the lower slot.
  expected.names[0] = "Bob";
  expected.scores[0] = 8;
  expected.names[1] = "Ann";
  expected.scores[1] = 3;
  EXPECT_EQ(table, expected);
  const auto record = encodeHighScores(expected);
  EXPECT_EQ(files.files["HighScore.Lst"], std::vector<std::uint8_t>(record.begin(), record.end()));
}

TEST(UpdateHighScores, LongerFilesAreWrittenBackAs120Bytes) {
  scripted::MemoryFiles files;
  const auto record = encodeHighScores(newHighScoreTable());
  files.files["HighScore.Lst"].assign(record.begin(), record.end());
  // A valid record followed by 380 extra bytes: the record is accepted, and replacing the whole
  // file drops the tail.
  files.files["HighScore.Lst"].resize(500, 9);
  HighScoreTable table;
  updateHighScores(playersScoring(0, 0), table, files);
  EXPECT_EQ(files.files["HighScore.Lst"].size(), 120u);
}

// Each case has its own file system and fails one step further or less far along: lock, open, read
// or replace. The exit status must be the error code of that step.
TEST(UpdateHighScores, FailuresStopWithTheRunTimeErrorAndKeepTheList) {
  const auto record = encodeHighScores(newHighScoreTable());
  const std::vector<std::uint8_t> good(record.begin(), record.end());
  HighScoreTable table;

  scripted::MemoryFiles unwritable;
  unwritable.files["HighScore.Lst"] = good;
  // The read and the merge succeed here, so only the final write fails; the stored list must
  // survive it.
  unwritable.fail(scripted::FileStep::replace, platform::dosError::writeFailed);
  EXPECT_EQ(exitStatusOf([&] { updateHighScores(playersScoring(5, 0), table, unwritable); }), 101);
  EXPECT_EQ(unwritable.files["HighScore.Lst"], good);

  // Only a missing file may lead to a new list. The failure is in the open, after the lock was
  // obtained, unlike the busy case below.
  scripted::MemoryFiles locked;  // an open that fails for another reason than a missing file
  locked.files["HighScore.Lst"] = good;
  locked.fail(scripted::FileStep::open, platform::dosError::accessDenied);
  EXPECT_EQ(exitStatusOf([&] { updateHighScores(playersScoring(5, 0), table, locked); }), 5);
  EXPECT_EQ(locked.replaces, 0) << "an unreadable list is not wiped";

  scripted::MemoryFiles shortFile;
  // One byte short of the 120-byte record, which counts as a read error, 100, and not as a missing
  // list.
  shortFile.files["HighScore.Lst"] = std::vector<std::uint8_t>(good.begin(), good.begin() + 119);
  EXPECT_EQ(exitStatusOf([&] { updateHighScores(playersScoring(5, 0), table, shortFile); }), 100);
  EXPECT_EQ(shortFile.replaces, 0);

  scripted::MemoryFiles noCreate;  // missing, and the new list cannot be written
  // The lock is already held when creating the list fails, so leaving through the exception has to
  // release it.
  noCreate.fail(scripted::FileStep::replace, platform::dosError::accessDenied);
  EXPECT_EQ(exitStatusOf([&] { updateHighScores(playersScoring(5, 0), table, noCreate); }), 5);
  EXPECT_TRUE(noCreate.locked.empty()) << "the lock goes with the run-time error";

  scripted::MemoryFiles busy;  // another game keeps the list locked
  busy.files["HighScore.Lst"] = good;
  busy.fail("HighScore.Lst", scripted::FileStep::lock, platform::dosError::lockViolation);
  EXPECT_EQ(exitStatusOf([&] { updateHighScores(playersScoring(5, 0), table, busy); }), 33);
  // The lock comes before the first open, so both counters are still 0.
  EXPECT_EQ(busy.opens + busy.replaces, 0) << "neither read nor written without the lock";
}

// The list is read, merged and written back under its lock, which is given back afterwards.
TEST(UpdateHighScores, ReadsAndWritesUnderTheLock) {
  // Notes for each read and replace whether the file was locked at that moment, then passes the
  // call on, so the files behave as usual.
  struct Watch : scripted::MemoryFiles {
    std::vector<std::string> calls;
    platform::FileRead read(std::string_view name, platform::OpenMode mode, std::size_t limit,
                            std::uint64_t offset) override {
      calls.push_back((locked.count(name) != 0 ? "locked read " : "read ") + std::string(name));
      return MemoryFiles::read(name, mode, limit, offset);
    }
    int replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
      calls.push_back((locked.count(name) != 0 ? "locked replace " : "replace ") + std::string(name));
      return MemoryFiles::replace(name, bytes);
    }
  } watch;
  HighScoreTable table;
  updateHighScores(playersScoring(3, 8), table, watch);
  // The list is missing at first: the first read finds nothing, a new list is written, then it is
  // read again, merged and replaced. One lock has to cover all four steps, or another game could
  // change the list between the read and the write.
  EXPECT_EQ(watch.calls, (std::vector<std::string>{"locked read HighScore.Lst", "locked replace HighScore.Lst",
                                                   "locked read HighScore.Lst", "locked replace HighScore.Lst"}));
  EXPECT_TRUE(watch.locked.empty());
}

}  // namespace
}  // namespace bravik::state
