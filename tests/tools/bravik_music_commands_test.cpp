// The bravik-music audio sub-commands run as a user runs them, on a small module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "host/sound_device.h"
#include "music/module_builder.h"
#include "music_tools/render.h"
#include "music_tools/render_vgm.h"
#include "music_tools/render_walk.h"
#include "music_tools/song_module.h"
#include "tools/music_tool.h"

namespace bravik::music {
namespace {

namespace fs = std::filesystem;
using namespace testing;

using Bytes = std::vector<std::uint8_t>;

// Runs the info, render, vgm and play sub-commands on song.amd, which the fixture writes from
// shortSong before a test starts, and checks the exit status, the printed text and the files left
// in dir. Expected lengths come from the song's row and tick counts or from walking the same
// module. Tests that need other input write it to dir themselves: junk bytes, a patched VGM, or
// one whose length overflows 64 bits. Status 0 means done, 1 that the input or the sound device
// failed, 2 that the command line was wrong.
Bytes readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The unnamed stream closes at the end of its statement, so the bytes are out before a command
// opens the file.
void writeBytes(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// An 8-row song (a pattern break at row 7): four channels of notes, 0.96 s a time through.
Bytes shortSong() {
  ModuleDescription m;
  m.instruments[0].bytes = {0x01, 0x10, 0xF2, 0x54, 0x00, 0x01, 0x00, 0xF3, 0x56, 0x00, 0x06};
  m.instruments[1].bytes = {0x21, 0x1A, 0xA4, 0x36, 0x01, 0x21, 0x00, 0xB3, 0x45, 0x00, 0x0A};
  // One track number for each of nine channels; the last five share the empty track 4.
  m.patterns = {Pattern{0, 1, 2, 3, 4, 4, 4, 4, 4}};
  // Each track spans 64 rows, though only 8 play. The melody is 8 notes with a gap row after each,
  // 16 rows, then skip(48). The break at row 7 leaves just the notes on rows 0, 2, 4 and 6 to be
  // heard.
  std::vector<Item> melody, bass, chords;
  for (int r = 0; r < 8; ++r) {
    // The pitch stays within 1 to 12: 1, 6, 11, 4, 9, 2, 7, 12.
    melody.push_back(note(static_cast<std::uint8_t>(1 + (r * 5) % 12), 4, 1));
    melody.push_back(skip(1));
  }
  melody.push_back(skip(48));
  m.tracks = {{0, melody},
              {1, {note(C, 2, 2), skip(6), effectOnly(6, 0), skip(56)}},
              {2, {note(E, 3, 2, 0, 47), skip(63)}},
              {3, {note(A, 5, 1, 1, 3), skip(63)}},
              {4, {skip(64)}}};
  return buildModule(m);
}

// Gives a test its song.amd. The base set-up runs first because the song goes into its dir, where
// the commands also look up the plain file names they are given.
class BravikMusicTest : public MusicToolTest {
 protected:
  void SetUp() override {
    MusicToolTest::SetUp();
    writeBytes(dir / "song.amd", shortSong());
  }
};

TEST_F(BravikMusicTest, EverySubCommandHasHelpAndNamesABadModule) {
  writeBytes(dir / "bad.amd", Bytes(100, 0x41));
  for (const std::string command : {"info", "render", "vgm", "play"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(run(command + " --help"), 0);
    EXPECT_NE(out.find("usage: bravik-music " + command), std::string::npos) << out;
    // render and vgm also take an output name; with it given, the module is the one thing wrong
    // and the status is 1, not the 2 of a bad command line.
    const std::string extra = command == "render" ? " x.wav" : command == "vgm" ? " x.vgm" : "";
    EXPECT_EQ(run(command + " bad.amd" + extra), 1);
    EXPECT_NE(err.find("bad.amd: not a playable module: the file ends inside the header"), std::string::npos)
        << err;
    EXPECT_EQ(run(command + " missing.amd" + extra), 1);
    EXPECT_NE(err.find("missing.amd: cannot open the file"), std::string::npos) << err;
    EXPECT_EQ(run(command), 2) << "no file given";
  }
}

TEST_F(BravikMusicTest, InfoTellsWhatTheModuleHoldsAndHowLongItPlays) {
  ASSERT_EQ(run("info song.amd"), 0) << err;
  EXPECT_NE(out.find("length: 8 rows, 0.96 s, then it repeats from position 0, row 0 (the whole song)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("   1                         01 10 F2 54 00 01 00 F3 56 00 06"), std::string::npos) << out;
  EXPECT_NE(out.find("order list (1 positions):\n 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("    0:   0   1   2   3   4   4   4   4   4"), std::string::npos) << out;
  // Events are counted over the whole track, played or not: track 0 has 8, though the break cuts
  // off the last four.
  EXPECT_NE(out.find("tracks (5 records), number:events:\n    0:8     1:2     2:1     3:1     4:0 \n"),
            std::string::npos)
      << out;
}

TEST_F(BravikMusicTest, RenderWritesAWavFileOfTheSongsLength) {
  ASSERT_EQ(run("render song.amd a.wav --loops 2"), 0) << err;
  const Bytes wav = readBytes(dir / "a.wav");
  const SongWalk walk = walkModule(shortSong());
  const std::uint64_t samples = chipSamplesUntil(walk.timeFor(2));  // 0.12 s lead-in, 2 x 0.96 s
  EXPECT_NEAR(static_cast<double>(samples) / 49716, 0.12 + 2 * 0.96, 0.001);
  // A 44-byte header, then two bytes a sample, at the chip's own rate of 49716 Hz as no --rate is
  // given.
  ASSERT_EQ(wav.size(), 44 + 2 * samples);
  EXPECT_EQ(Bytes(wav.begin(), wav.begin() + 44), wavHeader(49716, static_cast<std::uint32_t>(samples)));
  int peak = 0;
  // Samples are stored low byte first. The cast to 16 bits brings the sign back: FE FF is 65534 as
  // an int and -2 after it.
  for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
    peak = std::max(peak, std::abs(static_cast<std::int16_t>(wav[i] | wav[i + 1] << 8)));
  EXPECT_GT(peak, 1000) << "not silence";

  // Half a second at 44100 Hz is 22050 samples, so the file has 44 + 44100 = 44144 bytes.
  ASSERT_EQ(run("render song.amd c.wav --seconds 0.5 --rate 44100"), 0) << err;
  const Bytes c = readBytes(dir / "c.wav");
  EXPECT_EQ(Bytes(c.begin(), c.begin() + 44), wavHeader(44100, 22050));
  EXPECT_EQ(c.size(), 44u + 2 * 22050);

  // --seconds and --loops both set the length, so giving the two together is a usage error.
  EXPECT_EQ(run("render song.amd d.wav --seconds 1 --loops 2"), 2);
  EXPECT_EQ(run("render song.amd d.wav --rate 12"), 2);
  EXPECT_NE(err.find("--rate wants"), std::string::npos) << err;
}

TEST_F(BravikMusicTest, TheVgmOfASongRendersLikeTheSong) {
  ASSERT_EQ(run("vgm song.amd song.vgm"), 0) << err;
  const auto vgm = parseVgm(readBytes(dir / "song.vgm"));
  ASSERT_TRUE(vgm.vgm) << vgm.error;
  // 6 ticks before the first row, 8 rows of 6 ticks, 23863 timer counts a tick.
  const auto vgmTime = [](std::uint64_t ticks) { return ticks * 23863 * 44100 / 1193182; };
  // The division drops the fraction: 54 ticks end at sample 47626, and the loop starts after the 6
  // lead-in ticks, at 5291.
  EXPECT_EQ(vgm.vgm->totalSamples, vgmTime(6 + 8 * 6));
  ASSERT_TRUE(vgm.vgm->looped());
  EXPECT_EQ(vgm.vgm->loopSample, vgmTime(6));

  // The same song through the emulator, from the module and from its VGM file.
  ASSERT_EQ(run("render song.amd from_module.wav"), 0) << err;
  ASSERT_EQ(run("render song.vgm from_vgm.wav"), 0) << err;
  const Bytes a = readBytes(dir / "from_module.wav"), b = readBytes(dir / "from_vgm.wav");
  // Four bytes are two samples: the VGM's times are whole 44.1 kHz samples, so its end may round
  // differently.
  ASSERT_NEAR(static_cast<double>(a.size()), static_cast<double>(b.size()), 4);
  // The squared error is measured against the song's own energy, so the limit does not depend on
  // loudness. Two silent files would give 0/0, which is not below 0.05 and fails too.
  double difference = 0, energy = 0;
  for (std::size_t i = 44; i + 1 < std::min(a.size(), b.size()); i += 2) {
    const double x = static_cast<std::int16_t>(a[i] | a[i + 1] << 8);
    const double y = static_cast<std::int16_t>(b[i] | b[i + 1] << 8);
    difference += (x - y) * (x - y);
    energy += x * x;
  }
  // Writes moved to the VGM's 44.1 kHz grid shift by a fraction of a sample, no more.
  EXPECT_LT(difference / energy, 0.05);
}

TEST_F(BravikMusicTest, VgmCommandsOfOtherChipsAreSkippedWithOneWarning) {
  const auto song = readBytes(dir / "song.amd");
  ASSERT_EQ(run("vgm song.amd song.vgm"), 0);
  Bytes vgm = readBytes(dir / "song.vgm");
  // Put SN76489 writes before the stream's commands.
  const Bytes sn = {0x50, 0x9F, 0x50, 0xBF, 0x50, 0xDF};
  vgm.insert(vgm.begin() + 0x100, sn.begin(), sn.end());
  // The length field at 04h counts from its own position, hence the 4 taken off. It has to grow
  // with the 6 bytes just inserted.
  const std::uint32_t eof = static_cast<std::uint32_t>(vgm.size() - 4);
  for (int i = 0; i < 4; ++i) vgm[4 + i] = static_cast<std::uint8_t>(eof >> (8 * i));
  // The loop offset at 1Ch would now point 6 bytes too early; zero means that the tune does not
  // loop.
  vgm[0x1C] = vgm[0x1D] = vgm[0x1E] = vgm[0x1F] = 0;  // no loop
  writeBytes(dir / "mixed.vgm", vgm);
  ASSERT_EQ(run("render mixed.vgm mixed.wav --seconds 0.2"), 0) << err;
  // Three foreign writes make one line with their count, and nothing else is printed.
  EXPECT_EQ(err, "bravik-music render: warning: 3 commands for other chips skipped\n");
}

// A VGM of one write and then waits, looped from the start, of the length at which 1000
// times through is just over 2^64 units of 1/(49716 * 44100) s: 3.7e11 VGM samples, 2,300
// hours. Multiplied out in 64 bits, 1000 loops wrap round to a few hundred samples.
Bytes endlessVgm() {
  Bytes vgm(0x100, 0);
  const auto put32 = [&vgm](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) vgm[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  vgm[0] = 'V', vgm[1] = 'g', vgm[2] = 'm', vgm[3] = ' ';
  put32(0x08, 0x151);
  // Header offsets count from the field that holds them: CCh at 34h leads to 100h, and the loop
  // offset below leads to the same byte.
  put32(0x34, 0x100 - 0x34);
  put32(0x1C, 0x100 - 0x1C);
  put32(0x50, 3579545);
  // The one YM3812 write is needed: a stream without such commands is refused for that instead of
  // for its length.
  vgm.insert(vgm.end(), {0x5A, 0x20, 0x01});
  constexpr std::uint64_t perLoop = 1000u * 49716u;
  // The quotient is rounded down, so the 1 added takes the product with perLoop past the 64-bit
  // maximum.
  constexpr std::uint64_t samples = std::numeric_limits<std::uint64_t>::max() / perLoop + 1;
  vgm.reserve(vgm.size() + 3 * (samples / 0xFFFF + 1) + 1);
  // One 61h wait holds at most 65535 samples, so this takes some 5.7 million of them, about 17 MB;
  // hence the reserve above.
  for (std::uint64_t i = 0; i < samples / 0xFFFF; ++i) vgm.insert(vgm.end(), {0x61, 0xFF, 0xFF});
  const std::uint64_t rest = samples % 0xFFFF;
  vgm.insert(vgm.end(), {0x61, static_cast<std::uint8_t>(rest), static_cast<std::uint8_t>(rest >> 8)});
  vgm.push_back(0x66);
  // Filled in last, when the final size is known.
  put32(0x04, static_cast<std::uint32_t>(vgm.size() - 4));
  return vgm;
}

TEST_F(BravikMusicTest, ATuneTooLongToCountIsRefusedHoweverManyLoops) {
  writeBytes(dir / "endless.vgm", endlessVgm());
  // One and two loops are too long by plain comparison; 1000 is the count whose wrapped product
  // would look short enough to render.
  for (const std::string loops : {"1", "2", "1000"}) {
    SCOPED_TRACE(loops);
    EXPECT_EQ(run("render endless.vgm out.wav --loops " + loops), 1);
    EXPECT_NE(err.find("; a render is at most 6.0 hours long"), std::string::npos) << err;
    // The refusal comes before an output file is left behind.
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
  }
}

// Through SDL's dummy driver where this build has sound; without a sound device the tool says
// so and fails.
TEST_F(BravikMusicTest, PlayGoesThroughTheSoundCardOrSaysThereIsNone) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Asks for a device the way the program does, to know which outcome to expect. The driver
  // variable is set before this, since SDL reads it when audio starts.
  const bool sound = host::openSoundDevice()->audible();
  const int status = run("play song.amd --seconds 0.2");
  if (!sound) {
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "bravik-music play: no sound device could be opened\n");
    return;
  }
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace bravik::music
