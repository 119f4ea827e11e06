// The file formats of the audio tools: VGM written and read back, the WAV header.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "card/sound_clock.h"
#include "music_tools/render.h"
#include "music_tools/render_vgm.h"

namespace bravik::music {
namespace {

// Checks the VGM writer, parser and player and the WAV writer on bytes in memory. Register writes
// timed in SoundClock units go through writeVgm to bytes, whose header fields u32 picks out, and
// back through parseVgm to writes timed in 44.1 kHz samples. vgmWithCommands wraps hand-made
// command streams for the parser. The player test runs a Vgm through VgmPlayer on an EmulatedCard
// and records at which chip sample its writes arrive.
constexpr std::uint64_t unitsPerVgmSample = card::SoundClock::unitsPerSecond / vgmRate;  // rounded

// Reads four bytes, low byte first; at + 3 must lie inside b. The top byte is widened to unsigned
// before its shift, as a value of 80h or more would reach the sign bit of an int.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

TEST(Vgm, WrittenStreamsReadBackWithTheirTimesAndLoop) {
  const std::uint64_t second = card::SoundClock::unitsPerSecond;
  // In time order, with one write exactly on the loop point at one second, to show on which side
  // of it that write falls.
  const std::vector<TimedWrite> writes = {{0, 0x01, 0x20},           {0, 0x40, 0x3F},
                                          {second / 50, 0xA0, 0x44}, {second / 2, 0xB0, 0x31},
                                          {second, 0x43, 0x10},      {3 * second, 0x20, 0x01}};
  VgmTags tags;
  tags.track = "Hi";
  const auto bytes = writeVgm(writes, 4 * second, second, tags);
  // The header: ident, version 1.51, the YM3812 clock, data at 100h, the length.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "Vgm ");
  EXPECT_EQ(u32(bytes, 0x08), 0x151u);
  EXPECT_EQ(u32(bytes, 0x50), 3579545u);
  EXPECT_EQ(u32(bytes, 0x34) + 0x34, 0x100u);
  EXPECT_EQ(u32(bytes, 0x04) + 4, bytes.size());
  EXPECT_EQ(u32(bytes, 0x18), 4 * 44100u);
  // The loop's length, not its start: from second 1 to second 4.
  EXPECT_EQ(u32(bytes, 0x20), 3 * 44100u);
  // The GD3 tag after the end command: the track name first, in UTF-16.
  const std::size_t gd3 = u32(bytes, 0x14) + 0x14;
  // Stops here if the tag offset is wrong, before the checks below index past the end.
  ASSERT_LT(gd3 + 18, bytes.size());
  EXPECT_EQ(bytes[gd3 - 1], 0x66);
  EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(gd3),
                        bytes.begin() + static_cast<std::ptrdiff_t>(gd3) + 4),
            "Gd3 ");
  // The tag's length field counts from the byte after itself, 12 bytes into the tag.
  EXPECT_EQ(u32(bytes, gd3 + 8) + gd3 + 12, bytes.size());
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(gd3) + 12,
                                       bytes.begin() + static_cast<std::ptrdiff_t>(gd3) + 18)),
            (std::vector<std::uint8_t>{'H', 0, 'i', 0, 0, 0}));

  const VgmResult read = parseVgm(bytes);
  ASSERT_TRUE(read.vgm) << read.error;
  const Vgm& vgm = *read.vgm;
  ASSERT_EQ(vgm.writes.size(), writes.size());
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(vgm.writes[i].reg, writes[i].reg);
    EXPECT_EQ(vgm.writes[i].value, writes[i].value);
    // The file keeps whole VGM samples, so the time written is converted the same way before
    // comparing.
    EXPECT_EQ(vgm.writes[i].sample, vgmSamples(writes[i].time));
  }
  EXPECT_EQ(vgm.totalSamples, 4 * 44100u);
  ASSERT_TRUE(vgm.looped());
  EXPECT_EQ(vgm.loopSample, 44100u);
  // The write at one second has index 4 and belongs to the loop, so it is played again.
  EXPECT_EQ(*vgm.loopWrite, 4u);
  // The first pass takes 4 s and two repeats take 3 s each: 10 s, or 441000 samples.
  EXPECT_EQ(vgm.samplesFor(3), 4 * 44100u + 2 * 3 * 44100u);
  EXPECT_EQ(vgm.skippedCommands, 0u);
}

TEST(Vgm, AKeyOnRightAfterAKeyOffGetsASampleOfItsOwn) {
  const std::uint64_t t = 100 * unitsPerVgmSample;
  // Bit 20h of a B0h-B8h register is the key: 11h releases the note and 31h strikes it. With no
  // sample between them the chip would not notice the release. The write to B4h comes after the
  // delayed one and shares its sample.
  const auto bytes = writeVgm({{{t, 0xB3, 0x11}, {t, 0xB3, 0x31}, {t, 0xB4, 0x31}}}, 2 * t, std::nullopt);
  const auto vgm = parseVgm(bytes).vgm;
  ASSERT_TRUE(vgm);
  ASSERT_EQ(vgm->writes.size(), 3u);
  const std::uint64_t at = vgm->writes[0].sample;
  EXPECT_EQ(vgm->writes[1].sample, at + 1);
  EXPECT_EQ(vgm->writes[2].sample, at + 1) << "other writes keep their instant";
  EXPECT_FALSE(vgm->looped());
}

// Puts the commands behind a zeroed 100h-byte header with only the ident, the version and the data
// offset set (CCh + 34h = 100h). The zero loop offset means no loop.
std::vector<std::uint8_t> vgmWithCommands(std::vector<std::uint8_t> commands, std::uint32_t version = 0x151) {
  constexpr std::size_t header = 0x100;
  std::vector<std::uint8_t> b(header + commands.size(), 0);
  b[0] = 'V', b[1] = 'g', b[2] = 'm', b[3] = ' ';
  b[0x08] = static_cast<std::uint8_t>(version), b[0x09] = static_cast<std::uint8_t>(version >> 8);
  b[0x34] = 0xCC;
  std::copy(commands.begin(), commands.end(), b.begin() + header);
  return b;
}

TEST(Vgm, OtherChipsAreCountedAndPassedOverAndBadFilesAreNamed) {
  // SN76489 write, AY8910 write, a data block, YM2612 DAC write with a wait, waits, YM3812.
  const auto mixed = vgmWithCommands({0x50, 0x9F, 0xA0, 0x07, 0x38, 0x67, 0x66, 0x00, 0x02, 0,   0,
                                      0,    0xAA, 0xBB, 0x83, 0x62, 0x7F, 0x5A, 0xB0, 0x31, 0x66});
  const auto read = parseVgm(mixed);
  ASSERT_TRUE(read.vgm) << read.error;
  EXPECT_EQ(read.vgm->skippedCommands, 3u);
  ASSERT_EQ(read.vgm->writes.size(), 1u);
  // The waits before the write add up to 754 samples: 3 from 83h, 735 from 62h and 16 from 7Fh.
  // The data block takes no time, and its two bytes AAh and BBh are not read as commands.
  EXPECT_EQ(read.vgm->writes[0].sample, 3u + 735 + 16);

  struct Bad {
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  // In order: a write without its value, an unknown byte after a complete write, a sound stream
  // with nothing for this chip, the first bytes of a gzip file, and the right ident on a file too
  // short for a header.
  const Bad bad[] = {
      {vgmWithCommands({0x5A, 0xB0}), "ends inside a command"},
      {vgmWithCommands({0x5A, 0xB0, 0x31, 0x01}), "unknown VGM command 01h"},
      {vgmWithCommands({0x50, 0x9F, 0x66}), "no YM3812 commands"},
      {{0x1F, 0x8B, 0x08, 0x00}, "unpack it first"},
      {{'V', 'g', 'm', ' ', 0, 0}, "not a VGM file"},
  };
  for (const Bad& b : bad) {
    const auto r = parseVgm(b.bytes);
    EXPECT_FALSE(r.vgm);
    EXPECT_NE(r.error.find(b.says), std::string::npos) << r.error;
  }
}

TEST(Vgm, ThePlayerWritesEachCommandOnItsSampleAndLoops) {
  // Stands in for the chip and notes the sample position and register of a write, not its value.
  // clock must be set before the first write arrives.
  struct Recorder : platform::Opl2 {
    void write(std::uint8_t reg, std::uint8_t) override { regs.push_back({clock->samplePosition(), reg}); }
    std::uint8_t status() override { return 0; }
    card::SoundClock* clock = nullptr;
    std::vector<std::pair<std::uint64_t, std::uint8_t>> regs;
  };
  Vgm vgm;
  vgm.writes = {{0, 0x20, 0}, {441, 0x21, 0}, {882, 0x22, 0}};
  vgm.totalSamples = 1323;
  vgm.loopWrite = 1;
  vgm.loopSample = 441;
  platform::EmulatedCard card;
  Recorder recorder;
  recorder.clock = &card.clock();
  // Two times through: the first pass ends at sample 1323 and the repeat adds 882, so the tune
  // ends at 2205, or 50 ms.
  VgmPlayer player(vgm, recorder, 2);
  // The handler and the timer rate are set before render, which is what makes the ticks happen.
  card.setHandler(&player);
  card.setDivisor(vgmTickDivisor);
  // About 0.3 s, far more than the tune's 50 ms, so the player has time to finish.
  std::vector<std::int16_t> samples(49716 / 10 * 3);
  card.render(samples);
  // 441 VGM samples are 10 ms, 497 chip samples; the loop plays 21h and 22h once more. A
  // write may come up to two samples late: the first tick comes one tick period in, and a
  // tick passes the VGM sample it falls in.
  const std::vector<std::uint8_t> expected = {0x20, 0x21, 0x22, 0x21, 0x22};
  ASSERT_EQ(recorder.regs.size(), expected.size());
  const std::uint64_t at[] = {0, 497, 994, 1491, 1989};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(recorder.regs[i].second, expected[i]);
    // Centred one sample late with a margin of just over one, this accepts 0 to 2 samples late but
    // not early.
    EXPECT_NEAR(static_cast<double>(recorder.regs[i].first), static_cast<double>(at[i]) + 1, 1.01) << i;
  }
  EXPECT_TRUE(player.finished());
}

TEST(Wav, HeaderDescribesSixteenBitMonoPcm) {
  const auto h = wavHeader(44100, 1000);
  ASSERT_EQ(h.size(), 44u);
  EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 + 2000 - 8 = 2036.
  EXPECT_EQ(u32(h, 4), 36u + 2000);
  EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(h, 16), 16u);
  EXPECT_EQ(h[20] | h[21] << 8, 1);  // PCM
  EXPECT_EQ(h[22] | h[23] << 8, 1);  // mono
  EXPECT_EQ(u32(h, 24), 44100u);
  // Bytes a second: 44100 samples of 2 bytes. The next field is the size of one sample frame.
  EXPECT_EQ(u32(h, 28), 88200u);
  EXPECT_EQ(h[32] | h[33] << 8, 2);
  EXPECT_EQ(h[34] | h[35] << 8, 16);
  EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
  EXPECT_EQ(u32(h, 40), 2000u);
  std::vector<std::uint8_t> data;
  appendWavSamples(data, std::vector<std::int16_t>{1, -2, 0x1234});
  // Low byte first whatever the sign: -2 becomes FE FF and 1234h becomes 34 12.
  EXPECT_EQ(data, (std::vector<std::uint8_t>{0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12}));
}

}  // namespace
}  // namespace bravik::music
