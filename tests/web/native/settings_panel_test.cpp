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
const platform::CodePage cp437 = platform::CodePage::cp437();
const platform::CodePage cp865 = platform::CodePage::cp865();

// Reads the file past the panel, so a test sees what was really stored. A missing file and one
// that does not decode both give nullopt, which equals no Settings value.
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
  const PanelView view = showStoredSettings(store, cp437);
  EXPECT_TRUE(view.ok);
  EXPECT_EQ(view.text, state::describeSettings(state::defaultSettings()));
  // Looking must not create a file: the defaults shown stay out of the storage.
  EXPECT_TRUE(store.values.empty());
}

TEST(SettingsPanel, AllChangesOrNone) {
  MemoryStore store;
  const std::vector<std::string> good{"creditName=Party", "menuKey=m", "beerLimit=20"};
  const PanelView saved = changeStoredSettings(store, good, cp437);
  ASSERT_TRUE(saved.ok) << saved.message;
  // The storage was empty, so the three changes are laid over the defaults.
  state::Settings expected = state::defaultSettings();
  expected.creditName = "Party";
  expected.menuKey = 'm';
  expected.beerLimit = 20;
  EXPECT_EQ(stored(store), expected);

  // Each list is tried on the file saved above. The first holds two fields, so a refusal of one
  // must also hold back the other; the last name has 21 characters.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"sipsPerBeer=3", "beerLimit=0"},
                                             {"creditName=\xe2\x82\xac"},
                                             {"menuKey=00"},
                                             {"colour=red"},
                                             {"creditName=123456789012345678901"}}) {
    const PanelView refused = changeStoredSettings(store, bad, cp437);
    EXPECT_FALSE(refused.ok) << bad.front();
    EXPECT_NE(refused.message.find("nothing changed"), std::string::npos) << refused.message;
    // Comparing the whole record catches a field that was changed before the refusal.
    EXPECT_EQ(stored(store), expected) << bad.front();
  }
}

TEST(SettingsPanel, TheFieldsItOffersReadBackAsTheSameSettings) {
  // Letters, a digit, tab, space, 127 and bytes above it: values whose text form is easily lost or
  // misread in a line of text.
  for (const std::uint8_t menuKey : {std::uint8_t{171}, std::uint8_t{'m'}, std::uint8_t{'5'}, std::uint8_t{9},
                                     std::uint8_t{32}, std::uint8_t{127}, std::uint8_t{200}}) {
    MemoryStore store;
    state::Settings s = state::defaultSettings();
    s.menuKey = menuKey;
    s.creditName =
        "\x8e"
        "rger";  // Ä
    s.musicOn = 0;
    // The record is put straight into the storage, so the panel's own checks play no part in what
    // it has to show.
    store.values[storageKey(state::settingsFileName)] = state::replaceSettingsRecord(s, {});
    const PanelView view = showStoredSettings(store, cp437);
    // Starting from the defaults exposes a field the panel leaves out: it would keep its default
    // and differ from s. A nullopt from assignSettingsField means the line was accepted.
    state::Settings readBack = state::defaultSettings();
    for (const std::string& line : fieldLines(view))
      EXPECT_EQ(state::assignSettingsField(readBack, line, cp437), std::nullopt) << line;
    EXPECT_EQ(readBack, s) << int{menuKey};
  }
}

// Fields are UTF-8 outside and single bytes in the file: ø goes in as two bytes and is stored as
// 0x9B. The file is read in whichever page the caller names, so 437 shows that byte as ¢.
TEST(SettingsPanel, TextIsInThePagesCodePage) {
  MemoryStore store;
  const std::vector<std::string> nordic{"creditName=S\xc3\xb8ren", "menuKey=\xc3\x98"};  // Søren, Ø
  ASSERT_TRUE(changeStoredSettings(store, nordic, cp865).ok);
  EXPECT_EQ(stored(store)->creditName, "S\x9bren");
  EXPECT_EQ(stored(store)->menuKey, 0x9D);
  const PanelView view = showStoredSettings(store, cp865);
  EXPECT_EQ(fieldLines(view)[0], nordic[0]);
  EXPECT_EQ(fieldLines(view)[5], nordic[1]);
  EXPECT_NE(view.text.find("S\xc3\xb8ren"), std::string::npos) << view.text;
  // The same bytes in 437 are its own letters there: ¢ and ¥.
  EXPECT_EQ(fieldLines(showStoredSettings(store, cp437))[0], "creditName=S\xc2\xa2ren");
}

// A valid change is refused too, and the 100 bytes stay as they were; only storing the defaults
// replaces them.
TEST(SettingsPanel, AShortFileIsShownAsTheGameWouldStopAndKeptUntilDefaults) {
  MemoryStore store;
  const std::vector<std::uint8_t> shortFile(100, 0);
  store.values[storageKey(state::settingsFileName)] = shortFile;
  EXPECT_FALSE(showStoredSettings(store, cp437).ok);
  EXPECT_FALSE(changeStoredSettings(store, std::vector<std::string>{"musicOn=0"}, cp437).ok);
  EXPECT_EQ(store.values[storageKey(state::settingsFileName)], shortFile);
  EXPECT_TRUE(storeDefaultSettings(store, cp437).ok);
  EXPECT_EQ(stored(store), state::defaultSettings());
}

TEST(SettingsPanel, ARefusingStorageKeepsTheOldSettings) {
  MemoryStore store;
  // Only writing fails; reading still works and finds no file. The view therefore has to show the
  // defaults, not the musicOn=0 that was never stored.
  store.refuse = true;
  const PanelView view = changeStoredSettings(store, std::vector<std::string>{"musicOn=0"}, cp437);
  EXPECT_FALSE(view.ok);
  EXPECT_EQ(view.text, state::describeSettings(state::defaultSettings()));
}

}  // namespace
}  // namespace bravik::web
