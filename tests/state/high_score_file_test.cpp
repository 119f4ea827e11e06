// updateHighScores against a file system that fails where a test says.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/exit.h"
#include "state/high_scores.h"

namespace bravik::state {
namespace {

class FakeFiles : public platform::Files {
 public:
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
  int openError = 0;     // the error of every open, when not 0
  int replaceError = 0;  // the error of every replace, when not 0
  int replaces = 0;

  platform::FileRead read(std::string_view name, platform::OpenMode, std::size_t limit) override {
    platform::FileRead r;
    const auto it = files.find(name);
    if (openError != 0 || it == files.end()) {
      r.error = openError != 0 ? openError : platform::dosError::fileNotFound;
      return r;
    }
    r.opened = true;
    r.length = it->second.size();
    r.bytes.assign(it->second.begin(), it->second.begin() + static_cast<std::ptrdiff_t>(std::min(limit, it->second.size())));
    return r;
  }
  int replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
    ++replaces;
    if (replaceError != 0) return replaceError;
    files[std::string(name)].assign(bytes.begin(), bytes.end());
    return 0;
  }
};

GameState playersScoring(int a, int b) {
  GameState game;
  game.playerCount = 2;
  game.slot(1).name = "Ann";
  game.slot(1).highScore = static_cast<std::uint8_t>(a);
  game.slot(2).name = "Bob";
  game.slot(2).highScore = static_cast<std::uint8_t>(b);
  return game;
}

int exitStatusOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::ProgramExit& e) {
    return e.status;
  }
  return -1;
}

TEST(UpdateHighScores, CreatesAMissingListThenMerges) {
  FakeFiles files;
  HighScoreTable table;
  updateHighScores(playersScoring(3, 8), table, files);
  EXPECT_EQ(files.replaces, 2);
  HighScoreTable expected = newHighScoreTable();
  expected.names[0] = "Bob";
  expected.scores[0] = 8;
  expected.names[1] = "Ann";
  expected.scores[1] = 3;
  EXPECT_EQ(table, expected);
  const auto record = encodeHighScores(expected);
  EXPECT_EQ(files.files["HighScore.Lst"], std::vector<std::uint8_t>(record.begin(), record.end()));
}

TEST(UpdateHighScores, LongerFilesAreWrittenBackAs120Bytes) {
  FakeFiles files;
  const auto record = encodeHighScores(newHighScoreTable());
  files.files["HighScore.Lst"].assign(record.begin(), record.end());
  files.files["HighScore.Lst"].resize(500, 9);
  HighScoreTable table;
  updateHighScores(playersScoring(0, 0), table, files);
  EXPECT_EQ(files.files["HighScore.Lst"].size(), 120u);
}

TEST(UpdateHighScores, FailuresStopWithTheRunTimeErrorAndKeepTheList) {
  const auto record = encodeHighScores(newHighScoreTable());
  const std::vector<std::uint8_t> good(record.begin(), record.end());
  HighScoreTable table;

  FakeFiles unwritable;
  unwritable.files["HighScore.Lst"] = good;
  unwritable.replaceError = platform::dosError::writeFailed;
  EXPECT_EQ(exitStatusOf([&] { updateHighScores(playersScoring(5, 0), table, unwritable); }), 101);
  EXPECT_EQ(unwritable.files["HighScore.Lst"], good);

  FakeFiles locked;  // an open that fails for another reason than a missing file
  locked.files["HighScore.Lst"] = good;
  locked.openError = platform::dosError::accessDenied;
  EXPECT_EQ(exitStatusOf([&] { updateHighScores(playersScoring(5, 0), table, locked); }), 5);
  EXPECT_EQ(locked.replaces, 0) << "an unreadable list is not wiped";

  FakeFiles shortFile;
  shortFile.files["HighScore.Lst"] = std::vector<std::uint8_t>(good.begin(), good.begin() + 119);
  EXPECT_EQ(exitStatusOf([&] { updateHighScores(playersScoring(5, 0), table, shortFile); }), 100);
  EXPECT_EQ(shortFile.replaces, 0);

  FakeFiles noCreate;  // missing, and the new list cannot be written
  noCreate.replaceError = platform::dosError::accessDenied;
  EXPECT_EQ(exitStatusOf([&] { updateHighScores(playersScoring(5, 0), table, noCreate); }), 5);
}

}  // namespace
}  // namespace bravik::state
