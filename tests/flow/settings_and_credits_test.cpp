// bravik.cfg at start-up, and the credits screen.
#include <gtest/gtest.h>

#include "flow/texts.h"
#include "flow_fixture.h"

namespace bravik::flow::testing {
namespace {

using SettingsFile = FlowTest;
using Credits = FlowTest;

// The settings are cleared first, so finding the defaults afterwards shows that loadSettings
// filled them in. DOS error 2 is file not found, and the elapsed time covers the wait of about a
// second that keeps the notice readable.
TEST_F(SettingsFile, MissingGivesTheNoticeAndTheDefaults) {
  Game& g = newGame();
  g.settings = {};
  pc.clock.setIdleLimit(5'000);
  const auto before = pc.clock.elapsed();
  loadSettings(g);
  EXPECT_EQ(g.settings, state::defaultSettings());
  EXPECT_EQ(pc.text(18, 13, 45), "Can't find bravik.cfg, using default settings");
  EXPECT_EQ(pc.attribute(18, 13), 14);
  EXPECT_GE(pc.clock.elapsed() - before, 990u);
  EXPECT_TRUE(pc.logged("read+write bravik.cfg: error 2"));
}

// The file is opened for reading and writing, so a read-only one fails to open and its beerLimit
// of 3 must not come through.
TEST_F(SettingsFile, ReadOnlyCountsAsMissing) {
  state::Settings s = state::defaultSettings();
  s.beerLimit = 3;
  writeSettings(s);
  pc.files.makeReadOnly("bravik.cfg");
  Game& g = newGame();
  loadSettings(g);
  EXPECT_EQ(g.settings, state::defaultSettings());
}

// Bytes after a full record are ignored. A file that opens but holds less than a record is not
// treated as missing: it stops the program with error 100, even when it is empty.
TEST_F(SettingsFile, RecordsOfEveryLength) {
  state::Settings s = state::defaultSettings();
  s.creditName = "Party";
  s.songFile = "x.amd";
  s.musicOn = 0;
  s.beerLimit = 50;
  s.sipsPerBeer = 7;
  s.menuKey = 'm';
  const auto record = state::encodeSettings(s);
  std::string bytes(record.begin(), record.end());

  Rig longer;
  longer.pc.files.put("bravik.cfg", bytes + std::string(100, '\x01'));
  Game& g = longer.newGame();
  loadSettings(g);
  EXPECT_EQ(g.settings, s);
  EXPECT_EQ(longer.row(13).find("Can't"), std::string::npos);

  // Each size gets its own Rig, so the log and music checks see only that run.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{280}}) {
    Rig shorter;
    shorter.pc.files.put("bravik.cfg", bytes.substr(0, size));
    const auto result = shorter.runWholeProgram();
    EXPECT_TRUE(result.exited) << size;
    EXPECT_EQ(result.status, 100) << size;
    EXPECT_NE(result.report.find("bravik.cfg"), std::string::npos) << result.report;
    EXPECT_FALSE(shorter.pc.logged("read Ansi.dat")) << "stops before the logo";
    EXPECT_TRUE(shorter.music.empty());
  }
}

// No key is scripted, so the run breaks off inside the credits and the graphics screen is still
// there to examine.
TEST_F(Credits, FiveLinesCentredIn40Columns) {
  Game& g = newGame();
  g.settings = state::defaultSettings();
  pc.clock.setIdleLimit(1'000);
  runUntilKeysRunOut([&] { showCredits(g); });
  EXPECT_EQ(pc.video.mode, platform::modeGraphics);
  auto line = [&](int row, std::string_view text, std::uint8_t colour) {
    // Half the length is rounded down: "KVT" gives 20 - 1 = 19, and the 36-character line gives 20
    // - 18 = 2. The cells are stored row by row, 40 to a row, so "KVT" in row 15 starts at cell
    // 619.
    const int column = 20 - static_cast<int>(text.size() / 2);
    EXPECT_EQ(pc.graphicsText(column, row, static_cast<int>(text.size())), text) << row;
    EXPECT_EQ(pc.video.graphics[static_cast<std::size_t>(row * 40 + column)].colour, colour) << row;
  };
  line(5, texts::thanksArtist, 14);
  line(7, texts::thanksMusician, 14);
  line(13, "I hope you had fun playing this game", 13);
  line(15, "KVT", 5);
  line(24, texts::closingCredit, 6);
  for (auto t : {texts::thanksArtist, texts::thanksMusician, texts::closingCredit}) EXPECT_LE(t.size(), 40u);
}

// The one pending key shows that the credits only looked at it, leaving it for whatever reads the
// keyboard next.
TEST_F(Credits, AKeyEndsThemUnreadAndTextModeReturns) {
  Game& g = newGame();
  g.settings = state::defaultSettings();
  g.settings.creditName = "";
  pc.keyboard.pause(700).text("k");
  showCredits(g);
  EXPECT_EQ(pc.video.mode, platform::modeText);
  EXPECT_EQ(pc.keyboard.pending(), 1u);
  EXPECT_GE(pc.clock.elapsed(), 700u);
}

// The whole row is compared, so a stray character at any column would show.
TEST_F(Credits, AnEmptyCreditNameLeavesRow15Empty) {
  Game& g = newGame();
  g.settings = state::defaultSettings();
  g.settings.creditName = "";
  pc.clock.setIdleLimit(500);
  runUntilKeysRunOut([&] { showCredits(g); });
  EXPECT_EQ(pc.graphicsText(0, 15, 40), std::string(40, ' '));
}

}  // namespace
}  // namespace bravik::flow::testing
