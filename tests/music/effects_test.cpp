// The effects, each on its row tick and on the other ticks of its row.
#include <gtest/gtest.h>

#include "music/player_fixture.h"

namespace bravik::music {
namespace {

using namespace testing;

// Splits a linear pitch into the chip's number and octave block, 344 steps to an octave with
// numbers from 342 up. C4 is 1377, which gives block 4 and number 343; 2713 gives block 7 and
// number 647.
std::vector<RegisterWrite> pitch(int linear) { return pitchWrites(0, linear % 344 + 342, linear / 344); }
// On a row tick other writes can come before the pitch, so the pitch is read from the end. A list
// shorter than two comes back whole, and the comparison then fails instead of reading out of
// range.
std::vector<RegisterWrite> lastTwo(const std::vector<RegisterWrite>& writes) {
  return writes.size() < 2 ? writes : std::vector(writes.end() - 2, writes.end());
}

// At the starting speed of 6 the first row falls on tick 6, index 5 in the list. The parameter is
// read by decimal digits: 47 adds 4 and then 7 semitones to the note, and the cycle begins with
// the plain note on tick 7.
TEST_F(PlayerTest, Arpeggio47OnA3PlaysA3CSharp4E4InTurn) {
  start(channelZero({note(A, 3, 1, 0, 47), skip(63)}));
  const auto all = ticks(12);
  EXPECT_EQ(all[5].size(), 16u) << "the row tick only resets the phase";
  EXPECT_EQ(all[6], pitchWrites(0, 577, 3));
  EXPECT_EQ(all[7], pitchWrites(0, 363, 4));
  EXPECT_EQ(all[8], pitchWrites(0, 432, 4));
  EXPECT_EQ(all[9], pitchWrites(0, 577, 3));
  EXPECT_EQ(all[10], pitchWrites(0, 363, 4));
  EXPECT_TRUE(all[11].empty()) << "the empty next row ends it";
}

TEST_F(PlayerTest, ArpeggioAboveBOfOctave7StaysOnB7) {
  start(channelZero({note(B, 7, 1, 0, 12), skip(63)}));
  const auto all = ticks(9);
  EXPECT_EQ(all[6], pitch(2713));
  EXPECT_EQ(all[7], pitch(2713)) << "B + 1 wraps to octave 8: held at B7";
  EXPECT_EQ(all[8], pitch(2713));
}

// The first row still comes after six ticks; the new speed counts from there, so the rows fall on
// ticks 6, 9 and 12. A parameter this small sets the speed and leaves the timer alone.
TEST_F(PlayerTest, Speed3MakesThisRowAndEveryLaterRowThreeTicks) {
  start(channelZero({note(C, 4, 1, 7, 3), note(D, 4, 1), note(E, 4, 1), skip(61)}));
  const auto all = ticks(12);
  for (int t = 0; t < 12; ++t)
    EXPECT_EQ(all[t].size(), t == 5 || t == 8 || t == 11 ? 16u : 0u) << "tick " << t + 1;
  EXPECT_EQ(work.speed, 3);
  EXPECT_TRUE(chip.divisors.empty());
}

// The divisor is the clock divided by the parameter, rounded down: 1193180 / 100 gives 11931.
// Parameter 0 takes the largest divisor, 0xFFFF, in place of a division by zero. The speed in
// ticks per row stays 6.
TEST_F(PlayerTest, TempoParametersSetTheTimerDivisor) {
  struct Case {
    std::uint8_t parameter;
    std::uint16_t divisor;
  };
  // 33 and 121 tell the player's clock figure 1193180 from the chip's 1193182.
  for (const Case c : {Case{100, 11931}, Case{0, 0xFFFF}, Case{32, 37286}, Case{50, 0x5D37}, Case{127, 9395},
                       Case{33, 36156}, Case{121, 9860}}) {
    start(channelZero({effectOnly(7, c.parameter), skip(63)}));
    chip.runTicks(12);
    EXPECT_EQ(chip.divisors, std::vector<std::uint16_t>{c.divisor}) << int{c.parameter};
    EXPECT_EQ(work.speed, 6) << int{c.parameter};
  }
}

TEST_F(PlayerTest, OnlyArpeggioSlidesPortamentoAndExtended2And3RunOnTheOtherTicks) {
  struct Case {
    std::uint8_t effect;
    std::uint8_t parameter;
    std::size_t writesPerOtherTick;  // 2: a pitch or a volume, 0: nothing
  };
  // Effect 9 with 25 starts from the full volume of 63, so it can't rise, yet it still writes on
  // each tick. The portamento with 5 is still on its way in these ticks, as C4 to E4 is 89 steps.
  const Case cases[] = {
      {0, 47, 2}, {0, 0, 0},  {1, 5, 2},   {2, 5, 2},   {3, 35, 0},  {4, 40, 0},   {5, 0, 0},
      {6, 0, 0},  {7, 3, 0},  {7, 100, 0}, {8, 5, 2},   {9, 1, 0},   {9, 11, 0},   {9, 25, 2},
      {9, 35, 2}, {9, 45, 0}, {9, 55, 0},  {9, 127, 0}, {10, 50, 0}, {15, 127, 0},
  };
  for (const Case& c : cases) {
    // Row 1 carries the effect, after row 0 has started a note for the pitch effects.
    start(channelZero({note(C, 4, 1), note(E, 4, 1, c.effect, c.parameter), skip(62)}));
    const auto all = ticks(12);
    // Speed 3 shortens its own row, so only ticks 13 and 14 lie before the next row; the other
    // cases leave ticks 13 to 17.
    const std::size_t otherTicks = c.effect == 7 && c.parameter == 3 ? 2 : 5;
    for (std::size_t t = 12; t < 12 + otherTicks; ++t) {
      chip.clear();
      chip.runTicks(1);
      EXPECT_EQ(chip.writes.size(), c.writesPerOtherTick)
          << "effect " << int{c.effect} << " " << int{c.parameter} << " tick " << t + 1;
      EXPECT_TRUE(chip.divisors.empty()) << int{c.effect} << " " << int{c.parameter};
    }
    EXPECT_FALSE(all[11].empty()) << "row 1 is played on tick 12";
  }
}

TEST_F(PlayerTest, TonePortamentoLandsOnTheTargetAndStaysThere) {
  struct Case {
    std::uint8_t from;
    std::uint8_t to;
    std::uint8_t speed;
    std::vector<int> pitches;  // ticks 12..18
  };
  // C4 is 1377 and E4 1466. The first step is already made on the row tick, and a step that would
  // pass the target is cut to it: 1457 + 40 gives 1466, 1416 - 50 gives 1377.
  const std::vector<Case> cases{
      {C, E, 40, {1417, 1457, 1466, 1466, 1466, 1466, 1466}},
      {E, C, 50, {1416, 1377, 1377, 1377, 1377, 1377, 1377}},
  };
  for (const Case& c : cases) {
    start(channelZero({note(c.from, 4, 1), note(c.to, 4, 0, 8, c.speed), effectOnly(8, 0), skip(61)}));
    const auto all = ticks(18);
    for (int t = 11; t < 18; ++t) EXPECT_EQ(lastTwo(all[t]), pitch(c.pitches[t - 11])) << "tick " << t + 1;
    // Bit 0x20 of register 0xB0 is the key-on bit; a restart would have to clear it first.
    for (const auto& w : all[11])
      EXPECT_FALSE(w.reg == 0xB0 && (w.value & 0x20) == 0) << "effect 8 never restarts the note";
    // The channel keeps the note it started with; the glide changes only its pitch.
    EXPECT_EQ(work.channels[0].note, c.from);
    EXPECT_EQ(work.channels[0].portamentoSpeed, c.speed) << "parameter 0 keeps the last speed";
  }
}

TEST_F(PlayerTest, AnyEffectsParameterBecomesThePortamentoSpeed) {
  // Row 0's slide parameter 7 is the speed of row 1's portamento with parameter 0.
  start(channelZero({note(C, 4, 1, 1, 7), note(E, 4, 0, 8, 0), skip(62)}));
  const auto all = ticks(13);
  EXPECT_EQ(work.channels[0].portamentoSpeed, 7);
  // C4 + 42 from six slide ticks, then +7 towards E4 on the row tick and +7 on the next.
  EXPECT_EQ(lastTwo(all[11]), pitch(1377 + 42 + 7));
  EXPECT_EQ(all[12], pitch(1377 + 42 + 14));
}

// A sharp 7 is 2677, so the row tick gives 2697 and the next step, 2717, is cut to 2713.
TEST_F(PlayerTest, SlideUpHoldsAt2713AndALaterSlideDownStartsThere) {
  start(channelZero({note(As, 7, 1, 1, 20), effectOnly(2, 10), skip(62)}));
  const auto all = ticks(13);
  EXPECT_EQ(std::vector(all[5].begin(), all[5].begin() + 2), pitch(2697));
  for (int t = 6; t < 11; ++t) EXPECT_EQ(all[t], pitch(2713)) << "tick " << t + 1;
  // The offset itself is held, not just the pitch sent to the chip. Six unheld steps of 20 would
  // make it 120, and the slide down would then stay above 2713 and not be heard at once.
  EXPECT_EQ(work.channels[0].pitchOffset, 2713 - 2677 - 20) << "held, then down twice";
  EXPECT_EQ(lastTwo(all[11]), pitch(2703));
  EXPECT_EQ(all[12], pitch(2693));
}

// C0 is linear pitch 1, so the first step of 5 already reaches the floor and the offset stops at
// -1.
TEST_F(PlayerTest, SlideDownHoldsAtZero) {
  start(channelZero({note(C, 0, 1, 2, 5), skip(63)}));
  const auto all = ticks(11);
  EXPECT_EQ(std::vector(all[5].begin(), all[5].begin() + 2), pitch(0));
  for (int t = 6; t < 11; ++t) EXPECT_EQ(all[t], pitch(0)) << "tick " << t + 1;
  EXPECT_EQ(work.channels[0].pitchOffset, -1);
}

// The tens digit of effect 9's parameter picks the kind of slide and the units digit its amount.
// The later rows name no instrument, so each goes on from the volume the row before it left.
TEST_F(PlayerTest, ExtendedVolumeSlidesEveryTickOrOncePerRow) {
  start(channelZero({note(C, 4, 1, 4, 40), effectOnly(9, 45), effectOnly(9, 25), effectOnly(9, 35),
                     effectOnly(9, 55), skip(59)}));
  const std::vector<int> expected{
      40, 40, 40, 40, 40, 40,  // ticks 6-11: set volume 40
      45, 45, 45, 45, 45, 45,  // 45: up by 5 once
      50, 55, 60, 63, 63, 63,  // 25: up by 5 on every tick, the row tick included
      58, 53, 48, 43, 38, 33,  // 35: down by 5 on every tick
      28, 28, 28, 28, 28, 28,  // 55: down by 5 once
  };
  // Passes the five silent ticks before the first row.
  ticks(5);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    tick();
    EXPECT_EQ(work.channels[0].volume, expected[i]) << "tick " << i + 6;
  }
}

TEST_F(PlayerTest, SetVolumeBeforeTheNoteStartsItAtThatVolume) {
  struct Case {
    std::uint8_t parameter;
    std::uint8_t volume;
    std::uint8_t carrier;  // level 16h plus 63 - volumeCurve[volume]
  };
  for (const Case c : {Case{40, 40, 0x16 + 12}, Case{100, 63, 0x16}}) {
    start(channelZero({note(C, 4, 1, 4, c.parameter), skip(63)}));
    const auto all = ticks(6);
    EXPECT_EQ(work.channels[0].volume, c.volume);
    ASSERT_EQ(all[5].size(), 2u + 16u);
    // The two volume writes come before the 16 that start the note, so index 2 + 10 is the carrier
    // level within the start. Volume 100 is cut to 63, which adds nothing to the level 0x16.
    EXPECT_EQ(all[5][2 + 10], (RegisterWrite{0x43, c.carrier})) << int{c.parameter};
  }
}

// The two level writes are the whole row tick: no key-on register is touched, so the note sounds
// on while its volume goes from 20 back to 63.
TEST_F(PlayerTest, AnInstrumentWithoutANoteResetsTheVolumeWithoutRestarting) {
  start(channelZero({note(C, 4, 1, 4, 20), event(0, 0, 1), skip(62)}));
  const auto all = ticks(12);
  EXPECT_EQ(all[11], (std::vector<RegisterWrite>{{0x43, 0x16}, {0x40, 0x11}}));
  EXPECT_EQ(work.channels[0].volume, 63);
}

// Parameters 1 and 0 set and clear bit 0x80, and 11 sets bit 0x40. The player's own copy of the
// bits outlives the stop, which is why 11 alone in the second song gives 0xC0.
TEST_F(PlayerTest, DepthBitsCarryOverFromOneSongToTheNext) {
  start(channelZero({effectOnly(9, 1), skip(63)}));
  EXPECT_EQ(ticks(6)[5], (std::vector<RegisterWrite>{{0xBD, 0x80}}));
  player.stopPlayer();
  EXPECT_EQ(chip.registers[0xBD], 0) << "the reset clears the chip's copy";
  start(channelZero({effectOnly(9, 11), effectOnly(9, 0), skip(62)}));
  const auto all = ticks(12);
  EXPECT_EQ(all[5], (std::vector<RegisterWrite>{{0xBD, 0xC0}}));
  EXPECT_EQ(all[11], (std::vector<RegisterWrite>{{0xBD, 0x40}}));
  EXPECT_EQ(player.depthBits(), 0x40);
}

TEST_F(PlayerTest, EffectsTheFormatLeavesOpenDoNothing) {
  start(channelZero({note(C, 4, 1), effectOnly(9, 127), effectOnly(12, 50), effectOnly(15, 1), effectOnly(9, 68),
                     effectOnly(3, 35), skip(58)}));
  const auto all = ticks(6 * 6);
  // From tick 12 on, each row tick repeats the two volume writes of a sounding channel, and the
  // ticks between stay silent.
  for (int t = 11; t < 36; ++t)
    EXPECT_EQ(all[t].size(), (t + 1) % 6 == 0 ? 2u : 0u) << "tick " << t + 1 << ": volume only";
  EXPECT_EQ(work.channels[0].volume, 63);
  EXPECT_EQ(player.depthBits(), 0);
}

// Five rows are run, the four effects and an empty one; without a note even the volume writes of a
// row tick are left out.
TEST_F(PlayerTest, PitchEffectsOnAChannelWithoutANoteWriteNothing) {
  start(channelZero({effectOnly(1, 10), effectOnly(0, 47), effectOnly(8, 5), effectOnly(2, 3), skip(60)}));
  for (int t = 0; t < 6 * 5; ++t) ASSERT_TRUE(tick().empty()) << "tick " << t + 1;
}

}  // namespace
}  // namespace bravik::music
