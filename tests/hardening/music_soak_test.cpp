// The player for hours of ticks: every shipped song and generated modules of every effect.
// Every register written is one of the chip's, the player's positions stay inside the module,
// the module's bytes are never changed and the player allocates nothing while it plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "game_rig.h"
#include "memory_use.h"
#include "music/module_format.h"
#include "music/player.h"
#include "music/work_area.h"
#include "music_tools/song_module.h"
#include "quiet_devices.h"
#include "support/data_files.h"

namespace bravik::hardening {
namespace {

constexpr int ticksPerHour = 50 * 3600;

bool longSoak() {
  const char* mode = std::getenv("BRAVIK_SOAK");
  return mode != nullptr && std::string(mode) == "long";
}

// The YM3812's registers (its register map): test, timers, CSW, rhythm, and the operator and
// channel banks. Any other number is a write outside the chip.
bool chipRegister(std::uint8_t reg) {
  if (reg == 0x01 || reg == 0x02 || reg == 0x03 || reg == 0x04 || reg == 0x08 || reg == 0xBD) return true;
  const int low = reg & 0x1F;
  switch (reg & 0xE0) {
    case 0x20:
    case 0x40:
    case 0x60:
    case 0x80:
    case 0xE0: return low <= 0x15 && (low & 7) <= 5;
    case 0xA0: return (low & 0x0F) <= 8;
    case 0xC0: return low <= 8;
    default: return false;
  }
}

class CountingChip : public platform::Opl2 {
 public:
  void write(std::uint8_t reg, std::uint8_t) override {
    ++writes;
    if (checking && !chipRegister(reg)) ++outside;
  }
  std::uint8_t status() override { return 0x00; }
  bool checking = false;
  std::uint64_t writes = 0;
  std::uint64_t outside = 0;
};

struct PlayReport {
  std::uint64_t writes = 0;
  std::uint64_t outside = 0;
  long allocated = 0;
  bool positionsInside = true;
  bool moduleUnchanged = true;
};

PlayReport playFor(const std::vector<std::uint8_t>& module, int ticks) {
  QuietTimer timer;
  CountingChip chip;
  music::Player player(timer, chip);
  auto work = std::make_unique<music::WorkArea>();
  const std::vector<std::uint8_t> copy = module;  // exactly the module's size
  player.startPlayer(copy, *work);
  chip.checking = true;
  PlayReport report;
  const long before = memoryInUse();
  for (int t = 0; t < ticks; ++t) {
    timer.fire(1);
    if ((t & 1023) != 0) continue;
    for (const std::uint16_t position : work->readPosition) report.positionsInside &= position <= copy.size();
    report.positionsInside &= work->row < music::layout::rowsPerTrack;
  }
  report.allocated = memoryInUse() - before;
  chip.checking = false;  // the reset writes every register number on purpose
  player.stopPlayer();
  report.positionsInside &= timer.handler == nullptr;
  report.writes = chip.writes;
  report.outside = chip.outside;
  report.moduleUnchanged = copy == module;
  return report;
}

// A song of random events of every kind the format holds.
std::vector<std::uint8_t> generatedModule(std::uint32_t seed) {
  std::mt19937 engine(seed);
  auto pick = [&](int n) {
    return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, n - 1)(engine));
  };
  music::Song song;
  song.title = "generated " + std::to_string(seed);
  for (auto& instrument : song.instruments)
    for (auto& r : instrument.registers) r = pick(256);
  song.patterns.resize(1 + pick(6));
  for (auto& pattern : song.patterns)
    for (auto& track : pattern.channels)
      for (auto& cell : track) {
        if (pick(3) == 0) continue;
        music::SongEvent event;
        do {
          event = music::SongEvent{pick(13), pick(8), pick(27), static_cast<music::Effect>(pick(16)), pick(128)};
        } while (music::songEventProblem(event) != nullptr);
        cell = event;
      }
  for (int n = 1 + pick(20); n > 0; --n) song.order.push_back(pick(static_cast<int>(song.patterns.size())));
  return music::compileSong(song);
}

void expectSound(const PlayReport& r, int ticks) {
  EXPECT_EQ(r.outside, 0u) << "register writes outside the chip";
  EXPECT_GT(r.writes, static_cast<std::uint64_t>(ticks) / 100) << "the song keeps playing";
  EXPECT_TRUE(r.positionsInside);
  EXPECT_TRUE(r.moduleUnchanged);
  EXPECT_LE(r.allocated, 0) << "the player allocates nothing while it plays";
}

TEST(SoakMusic, EveryShippedSongForHours) {
  const int ticks = (longSoak() ? 12 : 1) * ticksPerHour;
  int played = 0;
  for (const auto& name : test_support::shippedSongs()) {
    const auto bytes = test_support::shippedFile(name);
    if (!bytes) continue;
    SCOPED_TRACE(name);
    ASSERT_FALSE(music::moduleProblem(*bytes).has_value());
    expectSound(playFor(*bytes, ticks), ticks);
    ++played;
  }
  if (played == 0) GTEST_SKIP() << "no shipped songs in BRAVIK_DATA";
}

TEST(SoakMusic, GeneratedModulesOfEveryEffectForHours) {
  const int ticks = (longSoak() ? 4 : 1) * ticksPerHour / 4;
  for (std::uint32_t seed = 1; seed <= (longSoak() ? 40u : 6u); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto module = generatedModule(seed);
    ASSERT_FALSE(music::moduleProblem(module).has_value());
    expectSound(playFor(module, ticks), ticks);
  }
}

}  // namespace
}  // namespace bravik::hardening
