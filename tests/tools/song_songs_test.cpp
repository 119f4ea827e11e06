// The shipped songs: their sources compile to the modules the data build made, survive
// dump and build unchanged, and are long and lively enough for an evening.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "music_tools/render_walk.h"
#include "music_tools/song_module.h"
#include "music_tools/song_source.h"

namespace bravik::music {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The path starts from this source file's own compiled-in location, so the songs come from the
// source tree and not from the working directory or BRAVIK_DATA.
std::filesystem::path songSource(const std::string& name) {
  return std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "data" / "songs" / (name + ".bsong");
}

// A file that cannot be opened gives an empty string, not an error, so both callers check for
// emptiness. Binary mode matters because compiled modules are read here too.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedSong : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const std::string text = readText(songSource(GetParam()));
    // A fatal failure in SetUp keeps the test body from running, so no test sees an unparsed song.
    ASSERT_FALSE(text.empty()) << songSource(GetParam());
    song = parseSongSource(text);
    bytes = compileSong(song);
  }
  Song song;
  Bytes bytes;
};

TEST_P(ShippedSong, DumpThenBuildGivesTheSameBytes) {
  // The round trip is compared as module bytes, not as text, so the dumped source may be laid out
  // differently from the shipped one.
  EXPECT_EQ(compileSong(parseSongSource(writeSongSource(decompileModule(bytes)))), bytes);
  // The data build compiled the same source into the same module.
  if (const char* data = std::getenv("BRAVIK_DATA")) {
    const std::string built = readText(std::filesystem::path(data) / (GetParam() + ".amd"));
    // A module absent from that folder reads as empty and skips the comparison.
    if (!built.empty()) {
      EXPECT_EQ(Bytes(built.begin(), built.end()), bytes);
    }
  }
}

TEST_P(ShippedSong, PlaysLongAndUsesTheChip) {
  const SongWalk walk = walkModule(bytes);
  ASSERT_TRUE(walk.repeats);
  EXPECT_GE(walk.seconds(), 45.0);
  EXPECT_LE(walk.seconds(), 180.0);
  std::set<std::size_t> channels;
  std::set<int> instruments;
  std::set<Effect> effects;
  // Going through the order, not the pattern list, leaves out patterns that are never played;
  // repeated ones change nothing in the sets.
  for (std::uint8_t p : song.order)
    for (std::size_t c = 0; c < songChannels; ++c)
      for (const SongCell& cell : song.patterns[p].channels[c])
        if (cell) {
          if (cell->note) channels.insert(c);
          if (cell->instrument) instruments.insert(cell->instrument);
          effects.insert(cell->effect);
        }
  EXPECT_GE(channels.size(), 8u);
  EXPECT_GE(instruments.size(), 6u);
  for (Effect effect : {Effect::arpeggio, Effect::slideDown, Effect::setVolume, Effect::positionJump,
                        Effect::speedAndTempo, Effect::tonePortamento, Effect::extended})
    EXPECT_TRUE(effects.count(effect)) << "effect " << static_cast<int>(effect);
  // Events number instruments from 1, with 0 for none, so instrument 1 is instruments[0].
  for (int i : instruments) EXPECT_FALSE(song.instruments[i - 1].name.empty()) << "instrument " << i;
}

INSTANTIATE_TEST_SUITE_P(Songs, ShippedSong,
                         ::testing::Values("dizzy2", "nosober", "tuvlo", "kippis", "nightcap"));

}  // namespace
}  // namespace bravik::music
