// The twelve pictures of the built Ansi.dat, drawn through the scripted machine exactly as the
// game shows them, with the cells the game writes over them checked to be free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "screen/screen_archive.h"
#include "scripted/machine.h"

namespace bravik::screen {
namespace {

using scripted::ScriptedMachine;

std::vector<std::uint8_t> builtArchive() {
  const char* folder = std::getenv("BRAVIK_DATA");
  if (folder == nullptr) return {};
  std::ifstream in(std::filesystem::path(folder) / "Ansi.dat", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<std::string> galleryNames{"P1      ", "P2      ", "P3      ", "P4      ", "HACKER  ",
                                            "MANIAC  ", "PIRATE  ", "ORGAN   ", "SNORP   ", "DRUG    "};

class ShippedScreens : public testing::Test {
 protected:
  void SetUp() override {
    archive = builtArchive();
    if (archive.empty()) GTEST_SKIP() << "BRAVIK_DATA/Ansi.dat not built";
    pc.files.put(std::string(archiveFileName), archive);
  }
  // Shows the picture over a screen full of marks, as the game would after other screens.
  void show(const std::string& name) {
    pc.video.clearText(0x4f);
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) pc.video.putCell(column, row, 'X', 0x4f);
    const auto result = pc.run([&](platform::Machine& machine) {
      OutputChannel channel;
      setUpChannel(channel, machine.standardOutput, machine.serial, 0);
      showArchiveScreen(channel, machine.files, name);
    });
    ASSERT_EQ(result.status, 0) << result.report;
  }
  bool freeCell(int column, int row) const {
    const std::uint8_t c = pc.video.character(column, row);
    return (c == ' ' || c == 0) && (pc.video.attribute(column, row) & 0x70) == 0;
  }
  void expectFree(int column0, int column1, int row, const std::string& what) const {
    for (int column = column0; column <= column1; ++column)
      EXPECT_TRUE(freeCell(column, row)) << what << ": column " << column << " row " << row << "\n" << pc.dump();
  }
  // Every row of the frame area shows something, so the picture covers the screen and did
  // not scroll off its first line.
  void expectFilled(const std::string& name) const {
    for (int row = 1; row <= 23; ++row) {
      int shown = 0;
      for (int column = 1; column <= 80; ++column) shown += freeCell(column, row) ? 0 : 1;
      EXPECT_GT(shown, 1) << name << " row " << row;
    }
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_NE(pc.video.character(column, row), 'X') << name << " left a cell undrawn";
  }

  ScriptedMachine pc;
  std::vector<std::uint8_t> archive;
};

TEST_F(ShippedScreens, EveryPictureIsStoredOnceAndFitsItsRecord) {
  const ArchiveListing listing = listArchive(archive);
  EXPECT_FALSE(listing.damagedTail);
  std::vector<std::string> names = galleryNames;
  names.push_back("LOGO    ");
  names.push_back("HIGH    ");
  for (const std::string& name : names) {
    const auto count = std::count_if(listing.records.begin(), listing.records.end(),
                                     [&](const ArchiveRecord& r) { return comparisonName(r.storedName) == name; });
    EXPECT_EQ(count, 1) << name;
  }
  for (const ArchiveRecord& record : listing.records) {
    // Each starts by resetting the colours and clearing the screen.
    const std::string head(record.data.begin(), record.data.begin() + 8);
    EXPECT_EQ(head, "\x1b[0m\x1b[2J") << record.storedName;
  }
}

TEST_F(ShippedScreens, GalleryPicturesLeaveRoomForWhatTheGameWrites) {
  for (const std::string& name : galleryNames) {
    SCOPED_TRACE(name);
    show(name);
    expectFilled(name);
    // A "player" label ending before the digit the game writes at column 22 of row 9.
    std::string row9 = pc.text(1, 9, 21);
    std::transform(row9.begin(), row9.end(), row9.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(row9.find("player"), std::string::npos) << row9;
    expectFree(22, 22, 9, "the player's digit");
    // The name bar: at least 8 free cells from column 8 of row 10, marked off from what is
    // around it so that it shows while empty.
    expectFree(8, 15, 10, "the name bar");
    EXPECT_FALSE(freeCell(7, 10)) << "the name bar has no visible start";
    EXPECT_FALSE(freeCell(8, 9) && freeCell(8, 11)) << "the name bar is not marked off";
    expectFree(60, 66, 22, "the gallery counter");
    for (int row : {24, 25}) expectFree(1, 80, row, "the help lines");
  }
}

TEST_F(ShippedScreens, HighScoreBackdropLeavesTheTableFree) {
  show("HIGH    ");
  expectFilled("HIGH");
  for (int row = 12; row <= 21; ++row) expectFree(28, 45, row, "the high-score table");
}

TEST_F(ShippedScreens, LogoShowsTheVersion) {
  const auto result = pc.run([](platform::Machine& machine) {
    OutputChannel channel;
    showLogo(channel, machine, 0);
    EXPECT_TRUE(channel.localOnly);
  });
  ASSERT_EQ(result.status, 0) << result.report;
  expectFilled("LOGO");
  bool version = false;
  for (int row = 1; row <= 25; ++row) version = version || pc.text(1, row, 80).find("4 . 2") != std::string::npos;
  EXPECT_TRUE(version) << pc.dump();
}

}  // namespace
}  // namespace bravik::screen
