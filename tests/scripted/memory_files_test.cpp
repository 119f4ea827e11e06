/*
 * Tests an in-memory file service: contents sit in a map by name, and a test can make the open,
 * read or replace step fail with a chosen error. Reads take a mode, a limit and an optional
 * offset, and a replace swaps the whole content. Counters record how far calls got, which lets
 * other tests check file traffic without a disk.
 */
#include "scripted/memory_files.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/exit.h"

namespace bravik::scripted {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::OpenMode;

TEST(MemoryFiles, ReadsUpToTheLimitAndReplacesWholeFiles) {
  MemoryFiles files;
  files.files["Ansi.dat"] = {1, 2, 3, 4, 5};
  // The limit cuts the bytes to 2, but length still reports the full 5, so a caller can tell that
  // there is more.
  const platform::FileRead part = files.read("Ansi.dat", OpenMode::read, 2);
  EXPECT_TRUE(part.opened);
  EXPECT_EQ(part.error, 0);
  EXPECT_EQ(part.length, 5u);
  EXPECT_EQ(part.bytes, (Bytes{1, 2}));
  EXPECT_EQ(files.read("Ansi.dat", OpenMode::readWrite, 1024).bytes, (Bytes{1, 2, 3, 4, 5}));
  // From offset 3 only two bytes are left. Offset 9 lies past the end and gives no bytes.
  EXPECT_EQ(files.read("Ansi.dat", OpenMode::read, 2, 3).bytes, (Bytes{4, 5}));
  EXPECT_EQ(files.read("Ansi.dat", OpenMode::read, 2, 9).bytes, Bytes{});

  const platform::FileRead missing = files.read("ansi.dat", OpenMode::read, 1024);
  EXPECT_FALSE(missing.opened) << "names match exactly";
  EXPECT_EQ(missing.error, platform::dosError::fileNotFound);

  const Bytes list{9, 8};
  EXPECT_EQ(files.replace("HighScore.Lst", list), 0);
  EXPECT_EQ(files.replace("Ansi.dat", list), 0);
  EXPECT_EQ(files.files["HighScore.Lst"], list);
  EXPECT_EQ(files.files["Ansi.dat"], list);
  // The missing file counts as an open but never reaches the read step: five attempts, four reads.
  EXPECT_EQ(files.opens, 5);
  EXPECT_EQ(files.reads, 4);
  EXPECT_EQ(files.replaces, 2);

  EXPECT_EQ(files.lock("HighScore.Lst"), 0);
  EXPECT_EQ(files.locked.count("HighScore.Lst"), 1u);
  files.unlock("HighScore.Lst");
  EXPECT_TRUE(files.locked.empty());
}

TEST(MemoryFiles, FailsTheChosenStepOfOneFileOrOfEvery) {
  struct Row {
    const char* what;
    std::function<void(MemoryFiles&)> setUp;
    bool opened;
    int readError;     // of a.dat
    // b.dat is never failed by name, so its result shows whether a failure set for a.dat spreads
    // or one set for every file applies.
    int otherError;    // of b.dat's read
    int replaceError;  // of a.dat
  };
  // A failure set for a file by name wins over one set for every file, and error 0 takes a failure
  // back. An open failure does not touch replace, which is a step of its own.
  const Row rows[] = {
      {"nothing", [](MemoryFiles&) {}, true, 0, 0, 0},
      {"open of a", [](MemoryFiles& f) { f.fail("a.dat", FileStep::open, 5); }, false, 5, 0, 0},
      {"read of a", [](MemoryFiles& f) { f.fail("a.dat", FileStep::read, 100); }, true, 100, 0, 0},
      {"replace of a", [](MemoryFiles& f) { f.fail("a.dat", FileStep::replace, 101); }, true, 0, 0, 101},
      {"open of every", [](MemoryFiles& f) { f.fail(FileStep::open, 5); }, false, 5, 5, 0},
      {"a before every",
       [](MemoryFiles& f) {
         f.fail(FileStep::read, 30);
         f.fail("a.dat", FileStep::read, 100);
       },
       true, 100, 30, 0},
      {"taken back",
       [](MemoryFiles& f) {
         f.fail("a.dat", FileStep::open, 5);
         f.fail("a.dat", FileStep::open, 0);
       },
       true, 0, 0, 0},
  };
  for (const Row& row : rows) {
    MemoryFiles files;
    files.files["a.dat"] = {1, 2, 3};
    files.files["b.dat"] = {4};
    row.setUp(files);
    const platform::FileRead a = files.read("a.dat", OpenMode::read, 1024);
    EXPECT_EQ(a.opened, row.opened) << row.what;
    EXPECT_EQ(a.error, row.readError) << row.what;
    EXPECT_EQ(a.bytes.empty(), row.readError != 0) << row.what << ": a failed read gives no bytes";
    EXPECT_EQ(files.read("b.dat", OpenMode::read, 1024).error, row.otherError) << row.what;
    EXPECT_EQ(files.replace("a.dat", Bytes{7}), row.replaceError) << row.what;
    // A failed replace must leave the old bytes whole.
    EXPECT_EQ(files.files["a.dat"], row.replaceError != 0 ? (Bytes{1, 2, 3}) : (Bytes{7})) << row.what;
    // Counts the reads that got past open, even if the read step then failed. In this table 5 is
    // b.dat's only open error, so "open of every" gives 0 and "a before every" gives 2.
    EXPECT_EQ(files.reads, int{row.opened} + int{row.otherError != 5}) << row.what;
  }
}

TEST(MemoryFiles, AFailureOfAMissingFileComesBeforeNotFound) {
  MemoryFiles files;
  // The file does not exist, so without this setting the read would report fileNotFound. The
  // chosen failure is looked at first.
  files.fail("HighScore.Lst", FileStep::open, platform::dosError::accessDenied);
  EXPECT_EQ(files.read("HighScore.Lst", OpenMode::readWrite, 1024).error, platform::dosError::accessDenied);
  files.fail("HighScore.Lst", FileStep::replace, platform::dosError::accessDenied);
  EXPECT_EQ(files.replace("HighScore.Lst", Bytes{1}), platform::dosError::accessDenied);
  EXPECT_TRUE(files.files.empty()) << "a failed replace creates nothing";
}

}  // namespace
}  // namespace bravik::scripted
