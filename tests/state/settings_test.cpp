/*
 * Tests the settings in their two outside forms: a fixed 281-byte record and the text a user reads
 * and types. Decoding gives no settings for a short record and ignores what follows a full one.
 * Text assignments are checked against each field's range and change the settings only when
 * accepted.
 */
#include "state/settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "state/settings_text.h"

namespace bravik::state {
namespace {

// Copies the fixed-size record into a vector so that tests can lengthen it or change bytes.
std::vector<std::uint8_t> record(const Settings& s) {
  const auto r = encodeSettings(s);
  return {r.begin(), r.end()};
}

TEST(SettingsRecord, DefaultsAreTheBuiltInValues) {
  const Settings d = defaultSettings();
  EXPECT_EQ(d.creditName, "KVT");
  EXPECT_EQ(d.songFile, "nosober.amd");
  EXPECT_EQ(d.musicOn, 1);
  EXPECT_EQ(d.beerLimit, 15);
  EXPECT_EQ(d.sipsPerBeer, 15);
  EXPECT_EQ(d.menuKey, 171);
}

TEST(SettingsRecord, EveryFieldSitsAtItsOffset) {
  // The four single-byte fields get different values, so two swapped offsets would be noticed.
  Settings s;
  s.creditName = "Ann";
  s.songFile = "x.amd";
  s.musicOn = 2;
  s.beerLimit = 50;
  s.sipsPerBeer = 7;
  s.menuKey = 80;
  const auto r = encodeSettings(s);
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[1], 'A');
  EXPECT_EQ(r[3], 'n');
  EXPECT_EQ(r[4], 0);
  // The first name takes a length byte and 20 characters, so the second starts at 21. With its own
  // length byte and 255 characters it ends at 276, and the single bytes follow from 277.
  EXPECT_EQ(r[21], 5);
  EXPECT_EQ(r[22], 'x');
  EXPECT_EQ(r[277], 2);
  EXPECT_EQ(r[278], 50);
  EXPECT_EQ(r[279], 7);
  EXPECT_EQ(r[280], 80);
  EXPECT_EQ(decodeSettings(r), s);
}

TEST(SettingsRecord, ShortRecordsGiveNothingLongOnesTheirFirstRecord) {
  std::vector<std::uint8_t> bytes = record(defaultSettings());
  EXPECT_FALSE(decodeSettings({}).has_value());
  // 280 bytes lack only the last field, menuKey, and still give nothing.
  EXPECT_FALSE(decodeSettings(std::span(bytes).first(280)).has_value());
  bytes.resize(600, 0xEE);
  EXPECT_EQ(decodeSettings(bytes), defaultSettings());
}

TEST(SettingsRecord, LengthBytesBeyondTheAreaTakeTheWholeArea) {
  std::vector<std::uint8_t> bytes = record(defaultSettings());
  // The length is cut to the field's 20 characters, 'a' to 't', so the read does not run on into
  // songFile.
  bytes[0] = 200;  // creditName: only 20 characters are stored
  for (int i = 1; i <= 20; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('a' + i - 1);
  const auto s = decodeSettings(bytes);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->creditName, "abcdefghijklmnopqrst");
  EXPECT_EQ(s->songFile, "nosober.amd");
  // The characters are still stored, but the length byte alone decides where the name ends.
  bytes[0] = 0;
  EXPECT_EQ(decodeSettings(bytes)->creditName, "");
}

TEST(SettingsText, ShowsEveryFieldByName) {
  // menuKey is printed both as its code and as the character, with code page byte 171 turned into
  // UTF-8 ½.
  const std::string text = describeSettings(defaultSettings());
  EXPECT_EQ(text,
            "creditName  = \"KVT\"\n"
            "songFile    = \"nosober.amd\"\n"
            "musicOn     = 1 (music on)\n"
            "beerLimit   = 15\n"
            "sipsPerBeer = 15\n"
            "menuKey     = 171 (\xC2\xBD)\n");
}

TEST(SettingsText, AssignmentsWithinRange) {
  struct Case {
    const char* assignment;
    Settings expected;
  };
  Settings base = defaultSettings();
  // Builds an expected result from the defaults with one change, so the comparison also shows that
  // no other field moved.
  auto with = [&](auto change) {
    Settings s = base;
    change(s);
    return s;
  };
  // For menuKey a single character means that key, even a digit: "1" gives 49, the code of '1',
  // while "80" is read as a number. UTF-8 input becomes one code page byte, so ¼ is a single
  // character and gives 172.
  const Case cases[] = {
      {"creditName=Bob", with([](Settings& s) { s.creditName = "Bob"; })},
      {"creditName=", with([](Settings& s) { s.creditName = ""; })},
      {"creditName=\xC3\x85se", with([](Settings& s) { s.creditName = "\x8Fse"; })},
      {"songFile=party.amd", with([](Settings& s) { s.songFile = "party.amd"; })},
      {"musicOn=0", with([](Settings& s) { s.musicOn = 0; })},
      {"musicOn=off", with([](Settings& s) { s.musicOn = 0; })},
      {"beerLimit=255", with([](Settings& s) { s.beerLimit = 255; })},
      {"sipsPerBeer=1", with([](Settings& s) { s.sipsPerBeer = 1; })},
      {"menuKey=m", with([](Settings& s) { s.menuKey = 'm'; })},
      {"menuKey=1", with([](Settings& s) { s.menuKey = '1'; })},
      {"menuKey=80", with([](Settings& s) { s.menuKey = 80; })},
      {"menuKey=\xC2\xBC", with([](Settings& s) { s.menuKey = 172; })},
  };
  for (const Case& c : cases) {
    Settings s = base;
    EXPECT_EQ(assignSettingsField(s, c.assignment), std::nullopt) << c.assignment;
    EXPECT_EQ(s, c.expected) << c.assignment;
  }
}

TEST(SettingsText, RefusedAssignmentsSayWhyAndChangeNothing) {
  // The refusals cover a name of 21 characters where 20 fit, numbers out of range, text that is no
  // number, a character that cannot be converted, an unknown field and a missing equals sign.
  const char* refused[] = {"creditName=abcdefghijklmnopqrstu",
                           "musicOn=2",
                           "beerLimit=0",
                           "beerLimit=256",
                           "sipsPerBeer=x",
                           "menuKey=00",
                           "menuKey=256",
                           "menuKey=ab",
                           "creditName=\xE2\x82\xAC",
                           "colour=3",
                           "beerLimit"};
  for (const char* a : refused) {
    Settings s = defaultSettings();
    const auto error = assignSettingsField(s, a);
    EXPECT_TRUE(error.has_value()) << a;
    EXPECT_EQ(s, defaultSettings()) << a;
  }
  Settings s = defaultSettings();
  // The message names the field, quotes the rejected value and gives the allowed range.
  EXPECT_EQ(assignSettingsField(s, "beerLimit=0"), "beerLimit: \"0\" is not a whole number from 1 to 255");
}

}  // namespace
}  // namespace bravik::state
