// The four waveforms, the waveform-select enable bit, feedback, the two connections and the
// rhythm voices, from rendered output.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "opl2/chip.h"
#include "opl2/test_voice.h"

namespace bravik::opl2 {
namespace {

using namespace test_voice;

// F 512, block 1, MULT 1: the phase advances by exactly one of its 1024 steps per sample, so
// samples 1024..2047 are one period, phase 0..1023.
std::vector<std::int16_t> onePeriod(int ws, bool enable = true) {
  Chip chip;
  Voice v;
  v.fnum = 512;
  v.block = 1;
  v.ws = ws;
  keyOn(chip, v);
  if (!enable) chip.writeRegister(0x01, 0x00);
  auto out = render(chip, 2048);
  return {out.begin() + 1024, out.end()};
}

TEST(Opl2Waveform, SineFollowsTheSineFunction) {
  const auto s = onePeriod(0);
  for (int p = 0; p < 512; ++p) {
    const double ideal = 4084.0 * std::sin((p + 0.5) * std::numbers::pi / 512.0);
    EXPECT_NEAR(s[static_cast<std::size_t>(p)], ideal, 1.5 + 0.002 * ideal) << "phase " << p;
    // Negative half: the one's complement of the positive half.
    EXPECT_EQ(s[static_cast<std::size_t>(p + 512)], -s[static_cast<std::size_t>(p)] - 1) << "phase " << p;
  }
  EXPECT_EQ(s[255], 4084);
  EXPECT_EQ(s[768], -4085);
  EXPECT_EQ(s[0], 12);  // the ROM never reaches sin(0)
}

TEST(Opl2Waveform, OtherWaveformsAreCutAndFoldedSines) {
  const auto sine = onePeriod(0);
  const auto half = onePeriod(1);
  const auto absolute = onePeriod(2);
  const auto pulse = onePeriod(3);
  for (std::size_t p = 0; p < 1024; ++p) {
    const std::size_t quarter = p / 256;
    const std::int16_t firstHalf = sine[p % 512];
    EXPECT_EQ(half[p], quarter < 2 ? sine[p] : 0) << "half-sine, phase " << p;
    EXPECT_EQ(absolute[p], firstHalf) << "absolute sine, phase " << p;
    // Rising quarter-sines in quarters 0 and 2, silence in 1 and 3.
    EXPECT_EQ(pulse[p], quarter % 2 == 0 ? sine[p % 256] : 0) << "pulse sine, phase " << p;
  }
}

TEST(Opl2Waveform, WaveformSelectNeedsTheEnableBit) {
  // Without WSE every operator is a sine, the silenced modulator's half-sine included (its
  // negative zero then nudges the carrier), whatever E0h-F5h say.
  const auto sine = onePeriod(0, false);
  EXPECT_NE(sine, onePeriod(0, true));
  for (int ws = 1; ws < 4; ++ws) EXPECT_EQ(onePeriod(ws, false), sine) << "WS " << ws << " with WSE 0";
}

// Channel 0 with both operators at full level, sine, F 512 block 1 (one phase step a sample,
// a 1024-sample period); `silent` holds one of them at full attenuation with the half-sine,
// whose output is then exactly 0.
enum class Silent { none, modulator, carrier };
std::vector<std::int16_t> twoOperators(int connection, int feedback, Silent silent, int carrierMult = 1) {
  Chip chip;
  chip.writeRegister(0x01, 0x20);
  chip.writeRegister(0x20, 0x21);
  chip.writeRegister(0x23, static_cast<std::uint8_t>(0x20 | carrierMult));
  chip.writeRegister(0x40, 0x00);
  chip.writeRegister(0x43, 0x00);
  chip.writeRegister(0x60, silent == Silent::modulator ? 0x00 : 0xF0);
  chip.writeRegister(0x63, silent == Silent::carrier ? 0x00 : 0xF0);
  chip.writeRegister(0xE0, silent == Silent::modulator ? 0x01 : 0x00);
  chip.writeRegister(0xE3, silent == Silent::carrier ? 0x01 : 0x00);
  chip.writeRegister(0xC0, static_cast<std::uint8_t>((feedback << 1) | connection));
  chip.writeRegister(0xA0, 0x00);
  chip.writeRegister(0xB0, 0x26);
  return render(chip, 4096);
}

TEST(Opl2Connection, AdditiveHearsBothOperators) {
  const auto both = twoOperators(1, 3, Silent::none, 3);
  const auto modulator = twoOperators(1, 3, Silent::carrier, 3);
  const auto carrier = twoOperators(1, 3, Silent::modulator, 3);
  for (std::size_t n = 0; n < both.size(); ++n) ASSERT_EQ(both[n], modulator[n] + carrier[n]) << n;
  EXPECT_GT(peak(modulator), 4000);
  EXPECT_GT(peak(carrier), 4000);
}

TEST(Opl2Connection, FmHearsOnlyTheCarrierModulatedByThePreviousModulatorSample) {
  // The modulator alone, as the additive connection lets it be heard, is m[n - 1].
  const auto heard = twoOperators(1, 0, Silent::carrier);
  // With the carrier silenced, FM gives nothing but the carrier's sign.
  for (std::int16_t v : twoOperators(0, 0, Silent::carrier)) ASSERT_TRUE(v == 0 || v == -1);
  // FM: the carrier's phase (n steps at sample n) moves by the modulator's output, one unit
  // per 1/1024 of a period.
  const auto fm = twoOperators(0, 0, Silent::none);
  for (std::size_t n = 1100; n < 2200; ++n) {
    const std::int32_t previous = heard[n];
    const auto p = static_cast<std::uint32_t>(static_cast<std::int32_t>(n) + previous) & 1023;
    const double ideal = 4084.0 * std::sin((p + 0.5) * std::numbers::pi / 512.0);
    const double expected = p < 512 ? ideal : ideal - 1.0;  // one's complement below zero
    EXPECT_NEAR(fm[n], expected, 1.5 + 0.002 * std::abs(ideal)) << "sample " << n;
  }
}

// Harmonic distortion of one steady period (samples 2048-3071) of the modulator heard alone.
double distortion(int feedback) {
  const auto out = twoOperators(1, feedback, Silent::carrier);
  double fundamental = 0, rest = 0;
  for (int h = 1; h <= 10; ++h) {
    double re = 0, im = 0;
    for (int i = 0; i < 1024; ++i) {
      const double a = 2.0 * std::numbers::pi * h * i / 1024.0;
      re += out[static_cast<std::size_t>(2048 + i)] * std::cos(a);
      im += out[static_cast<std::size_t>(2048 + i)] * std::sin(a);
    }
    (h == 1 ? fundamental : rest) += re * re + im * im;
  }
  return std::sqrt(rest / fundamental);
}

TEST(Opl2Connection, FeedbackAddsHarmonicsStepByStep) {
  EXPECT_LT(distortion(0), 0.005);  // a clean sine
  double previous = distortion(0);
  for (int fb = 1; fb <= 5; ++fb) {
    const double d = distortion(fb);
    EXPECT_GT(d, previous * 1.2) << "FB " << fb << ": " << d << " after " << previous;
    previous = d;
  }
  EXPECT_GT(previous, 0.6);  // FB 5 (pi of deviation): nearly a sawtooth
}

TEST(Opl2Rhythm, BassDrumIsChannelSixDoubled) {
  // The same voice on channel 6, once melodic (KON) and once as the bass drum (BDh bit 4).
  const auto play = [](bool rhythm) {
    Chip chip;
    chip.writeRegister(0x30, 0x01);
    chip.writeRegister(0x33, 0x01);
    chip.writeRegister(0x50, 0x10);
    chip.writeRegister(0x53, 0x00);
    chip.writeRegister(0x70, 0xF4);
    chip.writeRegister(0x73, 0xF4);
    chip.writeRegister(0xC6, 0x06);
    chip.writeRegister(0xA6, 0x57);
    chip.writeRegister(0xB6, rhythm ? 0x11 : 0x31);
    if (rhythm) chip.writeRegister(0xBD, 0x30);
    return render(chip, 3000);
  };
  const auto melodic = play(false);
  const auto drum = play(true);
  for (std::size_t n = 0; n < melodic.size(); ++n) ASSERT_EQ(drum[n], 2 * melodic[n]) << n;
  EXPECT_GT(peak(drum), 2000);
}

TEST(Opl2Rhythm, EachPercussionBitSoundsItsOwnOperator) {
  // Slots of channels 7 and 8 at full level with instant attack; one BDh key bit at a time.
  const struct {
    std::uint8_t bit;
    int slot;
  } voices[] = {{0x01, 13}, {0x08, 16}, {0x04, 14}, {0x02, 17}};  // HH, SD, TOM, CY
  for (const auto& v : voices) {
    Chip chip;
    for (int off : {0x11, 0x12, 0x14, 0x15}) {
      chip.writeRegister(static_cast<std::uint8_t>(0x20 + off), 0x01);
      chip.writeRegister(static_cast<std::uint8_t>(0x40 + off), 0x00);
      chip.writeRegister(static_cast<std::uint8_t>(0x60 + off), 0xF0);
    }
    chip.writeRegister(0xA7, 0x57);
    chip.writeRegister(0xB7, 0x12);
    chip.writeRegister(0xA8, 0x57);
    chip.writeRegister(0xB8, 0x12);
    chip.writeRegister(0xBD, static_cast<std::uint8_t>(0x20 | v.bit));
    const auto out = render(chip, 2000);
    EXPECT_GT(peak(out), 2000) << "bit " << int{v.bit};
    for (int slot = 12; slot < 18; ++slot)
      EXPECT_EQ(chip.envelope(slot) == 0, slot == v.slot) << "bit " << int{v.bit} << " slot " << slot;
  }
}

}  // namespace
}  // namespace bravik::opl2
