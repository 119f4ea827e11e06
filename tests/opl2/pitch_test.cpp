// Pitch: a plain sine's frequency against the F-number formula
// f = F * 2^block * multiple * 49716 / 2^20.
#include <gtest/gtest.h>

#include <cmath>

#include "opl2/chip.h"
#include "opl2/tables.h"
#include "opl2/test_voice.h"

namespace bravik::opl2 {
namespace {

using namespace test_voice;

struct PitchCase {
  int fnum, block, mult;
  double multiple;
};

double formula(const PitchCase& c) {
  return c.fnum * std::ldexp(1.0, c.block) * c.multiple * Chip::sampleRate / std::ldexp(1.0, 20);
}

double rendered(const PitchCase& c, std::size_t samples) {
  Chip chip;
  Voice v;
  v.fnum = c.fnum;
  v.block = c.block;
  v.mult = c.mult;
  keyOn(chip, v);
  const auto out = render(chip, samples);
  return measuredFrequency(std::span(out).subspan(8));
}

TEST(Opl2Pitch, SineFrequencyFollowsTheFNumberFormula) {
  const PitchCase cases[] = {{343, 4, 1, 1},  {577, 4, 1, 1},    {647, 7, 1, 1}, {343, 1, 1, 1},
                             {485, 2, 2, 2},  {432, 3, 0, 0.5},  {514, 5, 3, 3}, {611, 6, 1, 1},
                             {408, 3, 7, 7},  {1023, 2, 15, 15}, {580, 0, 1, 1}, {363, 5, 10, 10},
                             {544, 4, 12, 12}};
  for (const PitchCase& c : cases) {
    const double expected = formula(c);
    EXPECT_NEAR(cents(rendered(c, 12000), expected), 0.0, 1.0)
        << "F " << c.fnum << " block " << c.block << " MULT " << c.mult << ": " << expected << " Hz";
  }
}

TEST(Opl2Pitch, PhaseIncrementsOfTheFormula) {
  // ((F << block) >> 1) * 2 * multiple >> 1, both shifts truncating.
  static_assert(opl2::phaseIncrement(343, 4, 2) == 2744);
  static_assert(opl2::phaseIncrement(343, 4, 1) == 1372);
  static_assert(opl2::phaseIncrement(647, 7, 2) == 41408);     // 3926.5 Hz
  static_assert(opl2::phaseIncrement(1023, 7, 30) == 982080);  // beyond a period a sample
  static_assert(opl2::phaseIncrement(1, 0, 2) == 0);
  EXPECT_NEAR(41408.0 * Chip::sampleRate / 524288.0, 3926.5, 0.05);
}

TEST(Opl2Pitch, MultiplierTableRepeatsAtTheTop) {
  // MULT 11 plays as 10, 13 as 12, 14 and 15 as 15.
  const struct {
    int mult;
    double multiple;
  } table[] = {{11, 10}, {13, 12}, {14, 15}, {15, 15}};
  for (const auto& m : table) {
    const PitchCase c{343, 2, m.mult, m.multiple};
    EXPECT_NEAR(cents(rendered(c, 12000), formula(c)), 0.0, 1.0) << "MULT " << m.mult;
  }
}

TEST(Opl2Pitch, BlockZeroLosesTheLowestFNumberBit) {
  // Kept on purpose: the chip halves F << 0 before multiplying, so an odd F-number at block 0
  // sounds the even one below it (F 343 -> 342, 5 cents flat of the formula).
  const PitchCase odd{343, 0, 1, 1};
  const PitchCase even{342, 0, 1, 1};
  const double f = rendered(odd, 40000);
  EXPECT_NEAR(cents(f, formula(even)), 0.0, 1.0);
  EXPECT_LT(cents(f, formula(odd)), -4.0);
}

}  // namespace
}  // namespace bravik::opl2
