// Output level: total level in 0.75 dB steps, key-scale level by F-number, block and the two
// KSL bits, and the ROM values the levels pass through.
#include <gtest/gtest.h>

#include <cmath>

#include "opl2/chip.h"
#include "opl2/tables.h"
#include "opl2/test_voice.h"

namespace bravik::opl2 {
namespace {

using namespace test_voice;

// The held peak of a sine voice: its phase passes the ROM's flat top (phases 248-263) every
// period, so the largest sample is the exact magnitude for the attenuation in force.
int heldPeak(const Voice& v) {
  Chip chip;
  keyOn(chip, v);
  render(chip, 4);
  const auto out = render(chip, 800);
  return peak(out);
}

Voice loudVoice(int fnum, int block) {
  Voice v;
  v.fnum = fnum;
  v.block = block;
  return v;
}

TEST(Opl2Level, RomsHoldTheDieValues) {
  const opl2::Tables& t = opl2::tables();
  EXPECT_EQ(t.logSin[0], 2137);
  EXPECT_EQ(t.logSin[1], 1731);
  EXPECT_EQ(t.logSin[2], 1543);
  EXPECT_EQ(t.logSin[64], 352);
  EXPECT_EQ(t.logSin[127], 129);
  EXPECT_EQ(t.logSin[128], 127);
  EXPECT_EQ(t.logSin[192], 29);
  for (int i = 248; i < 256; ++i) EXPECT_EQ(t.logSin[static_cast<std::size_t>(i)], 0);
  EXPECT_EQ(t.expRom[0], 0);
  EXPECT_EQ(t.expRom[1], 3);
  EXPECT_EQ(t.expRom[64], 194);
  EXPECT_EQ(t.expRom[128], 424);
  EXPECT_EQ(t.expRom[192], 698);
  EXPECT_EQ(t.expRom[254], 1013);
  EXPECT_EQ(t.expRom[255], 1018);
  // The chip's output table through the exponent ROM: positive, and one's complement negative.
  const auto magnitude = [&t](int level) { return t.output[static_cast<std::size_t>(level)]; };
  EXPECT_EQ(t.output[opl2::waveNegative], -4085);
  EXPECT_EQ(t.output[opl2::waveNegative + 3072], -1);
  EXPECT_EQ(magnitude(0), 4084);
  EXPECT_EQ(magnitude(256), 2042);
  EXPECT_EQ(magnitude(512), 1021);
  EXPECT_EQ(magnitude(768), 510);
  EXPECT_EQ(magnitude(1024), 255);
  EXPECT_EQ(magnitude(2016), 17);
  EXPECT_EQ(magnitude(2048), 15);
  EXPECT_EQ(magnitude(2137), 12);
  EXPECT_EQ(magnitude(3071), 1);
  EXPECT_EQ(magnitude(3072), 0);
}

// The magnitude an attenuation of `units` should give: one unit is 1/32 of an octave of level
// (0.188 dB; the data sheet rounds to 0.1875), applied to the full 4084 and cut to a whole
// number by the chip's final shift (so up to one unit low; the ROM rounding adds up to one either way).
void expectLevel(int measured, int units, const char* what, int setting) {
  const double ideal = 4084.0 * std::exp2(-units / 32.0);
  EXPECT_LE(measured, ideal * 1.001 + 1.0) << what << " " << setting;
  EXPECT_GE(measured, ideal * 0.998 - 1.0) << what << " " << setting;
}

TEST(Opl2Level, TotalLevelAttenuatesInThreeQuarterDecibelSteps) {
  EXPECT_EQ(heldPeak(loudVoice(343, 4)), 4084);
  for (int tl : {1, 2, 3, 4, 8, 13, 16, 24, 32, 40, 48}) {
    Voice v = loudVoice(343, 4);
    v.tl = tl;
    const int measured = heldPeak(v);
    expectLevel(measured, 4 * tl, "TL", tl);
    EXPECT_NEAR(decibels(measured, 4084), -0.75 * tl, 0.25) << "TL " << tl << " against the nominal 0.75 dB";
  }
  Voice quietest = loudVoice(343, 4);
  quietest.tl = 63;  // 47.25 dB: the peak is 17
  EXPECT_EQ(heldPeak(quietest), 17);
}

TEST(Opl2Level, KeyScaleLevelFollowsFNumberAndBlock) {
  // Attenuation in 0.1875 dB units for the KSL field 0-3 as written (00 none, 01 3 dB/octave,
  // 10 1.5 dB/octave, 11 6 dB/octave).
  const struct {
    int fnum, block;
    int units[4];
  } cases[] = {{343, 4, {0, 38, 19, 76}},
               {577, 4, {0, 52, 26, 104}},
               {1023, 7, {0, 112, 56, 224}},
               {1023, 6, {0, 96, 48, 192}},
               {512, 0, {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    for (int field = 0; field < 4; ++field) {
      Voice v = loudVoice(c.fnum, c.block);
      v.ksl = field;
      const int units = c.units[field];
      const int measured = heldPeak(v);
      if (units % 4 == 0) {
        // Exactly the level of the equivalent total level.
        Voice same = loudVoice(c.fnum, c.block);
        same.tl = units / 4;
        EXPECT_EQ(measured, heldPeak(same)) << "F " << c.fnum << " block " << c.block << " KSL " << field;
      }
      if (c.fnum != 1023) expectLevel(measured, units, "KSL", field);
    }
  }
}

TEST(Opl2Level, KeyScaleLevelIsPerOctave) {
  // One block down takes 6, 3 or 1.5 dB (8, 4 or 2 total-level steps) off the key-scale
  // attenuation while it is above 0. The lower block doubles the multiplier so both play the
  // same phases.
  const int stepsPerOctave[4] = {0, 4, 2, 8};
  for (int field = 1; field < 4; ++field) {
    Voice high = loudVoice(577, 7);
    Voice low = loudVoice(577, 6);
    low.mult = 2;
    high.ksl = low.ksl = field;
    low.tl = stepsPerOctave[field];
    EXPECT_EQ(heldPeak(low), heldPeak(high)) << "KSL " << field;
  }
}

TEST(Opl2Level, TotalLevelAndKeyScaleAddUpAndSaturate) {
  Voice v = loudVoice(1023, 7);
  v.ksl = 3;  // 42 dB
  v.tl = 40;  // + 30 dB: beyond 72 dB nothing is left but the sign
  EXPECT_EQ(heldPeak(v), 0);
}

}  // namespace
}  // namespace bravik::opl2
