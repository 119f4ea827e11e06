// The timers and the status register as presence tests use them, at the chip (the card's own
// view of them, in the writer's time, is tests/card's).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "opl2/chip.h"
#include "opl2/timers.h"

namespace bravik::opl2 {
namespace {

void render(Chip& chip, std::size_t samples) {
  std::vector<std::int16_t> out(samples);
  chip.generate(out);
}

// Samples until the status shows `bit`, after starting with the given 04h value.
int samplesUntilFlag(std::uint8_t presetReg, std::uint8_t preset, std::uint8_t control, std::uint8_t bit) {
  Chip chip;
  chip.writeRegister(presetReg, preset);
  chip.writeRegister(0x04, control);
  for (int n = 1; n <= 100000; ++n) {
    render(chip, 1);
    if ((chip.readStatus() & bit) != 0) return n;
  }
  return -1;
}

// The chip moves its timers on a block at a time: that must leave them where as many single
// samples would. After the jump both go on sample by sample, the flags cleared at every
// overflow, so that any difference in the counters shows as a flag at another sample.
TEST(Opl2Timers, ManySamplesAtOnceEndAsSampleBySample) {
  for (std::uint8_t preset : std::initializer_list<std::uint8_t>{0x00, 0x80, 0xFE, 0xFF}) {
    for (std::uint8_t control : std::initializer_list<std::uint8_t>{0x03, 0x41, 0x22, 0x01}) {
      for (std::uint64_t lead : {0u, 1u, 3u, 7u, 15u}) {
        for (std::uint64_t jump : {1u, 3u, 4u, 15u, 16u, 17u, 255u, 1024u, 5000u, 70001u}) {
          Timers bulk, single;
          for (Timers* t : {&bulk, &single}) {
            t->write(0x02, preset);
            t->write(0x03, static_cast<std::uint8_t>(preset ^ 0x0F));
            t->write(0x04, control);
            for (std::uint64_t i = 0; i < lead; ++i) t->advance();
          }
          bulk.advanceBy(jump);
          for (std::uint64_t i = 0; i < jump; ++i) single.advance();
          for (int n = 0; n < 9000; ++n) {
            ASSERT_EQ(bulk.status(), single.status()) << "preset " << int{preset} << " control " << int{control}
                                                      << " lead " << lead << " jump " << jump << " then " << n;
            if ((single.status() & 0xE0) != 0) {
              bulk.write(0x04, 0x80);
              single.write(0x04, 0x80);
            }
            bulk.advance();
            single.advance();
          }
        }
      }
    }
  }
}

TEST(Opl2Timers, ClassicDetectionSequenceOnTheChip) {
  Chip chip;
  chip.writeRegister(0x04, 0x60);
  chip.writeRegister(0x04, 0x80);
  const std::uint8_t before = chip.readStatus();
  EXPECT_EQ(before, 0x06);  // a YM3812's constant low bits
  EXPECT_EQ(before & 0xE0, 0x00);
  chip.writeRegister(0x02, 0xFF);
  chip.writeRegister(0x04, 0x21);
  render(chip, 4);  // 80 us
  const std::uint8_t after = chip.readStatus();
  EXPECT_EQ(after, 0xC6);
  EXPECT_EQ(after & 0xE0, 0xC0);
  chip.writeRegister(0x04, 0x60);
  chip.writeRegister(0x04, 0x80);
  EXPECT_EQ(chip.readStatus(), 0x06);
}

TEST(Opl2Timers, OverflowPeriods) {
  // Preset FFh overflows on the first tick: timer 1 ticks every 4 samples, timer 2 every 16.
  EXPECT_LE(samplesUntilFlag(0x02, 0xFF, 0x21, 0x40), 4);
  EXPECT_LE(samplesUntilFlag(0x03, 0xFF, 0x42, 0x20), 16);
  // Preset 00h: 256 ticks, i.e. 1024 and 4096 samples from a start on a tick boundary.
  EXPECT_EQ(samplesUntilFlag(0x02, 0x00, 0x21, 0x40), 1024);
  EXPECT_EQ(samplesUntilFlag(0x03, 0x00, 0x42, 0x20), 4096);
  EXPECT_EQ(samplesUntilFlag(0x02, 0xF0, 0x21, 0x40), 64);
}

TEST(Opl2Timers, TimerReloadsAndKeepsRunning) {
  Chip chip;
  chip.writeRegister(0x02, 0xFE);  // two ticks = 8 samples per overflow
  chip.writeRegister(0x04, 0x21);
  int overflows = 0;
  for (int n = 0; n < 80; ++n) {
    render(chip, 1);
    if ((chip.readStatus() & 0x40) != 0) {
      ++overflows;
      chip.writeRegister(0x04, 0x80);
    }
  }
  EXPECT_EQ(overflows, 10);
}

TEST(Opl2Timers, MaskedTimerSetsNoFlagAndStoppedTimerKeepsItsFlag) {
  Chip chip;
  chip.writeRegister(0x02, 0xFF);
  chip.writeRegister(0x04, 0x41);  // running but masked
  render(chip, 64);
  EXPECT_EQ(chip.readStatus(), 0x06);
  chip.writeRegister(0x04, 0x01);  // unmasked
  render(chip, 4);
  EXPECT_EQ(chip.readStatus(), 0xC6);
  chip.writeRegister(0x04, 0x00);  // stopped: the flag stays
  render(chip, 64);
  EXPECT_EQ(chip.readStatus(), 0xC6);
  chip.writeRegister(0x04, 0x40);  // writing the mask clears the flag
  EXPECT_EQ(chip.readStatus(), 0x06);
}

TEST(Opl2Timers, CsmKeysEveryChannelOnAtTimer1Overflow) {
  Chip chip;
  chip.writeRegister(0x63, 0xF0);  // channel 0 carrier: instant attack
  chip.writeRegister(0x08, 0x80);
  chip.writeRegister(0x02, 0xFF);
  chip.writeRegister(0x04, 0x01);
  render(chip, 8);
  // The key pulse restarted the envelope even though KON was never written.
  EXPECT_EQ(chip.envelope(3), 0);
}

}  // namespace
}  // namespace bravik::opl2
