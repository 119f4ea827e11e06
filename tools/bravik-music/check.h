#pragma once
// bravik-music check: what a listener would hear wrong in a song, measured on the song as the
// game's own player plays it through the emulated chip. The song is played once through (its
// intro and its loop) and two seconds into the next time round; every measure below works on
// that performance, one channel at a time where it needs to (render_channels.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "music_tools/render_channels.h"
#include "music_tools/render_walk.h"
#include "music_tools/song_data.h"

namespace bravik::tools::check {

inline constexpr int channels = 9;
inline constexpr double chipRate = 49716.0;

struct Options {
  bool module = false;  // the song is a module, which keeps no marks of meant harmony
  int rowsPerBeat = 4;  // a beat of four rows; the strong beats are its first rows
  int beatsPerBar = 4;
  double mixRange = 24.0;     // dB: a channel this far below the mix is not heard in a chord
  bool allPositions = false;  // list every click, not the first few patterns
  bool strict = false;        // the strong faults of the listening measures fail the check too
};

// One channel during one tick of the player, from the registers the player wrote and from
// the channel's own rendering.
struct ChannelTick {
  std::uint16_t fNumber = 0;
  std::uint8_t block = 0;
  double rms = 0;        // of the channel alone over the tick, in sample units
  bool pitched = false;  // its note has a pitch (not a noise or a thump)
  bool glide = false;    // its row slides the pitch
};

struct Tick {
  std::uint64_t start = 0, end = 0;  // chip samples
  std::optional<std::size_t> row;    // index into the walk's rows; none before the first row
  bool firstPass = false;            // before the song goes round again
  double mixRms = 0;
  std::array<ChannelTick, channels> channel{};
};

// A note started on a channel: its key-on and the first write of its note start.
struct NoteStart {
  int channel = 0;
  std::size_t tick = 0;  // index into ticks
  std::uint64_t firstWrite = 0, keyOn = 0;
  bool pitched = false;
};

// Where a row sits in the song, for the report.
struct Place {
  std::size_t position = 0, pattern = 0, row = 0;
};

struct Performance {
  const music::Song& song;
  music::SongWalk walk;
  music::ModuleRecording recording;
  std::array<std::vector<std::int16_t>, channels> solo;  // each channel alone
  std::vector<Tick> ticks;
  std::vector<NoteStart> notes;
  std::uint64_t loopEnd = 0;  // the sample at which the song goes round again
  // The loop seam: the last jump back in the walk, from one row (walk index) to another.
  std::size_t seamFrom = 0, seamTo = 0;
  std::uint64_t seamSample = 0;
  std::size_t firstPlay(std::size_t walkRow) const;  // where the row was first played
  Place place(std::size_t walkRow) const;
  const music::SongCell& cell(std::size_t walkRow, int channel) const;
};

// Plays the song and fills in the ticks and note starts (channel levels included).
Performance perform(const music::Song& song, const std::vector<std::uint8_t>& module);

// --- Harmony ---
struct Clash {
  int low = 0, high = 0;          // channels
  int lowNote = 0, highNote = 0;  // MIDI numbers
  int interval = 0;               // semitones
};
// Adds a clash to a list unless the same channels already clash on the same notes there.
void addClash(std::vector<Clash>& clashes, const Clash& clash);

struct ClashRow {
  Place place;                         // the first time it is heard
  std::vector<std::size_t> positions;  // every song position that plays it
  bool strong = false, meant = false, glide = false;
  std::vector<Clash> clashes;
};
struct OffPitch {
  Place place;
  int channel = 0, note = 0;
  int cents = 0;
  bool intoSeam = false;
};
struct Harmony {
  std::vector<ClashRow> rows;  // by pattern and row
  std::size_t rowsPlayed = 0, clashRowsPlayed = 0, strongClashRowsPlayed = 0;
  std::vector<OffPitch> offPitch;
  std::size_t unmarkedStrong() const;
};
Harmony checkHarmony(const Performance& p, const Options& options);

// --- Clicks ---
struct ChannelClicks {
  int channel = 0;
  std::string instrument;  // of the channel's most used note start
  bool pitched = false;
  std::size_t notes = 0, clicks = 0, bursts = 0;
  double highShare = 0;      // of the energy above 8 kHz, the part in the 3 ms after note starts
  double previousDb = 0;     // the previous note's level at a click, against the new note
  std::vector<Place> where;  // the clicking notes
};
std::vector<ChannelClicks> checkClicks(const Performance& p);

// --- Sound: level, bands, the loop seam ---
struct Bands {
  static constexpr std::array<double, 8> edges{60, 120, 250, 500, 1000, 2000, 4000, 8000};
  std::array<double, 9> share{};  // below the first edge, between edges, above the last
};
struct ChannelLow {
  int channel = 0;
  std::size_t notes = 0;
  int lowestNote = 0, highestNote = 0;  // MIDI
  double below120 = 0;                  // share of the channel's energy below 120 Hz
  double rmsDb = -120;                  // over the song
};
struct Seam {
  bool loops = true;
  Place from, to;
  double levelBefore = 0, levelAfter = 0;  // dBFS over 0.3 s
  double barLineChange = 0;  // dB: how the level changes across the loop's other bar lines, typically
  double bpmBefore = 0, bpmAfter = 0;
  // A change of level at the seam unlike the song's other bar lines, or of tempo.
  bool jump() const;
};
struct Level {
  double peakDb = -120, rmsDb = -120, dcShare = 0;
  std::size_t clipped = 0;
  double silentSeconds = 0;
  std::vector<double> perSecond;  // dBFS
  Bands bands;
  std::vector<ChannelLow> channels;
};
Level checkLevel(const Performance& p);
Seam checkSeam(const Performance& p, const Options& options);

// --- Repetition ---
struct BarCount {
  Place place;
  std::size_t timesPerLoop = 0;
  double perHour = 0;
};
struct ChannelRepeat {
  int channel = 0;
  std::size_t bars = 0;  // bars of the loop in which the channel plays
  BarCount most;
};
struct Repetition {
  std::size_t patterns = 0, patternsPlayed = 0;
  std::size_t bars = 0, distinctBars = 0;
  double loopSeconds = 0;
  std::size_t loopRows = 0;
  BarCount opening, most;
  std::vector<ChannelRepeat> channels;
};
Repetition checkRepetition(const Performance& p, const Options& options);

// --- Listening: what a listener hears as notes, phrases, groove and level ---
// One measure: its figure against its threshold and its verdict. A strong fault fails the
// check (with --strict); taste is reported and fails nothing.
struct Measure {
  std::string name;
  bool strong = false;
  bool fault = false;
  std::string figure;                // the figure, and the threshold it is held to
  std::vector<std::string> details;  // where, channel by channel
};

// A note as a listener hears it on one channel: struck by a key-on, or reached legato (a
// slide or portamento that comes to rest on another note).
struct HeardNote {
  std::size_t tick = 0;
  int midi = 0;  // 0: no pitch
  bool legato = false;
};
// The notes heard on each channel once through, and whether most of the channel's note starts
// have no pitch (a drum).
struct Heard {
  std::array<std::vector<HeardNote>, channels> notes;
  std::array<bool, channels> drum{};
  std::array<std::size_t, channels> lostRepeats{};     // portamentos to the note already sounding
  std::array<std::set<std::size_t>, channels> keyOns;  // the ticks of each channel's key-ons
};
Heard hearNotes(const Performance& p);

// The sample at which the loop starts; the tick that holds a sample.
std::uint64_t loopStart(const Performance& p);
std::size_t tickAt(const Performance& p, std::uint64_t sample);

// Loudness of the loop, silences inside it, the energy above 2 kHz, each channel against the mix.
std::vector<Measure> checkMix(const Performance& p, const Level& level, const Heard& heard);
// Phrase ends cut short, notes held through a section, legato share, held notes off the scale.
std::vector<Measure> checkPhrasing(const Performance& p, const Heard& heard);
// Drum-bar variety, and the variety and syncopation of the pitched channels' rhythms.
std::vector<Measure> checkGroove(const Performance& p, const Heard& heard, const Options& options);

// Everything, and the verdict: a song fails on an unmarked clash on a strong beat, clipping
// or a jump at the loop seam, and with --strict on the listening measures' strong faults.
struct Report {
  Harmony harmony;
  std::vector<ChannelClicks> clicks;
  Seam seam;
  Level level;
  Repetition repetition;
  std::vector<Measure> listening;
  std::vector<std::string> faults(bool strict) const;
  std::vector<std::string> strongFaults() const;  // of the listening measures
};
Report checkPerformance(const Performance& p, const Options& options);
std::string reportText(const std::string& name, const music::Song& song, const Performance& p,
                       const Report& report, const Options& options);

// printf for the report's figures; a line longer than 511 bytes is cut.
std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));

// Note names and MIDI numbers: C-4 is 60.
std::string midiName(int midi);
// The nearest note of a chip frequency and how far off it is, in cents.
struct Pitch {
  int midi = 0;
  int cents = 0;
};
Pitch chipPitch(std::uint16_t fNumber, std::uint8_t block);

}  // namespace bravik::tools::check
