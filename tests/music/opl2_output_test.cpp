/*
 * Checks which registers Opl2Output writes, with which values and in which order, by reading them
 * back from a RecordingChip. Reset, depth bits and pitch need only the output object; NoteTest
 * adds a module and a WorkArea and sets the channel fields by hand, with no player running. The
 * two halves of a note meet in the WorkArea: playNote leaves the operator levels there, and
 * applyVolume combines them with the channel volume and the instrument's key-scale bits.
 */
#include "music/opl2_output.h"

#include <gtest/gtest.h>

#include "music/module_builder.h"
#include "music/player_fixture.h"
#include "music/recording_chip.h"

namespace bravik::music {
namespace {

using namespace testing;

TEST(ResetSynth, PresentChipGetsEveryRegisterItsRestValue) {
  RecordingChip chip;
  Opl2Output out(chip);
  out.resetSynth();
  ASSERT_EQ(chip.writes.size(), 1u + 255u + 1u);
  EXPECT_EQ(chip.writes.front(), (RegisterWrite{0x02, 0x01})) << "the presence test";
  // The presence test is write 0, so the write for register r has index r. Registers 40h to 5Fh
  // hold the levels, where 3Fh is the quietest.
  for (int r = 1; r <= 0xFF; ++r) {
    const RegisterWrite w = chip.writes[r];
    EXPECT_EQ(w.reg, r);
    EXPECT_EQ(w.value, r >= 0x40 && r <= 0x5F ? 0x3F : 0x00) << "register " << r;
  }
  // This has to follow the sweep, which itself writes 00h to register 01h.
  EXPECT_EQ(chip.writes.back(), (RegisterWrite{0x01, 0x20}));
  EXPECT_TRUE(out.synthPresent());
}

TEST(ResetSynth, PresenceFollowsBit6OfTheStatus) {
  struct Case {
    std::uint8_t status;
    bool present;
  };
  for (const Case c :
       {Case{0x00, true}, Case{0x06, true}, Case{0x80, true}, Case{0x40, false}, Case{0xFF, false}}) {
    RecordingChip chip;
    chip.statusValue = c.status;
    Opl2Output out(chip);
    out.resetSynth();
    EXPECT_EQ(out.synthPresent(), c.present) << int{c.status};
    // Without a chip the reset ends after the single write of the presence test.
    EXPECT_EQ(chip.writes.size(), c.present ? 257u : 1u) << int{c.status};
  }
}

TEST(ResetSynth, AChipOnceFoundStaysFoundAndDepthBitsSurvive) {
  RecordingChip chip;
  Opl2Output out(chip);
  out.resetSynth();
  out.setDepthBits(tremoloDepth, true);
  chip.statusValue = 0xFF;
  out.resetSynth();
  EXPECT_TRUE(out.synthPresent());
  EXPECT_EQ(out.depthBits(), tremoloDepth);
  chip.clear();
  out.setDepthBits(vibratoDepth, true);
  out.setDepthBits(tremoloDepth, false);
  // Each call writes the combined bits, not just the changed one: 80h + 40h = C0h, then 40h once
  // tremolo is taken away.
  EXPECT_EQ(chip.writes, (std::vector<RegisterWrite>{{0xBD, 0xC0}, {0xBD, 0x40}}));
}

TEST(LinearPitch, SpansOneToTheTopOfBlockSeven) {
  EXPECT_EQ(linearPitch(1, 0), 1);
  EXPECT_EQ(linearPitch(12, 7), 2713);
  // An octave spans 344 steps and the scale counts from F-number 342, so this is 235 + 1032 =
  // 1267.
  EXPECT_EQ(linearPitch(A, 3), 577 - 342 + 3 * 344);
}

TEST(SetPitch, ClampsToTheScaleAndKeepsTheKeyOn) {
  struct Case {
    int pitch;
    int fNumber;
    int block;
  };
  // Pitch splits into block and remainder by 344: 1267 = 3 * 344 + 235 gives block 3 and F-number
  // 342 + 235 = 577. Values below 0 or above 2713 are held at those ends.
  for (const Case c :
       {Case{-5, 342, 0}, Case{0, 342, 0}, Case{1267, 577, 3}, Case{2713, 647, 7}, Case{3000, 647, 7}}) {
    RecordingChip chip;
    Opl2Output out(chip);
    out.setPitch(2, c.pitch);
    EXPECT_EQ(chip.writes, pitchWrites(2, c.fNumber, c.block)) << c.pitch;
  }
}

class NoteTest : public ::testing::Test {
 protected:
  RecordingChip chip;
  Opl2Output out{chip};
  WorkArea work;
  std::vector<std::uint8_t> bytes;
  ModuleView module;

  // The bytes are kept in the fixture so that they last as long as the view built on them.
  void useInstrument(const Instrument& instrument) {
    ModuleDescription m;
    m.instruments[0] = instrument;
    bytes = buildModule(m);
    module = ModuleView(bytes);
  }
  // Sets only the fields applyVolume needs to find an instrument and a volume; the operator levels
  // stay as they are.
  void prepare(int channel, std::uint8_t volume) {
    work.channels[channel].instrument = 1;
    work.channels[channel].volume = volume;
  }
};

TEST_F(NoteTest, PlayNoteWritesSixteenRegistersInOrder) {
  useInstrument(Instrument::numbered(0x10));  // connection bit 0: FM
  prepare(4, 63);
  // Volume 63 adds nothing to the levels, so the level registers receive the same values twice.
  // B4h is first written without the key bit and then as 20h + (5 << 2) + 2 = 36h, so a note still
  // held is released before it starts again.
  out.playNote(module, work, 4, RowEvent{G, 5, 1, Effect::arpeggio, 0});
  // Channel 4: modulator offset 9, carrier 12; G = F-number 514 (202h).
  const std::vector<RegisterWrite> expected{{0x29, 0x10}, {0x2C, 0x15}, {0x49, 0x11}, {0x4C, 0x16}, {0x69, 0x12},
                                            {0x6C, 0x17}, {0x89, 0x13}, {0x8C, 0x18}, {0xE9, 0x14}, {0xEC, 0x19},
                                            {0x4C, 0x16}, {0x49, 0x11},  // applyVolume: carrier, then modulator
                                            {0xC4, 0x1A}, {0xA4, 0x02}, {0xB4, 0x02}, {0xB4, 0x36}};
  EXPECT_EQ(chip.writes, expected);
}

TEST_F(NoteTest, PlayNoteWithoutInstrumentWritesNothing) {
  useInstrument(Instrument::numbered(0x10));
  prepare(0, 63);
  // The instrument of the event decides here, although the channel already has instrument 1.
  out.playNote(module, work, 0, RowEvent{C, 4, 0, Effect::arpeggio, 0});
  EXPECT_TRUE(chip.writes.empty());
}

TEST_F(NoteTest, OperatorLevelsOfEffect3ReplaceTheInstrumentLevels) {
  useInstrument(Instrument::levels(0x45, 0x8A, 0x01));  // modulator 5, carrier 10
  struct Case {
    std::uint8_t parameter;
    std::uint8_t carrier;
    std::uint8_t modulator;
  };
  // The tens digit sets the carrier and the units digit the modulator, as 63 - 7 * digit: 35 gives
  // 63 - 21 = 42 and 63 - 35 = 28. A digit of 0 keeps the instrument's level, so 90 leaves the
  // modulator at 5.
  for (const Case c : {Case{35, 42, 28}, Case{90, 0, 5}, Case{5, 10, 28}, Case{0, 10, 5},
                       Case{127, 0, 14}}) {  // 127: a tens digit of 12 gives level 0
    prepare(0, 63);
    out.playNote(module, work, 0, RowEvent{C, 4, 1, Effect::operatorLevels, c.parameter});
    EXPECT_EQ(work.carrierLevel[0], c.carrier) << int{c.parameter};
    EXPECT_EQ(work.modulatorLevel[0], c.modulator) << int{c.parameter};
  }
}

TEST_F(NoteTest, ApplyVolumeAddsTheCurveToTheLevelsAndKeepsKeyScaleBits) {
  struct Case {
    std::uint8_t c0;
    std::uint8_t volume;
    std::uint8_t level;
    std::uint8_t carrierWrite;
    std::uint8_t modulatorWrite;
  };
  const Case cases[] = {
      {0x01, 63, 0, 0x40, 0x80},             // loudest: level 0, key-scale bits kept
      {0x01, 0, 0, 0x40 | 63, 0x80 | 63},    // volume 0: silent whatever the level
      {0x01, 32, 50, 0x40 | 63, 0x80 | 63},  // 50 + (63 - 46) is held at 63
      {0x01, 32, 10, 0x40 | 27, 0x80 | 27},
      {0x00, 32, 10, 0x40 | 27, 0x80 | 10},  // FM: the volume leaves the modulator alone
  };
  for (const Case& c : cases) {
    useInstrument(Instrument::levels(0x80, 0x40, c.c0));
    prepare(3, c.volume);
    // The levels come from the work area, not from the instrument, whose 40h bytes supply only the
    // key-scale bits 80h and 40h in this test.
    work.carrierLevel[3] = c.level;
    work.modulatorLevel[3] = c.level;
    chip.clear();
    out.applyVolume(module, work, 3);
    // Channel 3: modulator offset 8, carrier 11.
    EXPECT_EQ(chip.writes, (std::vector<RegisterWrite>{{0x4B, c.carrierWrite}, {0x48, c.modulatorWrite}}))
        << int{c.volume} << " " << int{c.level};
  }
}

TEST_F(NoteTest, ApplyVolumeWithoutInstrumentWritesNothing) {
  useInstrument(Instrument::numbered(0x10));
  // A fresh work area has no instrument on the channel, so there are no key-scale bits to combine
  // with.
  out.applyVolume(module, work, 0);
  EXPECT_TRUE(chip.writes.empty());
}

}  // namespace
}  // namespace bravik::music
