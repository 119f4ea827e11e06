#include "card/sound_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace bravik::card {
namespace {

// Remembers where each tick fell and can do work inside it.
struct RecordingHandler : TickHandler {
  explicit RecordingHandler(SoundClock& c) : clock(c) {}
  void tick() override {
    samples.push_back(clock.samplePosition());
    units.push_back(clock.timeUnits());
    if (work) work();
  }
  SoundClock& clock;
  std::vector<std::uint64_t> samples;
  std::vector<std::uint64_t> units;
  std::function<void()> work;
};

void renderSamples(SoundClock& clock, std::size_t n) {
  std::vector<std::int16_t> out(n);
  clock.render(out);
}

TEST(SoundClock, TicksFallOnTheirExactSampleWithoutDrift) {
  struct Case {
    std::uint16_t divisor;
    std::uint64_t period;  // timer counts per tick
  };
  for (const Case c : {Case{23863, 23863}, Case{11931, 11931}, Case{0, 65536}, Case{1193, 1193}}) {
    SoundClock clock;
    RecordingHandler handler(clock);
    clock.setHandler(&handler);
    clock.setDivisor(c.divisor);
    // Odd render sizes: ticks must not depend on how the output is cut up.
    for (int i = 0; i < 100; ++i) renderSamples(clock, 997 + i % 13);
    ASSERT_GT(handler.samples.size(), 30u) << c.divisor;
    for (std::size_t k = 0; k < handler.samples.size(); ++k) {
      // Tick k+1 is due (k+1) periods after the divisor was set, at time 0.
      const std::uint64_t due = (k + 1) * c.period * SoundClock::sampleRate;
      EXPECT_EQ(handler.units[k], due);
      const std::uint64_t firstSampleAtOrAfter =
          (due + SoundClock::unitsPerSample - 1) / SoundClock::unitsPerSample;
      EXPECT_EQ(handler.samples[k], firstSampleAtOrAfter) << "tick " << k;
    }
  }
}

TEST(SoundClock, FiftyHertzGivesSixTicksIn5966Samples) {
  // 23863 / 24 samples a tick: six ticks = 5965.75 samples, one 120 ms row at speed 6.
  SoundClock clock;
  RecordingHandler handler(clock);
  clock.setHandler(&handler);
  clock.setDivisor(23863);
  renderSamples(clock, 6000);
  ASSERT_GE(handler.samples.size(), 6u);
  EXPECT_EQ(handler.samples[5], 5966u);
}

TEST(SoundClock, ADivisorSetInsideATickCountsFromThatTick) {
  SoundClock clock;
  RecordingHandler handler(clock);
  clock.setHandler(&handler);
  clock.setDivisor(23863);
  handler.work = [&] {
    if (handler.samples.size() == 2) clock.setDivisor(11931);
  };
  renderSamples(clock, 5000);
  ASSERT_GE(handler.units.size(), 4u);
  EXPECT_EQ(handler.units[1] - handler.units[0], 23863u * SoundClock::sampleRate);
  EXPECT_EQ(handler.units[2] - handler.units[1], 11931u * SoundClock::sampleRate);
  EXPECT_EQ(handler.units[3] - handler.units[2], 11931u * SoundClock::sampleRate);
}

TEST(SoundClock, NoHandlerNoTicks) {
  SoundClock clock;
  clock.setDivisor(1193);
  renderSamples(clock, 10000);
  EXPECT_EQ(clock.ticks(), 0u);
  RecordingHandler handler(clock);
  EXPECT_EQ(clock.setHandler(&handler), nullptr);
  renderSamples(clock, 100);
  EXPECT_EQ(clock.ticks(), handler.samples.size());
  EXPECT_EQ(clock.setHandler(nullptr), &handler);
}

TEST(SoundClock, WritesReachTheChipInOrderOneSampleApart) {
  SoundClock clock;
  clock.write(0xA0, 1);
  clock.write(0xA1, 2);
  clock.write(0xA0, 3);
  EXPECT_EQ(clock.pendingWrites(), 3u);
  EXPECT_EQ(clock.chip().registerValue(0xA0), 0);
  renderSamples(clock, 1);
  EXPECT_EQ(clock.chip().registerValue(0xA0), 1);
  EXPECT_EQ(clock.chip().registerValue(0xA1), 0);
  renderSamples(clock, 1);
  EXPECT_EQ(clock.chip().registerValue(0xA1), 2);
  EXPECT_EQ(clock.chip().registerValue(0xA0), 1);
  renderSamples(clock, 1);
  EXPECT_EQ(clock.chip().registerValue(0xA0), 3);
  EXPECT_EQ(clock.pendingWrites(), 0u);
}

TEST(SoundClock, KeyOffThenKeyOnInOneTickRestartsTheEnvelope) {
  // Channel 0, carrier slot 3: fast attack, slow decay to a sustain level, so a held note sits
  // in sustain; an envelope restart shows as the attack state again.
  SoundClock clock;
  const std::pair<std::uint8_t, std::uint8_t> setup[] = {{0x23, 0x21}, {0x43, 0x00}, {0x63, 0xA8},
                                                         {0x83, 0x35}, {0xA0, 0x44}, {0xB0, 0x31}};
  for (auto [r, v] : setup) clock.write(r, v);
  renderSamples(clock, 30000);
  ASSERT_EQ(clock.chip().envelopeState(3), opl2::EgState::sustain);

  RecordingHandler handler(clock);
  handler.work = [&] {
    if (handler.samples.size() == 1) {
      clock.write(0xB0, 0x11);  // key off
      clock.write(0xB0, 0x31);  // key on again at once
    }
  };
  clock.setHandler(&handler);
  clock.setDivisor(1193);
  renderSamples(clock, 60);
  EXPECT_EQ(clock.chip().envelopeState(3), opl2::EgState::attack);
}

}  // namespace
}  // namespace bravik::card
