// The songs on the player: the shipped ones play their whole length and a loop with writes to
// the chip's melodic registers only, and a dumped and rebuilt module plays the very same
// register writes as the module it came from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "music/player.h"
#include "music/work_area.h"
#include "music_tools/render_walk.h"
#include "music_tools/song_module.h"
#include "music_tools/song_source.h"
#include "scripted/devices.h"
#include "tools/song_scramble.h"

namespace bravik::music {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Writes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

struct Played {
  Writes writes;  // from the first tick on
  std::set<std::uint16_t> divisors;
};

Played play(const Bytes& module, int ticks) {
  scripted::EventLog log;
  scripted::ScriptedTimer timer(log);
  scripted::ScriptedOpl2 opl2;
  Played played;
  {
    Player player(timer, opl2);
    auto work = std::make_unique<WorkArea>();
    player.startPlayer(module, *work);
    const std::size_t start = opl2.writes.size();
    for (int t = 0; t < ticks; ++t) {
      timer.fireTicks(1);
      played.divisors.insert(timer.divisor());
    }
    played.writes.assign(opl2.writes.begin() + static_cast<std::ptrdiff_t>(start), opl2.writes.end());
    player.stopPlayer();
  }
  return played;
}

// The registers that the format's instruments, notes and effects reach on the nine channels.
bool melodicRegister(std::uint8_t reg) {
  for (int group : {0x20, 0x40, 0x60, 0x80, 0xE0}) {
    const int offset = reg - group;
    if (offset >= 0 && offset < 0x16 && (offset & 7) < 6) return true;
  }
  return (reg >= 0xA0 && reg <= 0xA8) || (reg >= 0xB0 && reg <= 0xB8) || (reg >= 0xC0 && reg <= 0xC8) ||
         reg == 0xBD;
}

Bytes shippedModule(const std::string& name) {
  const auto path =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "data" / "songs" / (name + ".bsong");
  std::ifstream in(path, std::ios::binary);
  return compileSong(
      parseSongSource(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())));
}

class ShippedSongPlays : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedSongPlays, WholeLengthAndALoopStayInsideTheFormat) {
  const Bytes module = shippedModule(GetParam());
  // The whole song from startPlayer on, and its looped part once more.
  const Played played = play(module, static_cast<int>(walkModule(module).ticksFor(2)));
  std::set<int> keyedOn;
  for (const auto& [reg, value] : played.writes) {
    ASSERT_TRUE(melodicRegister(reg)) << std::hex << "register " << int(reg);
    if (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20)) keyedOn.insert(reg - 0xB0);
    if (reg == 0xBD) {
      EXPECT_EQ(value & 0x3F, 0) << "rhythm mode stays off";
    }
  }
  EXPECT_GE(keyedOn.size(), 8u);
  // 50 Hz from the start, and only the rates that the song's tempo effects ask for.
  std::set<std::uint16_t> rates = {playerDivisor};
  for (const SongPattern& pattern : decompileModule(module).patterns)
    for (const SongTrack& track : pattern.channels)
      for (const SongCell& cell : track)
        if (cell && cell->effect == Effect::speedAndTempo && (cell->parameter == 0 || cell->parameter >= 32))
          rates.insert(static_cast<std::uint16_t>(cell->parameter ? 1193180 / cell->parameter : 0xFFFF));
  for (std::uint16_t divisor : played.divisors) EXPECT_TRUE(rates.count(divisor)) << divisor;
}

INSTANTIATE_TEST_SUITE_P(Songs, ShippedSongPlays,
                         ::testing::Values("dizzy2", "nosober", "tuvlo", "kippis", "nightcap"));

TEST(SongPlay, DumpedShippedSongsPlayTheSameWrites) {
  for (const char* name : {"dizzy2", "nosober", "tuvlo", "kippis", "nightcap"}) {
    const Bytes module = shippedModule(name);
    const Bytes rebuilt = compileSong(parseSongSource(writeSongSource(decompileModule(module))));
    EXPECT_EQ(play(rebuilt, 3000).writes, play(module, 3000).writes) << name;
  }
}

// A random song inside the format, jumps, breaks and tempo changes included.
Song randomSong(std::mt19937& random) {
  auto below = [&](unsigned n) { return static_cast<std::uint8_t>(random() % n); };
  Song song;
  for (auto& instrument : song.instruments)
    for (auto& value : instrument.registers) value = below(256);
  song.patterns.resize(1 + below(4));
  for (auto& pattern : song.patterns)
    for (auto& track : pattern.channels)
      for (std::size_t r = below(6); r < songRows; r += 1 + below(9)) {
        SongEvent e{below(13), 0, below(27), static_cast<Effect>(below(16)), below(128)};
        e.octave = e.note ? below(8) : 0;
        if (e.effect == Effect::setVolume) e.parameter = below(64);
        if (e.effect == Effect::operatorLevels || e.effect == Effect::extended) e.parameter = below(100);
        if ((e.effect == Effect::positionJump || e.effect == Effect::patternBreak) && below(4))
          e.effect = Effect::arpeggio;  // not every row a jump
        track[r] = e;
      }
  song.order.resize(1 + below(6));
  for (auto& entry : song.order) entry = below(static_cast<unsigned>(song.patterns.size()));
  return song;
}

TEST(SongPlay, AnyValidModuleDumpedAndRebuiltPlaysTheSame) {
  std::mt19937 random(2024);
  for (std::uint32_t round = 0; round < 12; ++round) {
    const Song song = randomSong(random);
    const Bytes odd = testing::scrambledModule(song, round);
    const Song read = decompileModule(odd);
    EXPECT_EQ(read.patterns, song.patterns);
    EXPECT_EQ(read.order, song.order);
    const Bytes rebuilt = compileSong(parseSongSource(writeSongSource(read)));
    EXPECT_NE(rebuilt, odd);
    EXPECT_EQ(play(rebuilt, 1500).writes, play(odd, 1500).writes) << "round " << round;
  }
}

}  // namespace
}  // namespace bravik::music
