// Envelope times against the chip's rate tables: attack from silence to full level and decay
// from full level to sustain level 15 (496 units) for each rate, release likewise, and the
// same with the rate raised by key scaling.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "opl2/chip.h"
#include "opl2/test_voice.h"

namespace bravik::opl2 {
namespace {

using namespace test_voice;
using opl2::EgState;

// Table of the chip's envelope times at key scale 0, rates 1-15, in samples at 49716 Hz from a
// key-on at the first sample after reset: attack 511 -> 0 and decay 0 -> 496.
constexpr std::array<long, 16> attackSamples = {0,    141315, 70659, 35331, 17667, 8835, 4419, 2211,
                                                1107, 555,    279,   141,   69,    35,   19,   0};
constexpr std::array<long, 16> decaySamples = {0,     2029572, 1014788, 507396, 253700, 126852, 63428, 31716,
                                               15860, 7932,    3968,    1986,   994,    498,    250,   126};

// Samples rendered until `reached` holds (it must stay true once true): big steps on a copy,
// then one sample at a time over the last stretch.
long samplesUntil(Chip& chip, const std::function<bool(const Chip&)>& reached) {
  long n = 0;
  std::array<std::int16_t, 512> chunk{};
  while (n < 3'000'000) {
    Chip ahead = chip;
    ahead.generate(chunk);
    if (reached(ahead)) break;
    chip = ahead;
    n += static_cast<long>(chunk.size());
  }
  while (!reached(chip)) {
    chip.generateOne();
    ++n;
  }
  return n;
}

const auto inDecay = [](const Chip& c) {
  return c.envelopeState(3) == EgState::decay || c.envelopeState(3) == EgState::sustain;
};
const auto inSustain = [](const Chip& c) { return c.envelopeState(3) == EgState::sustain; };
const auto nearSilent = [](const Chip& c) { return c.envelope(3) >= 496; };

// Attack time in samples: the index of the first sample that ends at full level (the state
// turns to decay one sample later).
long attackTime(Voice v) {
  Chip chip;
  v.dr = 0;
  keyOn(chip, v);
  return samplesUntil(chip, inDecay) - 2;
}

// Decay time after an instant attack: from the sample that reached full level to the one in
// which sustain level 15 is reached.
long decayTime(Voice v) {
  Chip chip;
  v.ar = 15;
  v.sl = 15;
  keyOn(chip, v);
  return samplesUntil(chip, inSustain) - 1;
}

// Release from full level, keyed off two samples after an instant attack.
long releaseTime(Voice v) {
  Chip chip;
  v.ar = 15;
  v.dr = 0;
  v.sl = 0;
  keyOn(chip, v);
  render(chip, 2);
  chip.writeRegister(0xB0, static_cast<std::uint8_t>((v.block << 2) | (v.fnum >> 8)));
  return samplesUntil(chip, nearSilent);
}

Voice atRate(int rate) {
  Voice v;
  v.fnum = 343;
  v.block = 1;  // key code 2: no rate offset without KSR
  v.ar = v.dr = v.rr = rate;
  return v;
}

TEST(Opl2Envelope, AttackTimesMatchTheRateTable) {
  for (int rate = 2; rate <= 15; ++rate)
    EXPECT_EQ(attackTime(atRate(rate)), attackSamples[static_cast<std::size_t>(rate)]) << "AR " << rate;
}

TEST(Opl2Envelope, DecayTimesMatchTheRateTable) {
  for (int rate = 6; rate <= 15; ++rate)
    EXPECT_EQ(decayTime(atRate(rate)), decaySamples[static_cast<std::size_t>(rate)]) << "DR " << rate;
}

TEST(Opl2Envelope, ReleaseTimesMatchTheDecayTable) {
  for (int rate = 7; rate <= 15; ++rate) {
    const double expected = static_cast<double>(decaySamples[static_cast<std::size_t>(rate)]);
    EXPECT_NEAR(static_cast<double>(releaseTime(atRate(rate))), expected, 0.02 * expected) << "RR " << rate;
  }
}

TEST(Opl2Envelope, ZeroRateNeverMoves) {
  Chip chip;
  Voice v = atRate(0);
  keyOn(chip, v);
  render(chip, 5000);
  EXPECT_EQ(chip.envelope(3), 511);  // AR 0: the note never rises
  EXPECT_EQ(chip.envelopeState(3), EgState::attack);
}

// Decay time for effective rate 4 * R + K from the table: rate_hi = R + K / 4 picks the row,
// and each quarter step of rate_lo adds a quarter to the speed (from 4 to 7 units per period)
// up to rate 60, where every rate falls at the same 4 units a sample pair.
double expectedDecay(int rate, int k) {
  const int effective = std::min(63, 4 * rate + k);
  const int hi = effective >> 2;
  const int lo = effective & 3;
  const double row = static_cast<double>(decaySamples[static_cast<std::size_t>(hi)]);
  return hi == 15 ? row : row * 4.0 / (4.0 + lo);
}

struct KeyScaleCase {
  int fnum, block;
  bool ksr, nts;
  int k;  // the rate offset those give
};

// Key code = 2 * block + (NTS ? F bit 8 : F bit 9); offset = code with KSR, code / 4 without.
constexpr KeyScaleCase keyScaleCases[] = {
    {343, 2, true, false, 4},  {343, 6, true, false, 12}, {343, 4, true, true, 9},
    {577, 4, true, false, 9},  {577, 4, false, false, 2}, {647, 7, false, false, 3},
    {647, 7, true, false, 15}, {343, 7, false, true, 3},  {343, 3, false, false, 1}};

Voice keyScaled(const KeyScaleCase& c, int rate) {
  Voice v;
  v.fnum = c.fnum;
  v.block = c.block;
  v.ksr = c.ksr;
  v.ar = v.dr = v.rr = rate;
  return v;
}

TEST(Opl2Envelope, KeyScaleRateRaisesDecayAndReleaseRates) {
  for (const KeyScaleCase& c : keyScaleCases) {
    for (int rate : {8, 11, 13}) {
      Voice v = keyScaled(c, rate);
      const double expected = expectedDecay(rate, c.k);
      Chip chip;
      chip.writeRegister(0x08, c.nts ? 0x40 : 0x00);
      v.ar = 15;
      v.sl = 15;
      keyOn(chip, v);
      const double decay = static_cast<double>(samplesUntil(chip, inSustain) - 1);
      EXPECT_NEAR(decay, expected, 0.02 * expected)
          << "F " << c.fnum << " block " << c.block << " KSR " << c.ksr << " NTS " << c.nts << " rate " << rate;
      if (!c.nts) {
        EXPECT_NEAR(static_cast<double>(releaseTime(v)), expected, 0.02 * expected)
            << "release, F " << c.fnum << " block " << c.block << " KSR " << c.ksr << " rate " << rate;
      }
    }
  }
}

TEST(Opl2Envelope, KeyScaleRateRaisesAttackRates) {
  // Offsets that are whole multiples of 4 move the attack exactly one table row per 4.
  for (const KeyScaleCase& c : keyScaleCases) {
    if (c.k % 4 != 0 || c.nts) continue;
    for (int rate : {4, 8, 10}) {
      const int row = std::min(15, rate + c.k / 4);
      const double expected = static_cast<double>(attackSamples[static_cast<std::size_t>(row)]);
      EXPECT_NEAR(static_cast<double>(attackTime(keyScaled(c, rate))), expected, 0.02 * expected + 0.5)
          << "block " << c.block << " rate " << rate;
    }
  }
}

TEST(Opl2Envelope, SustainHoldsOnlyWithTheEnvelopeTypeBit) {
  for (bool egt : {true, false}) {
    Chip chip;
    Voice v = atRate(12);
    v.ar = 15;
    v.sl = 4;  // 12 dB: env 64
    v.egt = egt;
    keyOn(chip, v);
    render(chip, 2000);
    if (egt) {
      EXPECT_EQ(chip.envelope(3), 64);
      EXPECT_EQ(chip.envelopeState(3), EgState::sustain);
    } else {
      EXPECT_EQ(chip.envelope(3), 511) << "percussive: keeps falling at the release rate";
    }
  }
}

TEST(Opl2Envelope, SustainLevelFifteenMeansNinetyThreeDecibels) {
  Chip chip;
  Voice v = atRate(14);
  v.ar = 15;
  v.sl = 15;
  v.rr = 0;
  keyOn(chip, v);
  render(chip, 1000);
  EXPECT_EQ(chip.envelopeState(3), EgState::sustain);
  EXPECT_EQ(chip.envelope(3) >> 4, 31);
}

TEST(Opl2Envelope, AttackTakesAFixedNumberOfSteps) {
  // From 511 to 0 in 35 steps of env/8 at the slow rates: rate 12 steps every 1024 samples.
  Chip chip;
  keyOn(chip, atRate(3));
  int steps = 0;
  int last = 511;
  std::array<std::int16_t, 1024> chunk{};
  for (int i = 0; i < 40 && chip.envelope(3) != 0; ++i) {
    chip.generate(chunk);
    if (chip.envelope(3) != last) ++steps;
    last = chip.envelope(3);
  }
  EXPECT_EQ(last, 0);
  EXPECT_EQ(steps, 35);
}

}  // namespace
}  // namespace bravik::opl2
