// The files the game writes survive a reload of the page, and a list read back is the old one
// or the whole new one.
#include "web/stored_files.h"

#include <gtest/gtest.h>

#include <optional>

#include "memory_store.h"
#include "platform/exit.h"
#include "scripted/devices.h"
#include "state/high_scores.h"

namespace bravik::web {
namespace {

using testing::MemoryStore;

constexpr std::size_t anyLength = 4096;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// One load of the page: a fresh folder in memory, holding the shipped files, over the same
// storage.
struct PageLoad {
  explicit PageLoad(MemoryStore& store) : files(folder, store) {
    EXPECT_EQ(folder.replace("Ansi.dat", bytes("pictures")), 0);
    restored = files.restore();
  }
  scripted::TemporaryFolder temporary;
  host::DosFiles folder{temporary.path()};
  StoredFiles files;
  int restored = 0;
};

TEST(StoredFiles, WrittenFilesComeBackAfterAReload) {
  MemoryStore store;
  {
    PageLoad first(store);
    EXPECT_EQ(first.restored, 0);
    EXPECT_FALSE(first.files.read("HighScore.Lst", platform::OpenMode::readWrite, anyLength).opened);
    EXPECT_EQ(first.files.replace("HighScore.Lst", bytes("ten scores")), 0);
    EXPECT_EQ(first.files.read("HighScore.Lst", platform::OpenMode::read, anyLength).bytes, bytes("ten scores"));
  }
  PageLoad second(store);
  EXPECT_EQ(second.restored, 1);
  EXPECT_EQ(second.files.read("highscore.lst", platform::OpenMode::readWrite, anyLength).bytes,
            bytes("ten scores"));
  EXPECT_EQ(second.files.read("Ansi.dat", platform::OpenMode::read, anyLength).bytes, bytes("pictures"));
  EXPECT_EQ(store.values.size(), 1u);
}

TEST(StoredFiles, RangedReadsAndALockThatNeverWaits) {
  MemoryStore store;
  PageLoad page(store);
  ASSERT_EQ(page.files.replace("HighScore.Lst", bytes("ten scores")), 0);
  const platform::FileRead part = page.files.read("HighScore.Lst", platform::OpenMode::read, 3, 4);
  EXPECT_EQ(part.bytes, bytes("sco"));
  EXPECT_EQ(part.length, 10u);
  {
    const platform::FileLock held(page.files, "HighScore.Lst");
    EXPECT_EQ(held.error(), 0);
    // The game's own replace goes on under its lock.
    EXPECT_EQ(page.files.replace("HighScore.Lst", bytes("new list")), 0);
  }
  EXPECT_EQ(store.values[storageKey("HighScore.Lst")], bytes("new list"));
}

TEST(StoredFiles, ARefusedStoreChangesNothing) {
  MemoryStore store;
  PageLoad page(store);
  ASSERT_EQ(page.files.replace("HighScore.Lst", bytes("old list")), 0);
  store.refuse = true;
  EXPECT_EQ(page.files.replace("HighScore.Lst", bytes("new list")), platform::dosError::writeFailed);
  EXPECT_EQ(page.files.read("HighScore.Lst", platform::OpenMode::read, anyLength).bytes, bytes("old list"));
  store.refuse = false;
  PageLoad reloaded(store);
  EXPECT_EQ(reloaded.files.read("HighScore.Lst", platform::OpenMode::read, anyLength).bytes, bytes("old list"));
}

// Two pages of the site open at once, each with its folder filled when it loaded: the game that
// ends second merges into the list the first one stored, as two games in one folder do.
TEST(StoredFiles, TwoPagesOpenAtOnceKeepBothGamesScores) {
  MemoryStore store;
  PageLoad first(store);
  PageLoad second(store);
  const auto endGame = [](PageLoad& page, const char* name, std::uint8_t score) {
    state::GameState game;
    game.players[0] = {name, 0, score, 0, 0, 0};
    state::HighScoreTable table;
    state::updateHighScores(game, table, page.files);
    return table;
  };
  (void)endGame(first, "Ann", 12);
  const state::HighScoreTable table = endGame(second, "Bob", 9);
  EXPECT_EQ(table.names[0], "Ann");
  EXPECT_EQ(table.names[1], "Bob");
}

TEST(StoredFiles, OnlyTheGamesKeysAreFiles) {
  EXPECT_EQ(storedFileName(storageKey("bravik.cfg")), "bravik.cfg");
  EXPECT_EQ(storedFileName(storageKey("\x8e"
                                      "BLE.LST")),
            "\x8e"
            "BLE.LST");  // CP437 in the name
  EXPECT_EQ(storedFileName("theme"), std::nullopt);
  EXPECT_EQ(storedFileName(storageKey("")), std::nullopt);
  MemoryStore store;
  store.values["theme"] = bytes("dark");
  PageLoad page(store);
  EXPECT_EQ(page.restored, 0);
}

}  // namespace
}  // namespace bravik::web
