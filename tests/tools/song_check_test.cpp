// bravik-music check on small songs made to show one fault each, and on a clean one.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "music_tools/song_module.h"
#include "music_tools/song_source.h"
#include "tools/music_tool.h"

namespace bravik::music {
namespace {

namespace fs = std::filesystem;

// Instruments of the test songs. A pluck decays to nothing within a beat; a held sine keeps
// sounding until the next note restarts it; the loud one sounds both operators at full level.
constexpr std::array<std::uint8_t, 11> pluck{0x01, 0x3F, 0xF0, 0x0F, 0x00, 0x01, 0x00, 0xF6, 0xF6, 0x00, 0x00};
constexpr std::array<std::uint8_t, 11> heldSine{0x21, 0x3F, 0xF0, 0x0F, 0x00, 0x21, 0x00, 0xF0, 0x0F, 0x00, 0x00};
constexpr std::array<std::uint8_t, 11> loud{0x21, 0x00, 0xF0, 0x0F, 0x00, 0x21, 0x00, 0xF0, 0x0F, 0x00, 0x01};

SongEvent note(std::uint8_t name, std::uint8_t octave, std::uint8_t instrument = 1,
               Effect effect = Effect::arpeggio, std::uint8_t parameter = 0) {
  return {name, octave, instrument, effect, parameter};
}

// One pattern at the starting speed (120 ms a row), with the three instruments above.
Song testSong() {
  Song song;
  song.title = "check test";
  song.instruments[0] = {"Pluck", pluck};
  song.instruments[1] = {"Held sine", heldSine};
  song.instruments[2] = {"Loud", loud};
  song.patterns.resize(1);
  song.order = {0};
  return song;
}

// C major plucked on every bar: C-3, E-4 and G-4 (or the given third voice).
Song chords(std::uint8_t top = 8) {
  Song song = testSong();
  for (std::size_t r = 0; r < songRows; r += 16) {
    song.patterns[0].channels[0][r] = note(1, 3);
    song.patterns[0].channels[1][r] = note(5, 4);
    song.patterns[0].channels[2][r] = note(top, 4);
  }
  return song;
}

// A held C major chord struck on every bar at a volume that puts the loop at -25.4 LUFS: it
// passes every strong listening measure.
Song heldChords(std::uint8_t volume = 41) {
  Song song = testSong();
  for (std::size_t r = 0; r < songRows; r += 16)
    for (std::size_t c = 0; c < 3; ++c)
      song.patterns[0].channels[c][r] =
          note(std::array<std::uint8_t, 3>{1, 5, 8}[c], 4, 2, Effect::setVolume, volume);
  return song;
}

class SongCheck : public testing::MusicToolTest {
 protected:
  // Writes the song as a source and checks it.
  int check(const Song& song, const std::string& options = "") {
    std::ofstream(dir / "song.bsong", std::ios::binary) << writeSongSource(song);
    return run("check song.bsong " + options);
  }
  // Writes the song as a module and checks that.
  int checkModule(const Song& song) {
    const auto module = compileSong(song);
    std::ofstream(dir / "song.amd", std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    return run("check song.amd");
  }
  bool says(const std::string& text) const { return out.find(text) != std::string::npos; }
  // The report's line that begins with `start` (after its indent), or nothing.
  std::string line(const std::string& start) const {
    const std::size_t at = out.find("\n  " + start);
    return at == std::string::npos ? "" : out.substr(at + 3, out.find('\n', at + 1) - at - 3);
  }
  // A listening measure's figure and its verdict line, as one text.
  std::string measure(const std::string& name) const {
    const std::size_t at = out.find("\n  " + name + ": ");
    if (at == std::string::npos) return "";
    const std::size_t end = out.find('\n', out.find('\n', at + 1) + 1);
    return out.substr(at + 3, end - at - 3);
  }
  bool verdict(const std::string& name, const std::string& word) const {
    return measure(name).find("verdict: " + word) != std::string::npos;
  }
  bool clicks(int channel, const std::string& counts) const {
    return line("ch " + std::to_string(channel) + " \"").find(counts) != std::string::npos;
  }
};

TEST_F(SongCheck, ACleanSongPasses) {
  EXPECT_EQ(check(chords()), 0) << out << err;
  EXPECT_TRUE(says("harmony: 0 of the 64 rows played clash")) << out;
  // Four notes once through, and the one that starts the loop again.
  EXPECT_TRUE(clicks(0, "\"Pluck\"") && clicks(0, " 5 notes,    0 click")) << out;
  EXPECT_TRUE(says(" 0 clipped samples")) << out;
  EXPECT_TRUE(says("loop seam: pattern 0 row 63 (position 0) to pattern 0 row 0 (position 0)")) << out;
  EXPECT_TRUE(says("the loop (7.68 s, 64 rows) has 4 bars, 1 different")) << out;
  EXPECT_TRUE(says("verdict: passes")) << out;
  // The module checks the same, and every run gives the same figures.
  const std::string fromSource = out.substr(out.find('\n'));
  EXPECT_EQ(checkModule(chords()), 0);
  EXPECT_EQ(out.substr(out.find('\n')), fromSource);
}

TEST_F(SongCheck, AClashOnAStrongBeatFailsUnlessItIsMeant) {
  Song song = chords(7);  // F# over C: a tritone on every bar's first row
  EXPECT_EQ(check(song), 1);
  EXPECT_TRUE(says("pattern 0 rows 0-3 (position 0): strong beats 0\n    ch 0 C-3 / ch 2 F#4 tritone")) << out;
  EXPECT_TRUE(says("16 clash, 4 on strong beats and not meant")) << out;
  EXPECT_TRUE(says("verdict: fails: 4 clashing rows on strong beats not marked as meant")) << out;
  for (std::size_t r = 0; r < songRows; r += 16) song.patterns[0].meant[r] = true;
  EXPECT_EQ(check(song), 0) << out;
  EXPECT_TRUE(says("pattern 0 row 16 (position 0): strong beat, meant")) << out;
  EXPECT_TRUE(says("16 clash, 0 on strong beats and not meant; 4 meant")) << out;
  // The module keeps no marks: checked as a module, the same song fails and says why.
  EXPECT_EQ(checkModule(song), 1);
  EXPECT_TRUE(says("(a module keeps no marks of meant harmony")) << out;
  // Off the beat it is counted, not failed: an F# cut short by a G before the next beat.
  song = chords();
  song.patterns[0].channels[3][1] = note(7, 4);
  song.patterns[0].channels[3][3] = note(8, 4);
  EXPECT_EQ(check(song), 0) << out;
  EXPECT_TRUE(says("2 of the 64 rows played clash, 0 of them on strong beats")) << out;
  EXPECT_TRUE(says("pattern 0 rows 1-2 (position 0): off the beat\n    ch 0 C-3 / ch 3 F#4 tritone")) << out;
}

TEST_F(SongCheck, ANoteRestartedWhileLoudClicksAndALegatoOneDoesNot) {
  Song song = testSong();
  for (std::size_t r = 0; r < songRows; r += 4)
    song.patterns[0].channels[0][r] = note(static_cast<std::uint8_t>(1 + r / 4 % 8), 3, 2);
  EXPECT_EQ(check(song), 0) << out;
  // Sixteen notes and the one that starts the loop again.
  EXPECT_TRUE(clicks(0, " 17 notes,   16 click")) << out;
  EXPECT_TRUE(says("pattern 0 rows 0 4 8 12 16")) << out;
  // The same notes reached by a portamento fast enough to arrive at once, in a loop that goes
  // back to a second pattern of such notes: nothing restarts.
  for (std::size_t r = 4; r < songRows; r += 4) {
    SongEvent& e = *song.patterns[0].channels[0][r];
    e.instrument = 0;
    e.effect = Effect::tonePortamento;
    e.parameter = 127;
  }
  song.patterns.push_back(song.patterns[0]);
  song.patterns[1].channels[0][0] = song.patterns[1].channels[0][4];
  song.patterns[1].channels[0][0]->note = 1;
  song.patterns[1].channels[8][63] = SongEvent{0, 0, 0, Effect::positionJump, 1};
  song.order = {0, 1};
  EXPECT_EQ(check(song), 0) << out;
  EXPECT_TRUE(clicks(0, " 1 notes,    0 click")) << out;
}

TEST_F(SongCheck, ALoopThatGoesBackLouderJumps) {
  Song song = chords();
  song.patterns.push_back(song.patterns[0]);
  for (auto& track : song.patterns[1].channels)
    for (auto& cell : track)
      if (cell && cell->note) {
        cell->effect = Effect::setVolume;
        cell->parameter = 4;
      }
  song.order = {0, 1};
  EXPECT_EQ(check(song), 1);
  EXPECT_TRUE(says("loop seam: pattern 1 row 63 (position 1) to pattern 0 row 0 (position 0)")) << out;
  EXPECT_TRUE(says("verdict: fails: a jump at the loop seam")) << out;
  // So does one that changes its tempo: faster in pattern 1, back to speed 6 in pattern 0.
  song.patterns[1] = song.patterns[0];
  song.patterns[0].channels[8][0] = SongEvent{0, 0, 0, Effect::speedAndTempo, 6};
  song.patterns[1].channels[8][0] = SongEvent{0, 0, 0, Effect::speedAndTempo, 3};
  EXPECT_EQ(check(song), 1);
  EXPECT_TRUE(says("tempo 250.0 BPM before, 125.0 after: a jump")) << out;
}

TEST_F(SongCheck, NineLoudChannelsClip) {
  Song song = testSong();
  for (auto& track : song.patterns[0].channels) track[1] = note(1, 1, 3);
  EXPECT_EQ(check(song), 1);
  EXPECT_TRUE(says("verdict: fails: ")) << out;
  EXPECT_NE(out.find(" clipped samples"), std::string::npos);
  EXPECT_EQ(out.find(" 0 clipped samples"), std::string::npos) << out;
}

TEST_F(SongCheck, TheLoopIsHeldToMinus25LufsAndNoSilenceWithStrict) {
  EXPECT_EQ(check(heldChords(), "--strict"), 0) << out;
  EXPECT_TRUE(says("loudness: -25.4 LUFS over the loop (ITU-R BS.1770-4); wants -25.0 within 0.5 LU")) << out;
  EXPECT_TRUE(verdict("loudness", "passes") && verdict("silence", "passes")) << out;
  // Nine units of volume quieter (about 6 dB) is too quiet: reported, and failed with --strict.
  EXPECT_EQ(check(heldChords(32)), 0) << out;
  EXPECT_TRUE(verdict("loudness", "fault")) << out;
  EXPECT_TRUE(says("verdict: passes (--strict fails it on: loudness)")) << out;
  EXPECT_EQ(check(heldChords(32), "--strict"), 1) << out;
  EXPECT_TRUE(says("verdict: fails: loudness\n")) << out;
  // Plucks on every bar die away within a beat: the rest of each bar is a silence.
  EXPECT_EQ(check(chords(), "--strict"), 1) << out;
  EXPECT_TRUE(verdict("silence", "fault")) << out;
  EXPECT_TRUE(says("4 stretches of 250 ms or more under -60 dBFS inside the loop, the longest 1.55 s")) << out;
}

TEST_F(SongCheck, APhraseCutByTheVolumeFailsAndASlowFadeDoesNot) {
  Song song = heldChords();
  song.patterns[0].channels[0][40] = SongEvent{0, 0, 0, Effect::setVolume, 0};
  EXPECT_EQ(check(song, "--strict"), 1) << out;
  EXPECT_TRUE(verdict("phrase ends", "fault")) << out;
  EXPECT_TRUE(says("1 ends the song makes on pitched channels, 1 of them cut")) << out;
  EXPECT_TRUE(says("ch 0 pattern 0 row 40: from ")) << out;
  // A note that is silent from its start (volume 0) cuts too.
  song.patterns[0].channels[0][40] = note(1, 4, 2, Effect::setVolume, 0);
  EXPECT_EQ(check(song, "--strict"), 1) << out;
  EXPECT_TRUE(says("ch 0 pattern 0 row 40: from ")) << out;
  // Down one unit a tick over ten rows (about 45 dB in 1.2 s) is a phrase end, not a cut.
  for (std::size_t r = 38; r < 48; ++r) song.patterns[0].channels[0][r] = SongEvent{0, 0, 0, Effect::extended, 31};
  EXPECT_EQ(check(song), 0) << out;
  EXPECT_TRUE(says("1 ends the song makes on pitched channels, 0 of them cut")) << out;
  EXPECT_TRUE(verdict("phrase ends", "passes")) << out;
  // A pluck dying by its own envelope is no phrase end the song makes.
  EXPECT_EQ(check(chords()), 0) << out;
  EXPECT_TRUE(says("0 ends the song makes on pitched channels")) << out;
}

TEST_F(SongCheck, NotesAsTheyAreHeardSlidAndHeld) {
  // One key-on, then every note reached by a fast portamento: each is heard, but slid, and
  // the key-on holds through the whole pattern; a portamento to the note already sounding
  // is a repeated note that is never struck.
  Song song = testSong();
  song.patterns[0].channels[0][0] = note(1, 4, 2);
  for (std::size_t r = 4; r < songRows; r += 4)
    song.patterns[0].channels[0][r] =
        SongEvent{static_cast<std::uint8_t>(r % 8 == 0 ? 1 : 8), 4, 0, Effect::tonePortamento, 127};
  song.patterns[0].channels[0][12] = SongEvent{1, 4, 0, Effect::tonePortamento, 127};
  EXPECT_EQ(check(song), 0) << out;
  EXPECT_TRUE(says("ch 0 14 notes heard, 93% reached legato, 2 repeated notes not struck")) << out;
  EXPECT_TRUE(verdict("legato", "taste") && verdict("held notes", "taste")) << out;
  EXPECT_TRUE(says("ch 0 holds one key-on for 64 rows at most (pattern 0 row 0, 100% of the loop): held")) << out;
  // Struck afresh, the same notes are neither.
  for (std::size_t r = 4; r < songRows; r += 4) {
    SongEvent& e = *song.patterns[0].channels[0][r];
    e = note(e.note, 4, 2);
  }
  EXPECT_EQ(check(song), 0) << out;
  EXPECT_TRUE(says("ch 0 16 notes heard, 0% reached legato\n")) << out;
  EXPECT_TRUE(verdict("legato", "passes") && verdict("held notes", "passes")) << out;
  // A slide that stops a third of a semitone sharp and holds there is reported.
  song.patterns[0].channels[0][4] = note(1, 4, 2, Effect::slideUp, 1);
  EXPECT_EQ(check(song), 0) << out;
  EXPECT_TRUE(verdict("held off the scale", "taste")) << out;
  EXPECT_TRUE(says("ch 0 pattern 0 row 5: C-4 +")) << out;
}

TEST_F(SongCheck, DrumBarsMustChange) {
  // A noise on channel 6, one bar per 16 rows; each case gives the four bars' patterns.
  struct Case {
    std::array<int, 4> bars;
    bool fault;
    const char* figure;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, true, "in 4 (100%); the same bar 4 times in a row at most"},
      {{0, 0, 0, 1}, true, "in 3 (75%); the same bar 3 times in a row at most: one bar in more than half"},
      {{0, 1, 0, 2}, false, "in 2 (50%); the same bar 1 times in a row at most\n"},
      {{0, 1, 2, 3}, false, "in 1 (25%)"},
  };
  for (const Case& c : cases) {
    Song song = heldChords();
    song.instruments[3] = {"Noise", {0x01, 0x00, 0xF8, 0x0F, 0x00, 0x01, 0x00, 0xF8, 0x0F, 0x00, 0x0E}};
    for (std::size_t bar = 0; bar < 4; ++bar)
      for (std::size_t r = 0; r < 16; r += 4)
        song.patterns[0].channels[6][bar * 16 + r] =
            note(1, 5, 4, Effect::setVolume, static_cast<std::uint8_t>(r == 8 ? 40 + c.bars[bar] : 30));
    EXPECT_EQ(check(song, "--strict"), c.fault ? 1 : 0) << out;
    EXPECT_TRUE(verdict("drum bars", c.fault ? "fault" : "passes")) << out;
    EXPECT_TRUE(says(c.figure)) << c.figure << "\n" << out;
  }
}

TEST_F(SongCheck, TasteIsReportedAndFailsNothing) {
  // Three sines struck on the bar lines: no syncopation, all the energy under 2 kHz. Played
  // twice over, eight bars of one rhythm.
  Song song = heldChords();
  song.order = {0, 0};
  EXPECT_EQ(check(song, "--strict"), 0) << out;
  EXPECT_TRUE(verdict("rhythm", "taste") && verdict("brightness", "taste")) << out;
  EXPECT_TRUE(says("ch 0 1 rhythms in 8 bars, 0% of its notes on odd rows: few rhythms")) << out;
  // A high note struck off the beat now and then, and a quiet channel that plays one note.
  song = heldChords();
  for (std::size_t r = 3; r < songRows; r += 6) song.patterns[0].channels[3][r] = note(1, 7, 2);
  song.patterns[0].channels[4][0] = note(1, 3, 1, Effect::setVolume, 10);
  EXPECT_EQ(check(song), 0) << out;
  EXPECT_TRUE(verdict("brightness", "passes")) << out;
  EXPECT_TRUE(verdict("channel levels", "taste")) << out;
  EXPECT_TRUE(says("% of the time, ")) << out;
  EXPECT_NE(line("   ch 4 sounds").find("idle: hardly heard"), std::string::npos) << out;
  EXPECT_NE(measure("rhythm").find("of the pitched notes on odd rows (wants 5% or more)"), std::string::npos);
  EXPECT_TRUE(says("ch 3 3 rhythms in 4 bars, 100% of its notes on odd rows")) << out;
}

TEST_F(SongCheck, HelpAndFilesThatAreNoSong) {
  EXPECT_EQ(run("check --help"), 0);
  EXPECT_TRUE(says("usage: bravik-music check SONG")) << out;
  EXPECT_EQ(run("check"), 2);
  EXPECT_EQ(run("check missing.bsong"), 1);
  EXPECT_EQ(err, "bravik-music check: missing.bsong: cannot open the file (No such file or directory)\n");
  std::ofstream(dir / "bad.bsong") << "title \"x\"\npattern 1\n";
  EXPECT_EQ(run("check bad.bsong"), 1);
  EXPECT_NE(err.find("bad.bsong:2:9: expected pattern 0"), std::string::npos) << err;
  EXPECT_EQ(run("check --rows-per-beat 0 bad.bsong"), 2);
  // Nine patterns of 64 rows at 31 ticks a row and 18.2 ticks a second: more than 15 minutes.
  Song slow = testSong();
  slow.patterns[0].channels[8][0] = SongEvent{0, 0, 0, Effect::speedAndTempo, 31};
  slow.patterns[0].channels[7][0] = SongEvent{0, 0, 0, Effect::speedAndTempo, 0};
  slow.order.assign(9, 0);
  EXPECT_EQ(check(slow), 1);
  EXPECT_NE(err.find("song.bsong: the song plays more than 15 minutes before it repeats"), std::string::npos)
      << err;
}

}  // namespace
}  // namespace bravik::music
