// The page's settings panel changes bravik.cfg in the browser's storage with the checks of
// bravik-cfg, and what it offers to edit reads back as the same settings.
#include "web/settings_panel.h"

#include <gtest/gtest.h>

#include <sstream>

#include "memory_store.h"
#include "state/settings.h"
#include "state/settings_text.h"

namespace bravik::web {
namespace {

using testing::MemoryStore;

std::optional<state::Settings> stored(MemoryStore& store) {
  const auto bytes = store.get(storageKey(state::settingsFileName));
  if (!bytes) return std::nullopt;
  return state::decodeSettings(*bytes);
}

std::vector<std::string> fieldLines(const PanelView& view) {
  std::vector<std::string> lines;
  std::istringstream in(view.fields);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SettingsPanel, WithoutAFileItShowsTheDefaultsAndWritesNothing) {
  MemoryStore store;
  const PanelView view = showStoredSettings(store);
  EXPECT_TRUE(view.ok);
  EXPECT_EQ(view.text, state::describeSettings(state::defaultSettings()));
  EXPECT_TRUE(store.values.empty());
}

TEST(SettingsPanel, AllChangesOrNone) {
  MemoryStore store;
  const std::vector<std::string> good{"creditName=Party", "menuKey=m", "beerLimit=20"};
  const PanelView saved = changeStoredSettings(store, good);
  ASSERT_TRUE(saved.ok) << saved.message;
  state::Settings expected = state::defaultSettings();
  expected.creditName = "Party";
  expected.menuKey = 'm';
  expected.beerLimit = 20;
  EXPECT_EQ(stored(store), expected);

  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"sipsPerBeer=3", "beerLimit=0"}, {"creditName=\xe2\x82\xac"}, {"menuKey=00"}, {"colour=red"},
           {"creditName=123456789012345678901"}}) {
    const PanelView refused = changeStoredSettings(store, bad);
    EXPECT_FALSE(refused.ok) << bad.front();
    EXPECT_NE(refused.message.find("nothing changed"), std::string::npos) << refused.message;
    EXPECT_EQ(stored(store), expected) << bad.front();
  }
}

TEST(SettingsPanel, TheFieldsItOffersReadBackAsTheSameSettings) {
  for (const std::uint8_t menuKey : {std::uint8_t{171}, std::uint8_t{'m'}, std::uint8_t{'5'}, std::uint8_t{9},
                                     std::uint8_t{32}, std::uint8_t{127}, std::uint8_t{200}}) {
    MemoryStore store;
    state::Settings s = state::defaultSettings();
    s.menuKey = menuKey;
    s.creditName = "\x8e" "rger";  // Ä
    s.musicOn = 0;
    store.values[storageKey(state::settingsFileName)] = state::replaceSettingsRecord(s, {});
    const PanelView view = showStoredSettings(store);
    state::Settings readBack = state::defaultSettings();
    for (const std::string& line : fieldLines(view))
      EXPECT_EQ(state::assignSettingsField(readBack, line), std::nullopt) << line;
    EXPECT_EQ(readBack, s) << int{menuKey};
  }
}

TEST(SettingsPanel, AShortFileIsShownAsTheGameWouldStopAndKeptUntilDefaults) {
  MemoryStore store;
  const std::vector<std::uint8_t> shortFile(100, 0);
  store.values[storageKey(state::settingsFileName)] = shortFile;
  EXPECT_FALSE(showStoredSettings(store).ok);
  EXPECT_FALSE(changeStoredSettings(store, std::vector<std::string>{"musicOn=0"}).ok);
  EXPECT_EQ(store.values[storageKey(state::settingsFileName)], shortFile);
  EXPECT_TRUE(storeDefaultSettings(store).ok);
  EXPECT_EQ(stored(store), state::defaultSettings());
}

TEST(SettingsPanel, ARefusingStorageKeepsTheOldSettings) {
  MemoryStore store;
  store.refuse = true;
  const PanelView view = changeStoredSettings(store, std::vector<std::string>{"musicOn=0"});
  EXPECT_FALSE(view.ok);
  EXPECT_EQ(view.text, state::describeSettings(state::defaultSettings()));
}

}  // namespace
}  // namespace bravik::web
