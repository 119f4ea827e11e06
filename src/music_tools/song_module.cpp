#include "music_tools/song_module.h"

#include <algorithm>
#include <map>

#include "music/module_format.h"
#include "platform/byte_reader.h"

namespace bravik::music {

namespace {

std::size_t registersOffset(std::size_t index) {
  return layout::firstInstrument + layout::instrumentStride * index;
}
// The name fills the 23 bytes that end where the instrument's registers begin.
std::size_t nameOffset(std::size_t index) { return registersOffset(index) - songNameLength; }

// Writes no terminator and checks no length: the target must already be zeroed and the text must
// have passed songNameProblem, or it would run into the bytes behind its field.
void putText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// A name stored in an unread block: printable ASCII padded with zero bytes. Anything else in
// those bytes (they carry nothing the player uses) gives an empty name.
std::string getText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
  std::string text;
  std::size_t i = 0;
  for (; i < length && bytes[at + i] != 0; ++i) text.push_back(static_cast<char>(bytes[at + i]));
  // After the first zero only zeros may follow: 'A', 'B', 0, 'C' is taken for stray bytes and
  // gives an empty name, not "AB". A name of full length has no zero at all.
  for (; i < length; ++i)
    if (bytes[at + i] != 0) return {};
  return songNameProblem(text, length) ? std::string() : text;
}

// Three bytes: parameter, instrument low bits over effect, then note, octave and the instrument's
// fifth bit. Note 1, octave 4, instrument 17, effect 4, parameter 32 gives 20 14 19 in hex. A
// parameter of at most 127 leaves the top bit of the first byte clear, which is how getTrack tells
// an event from a skip item.
void putEvent(std::vector<std::uint8_t>& out, const SongEvent& e) {
  out.push_back(e.parameter);
  out.push_back(static_cast<std::uint8_t>(static_cast<int>(e.effect) | ((e.instrument & 0x0F) << 4)));
  out.push_back(static_cast<std::uint8_t>((e.instrument >> 4) | (e.octave << 1) | (e.note << 4)));
}

void putTrack(std::vector<std::uint8_t>& out, const SongTrack& track) {
  std::size_t row = 0;
  while (row < songRows) {
    if (track[row]) {
      putEvent(out, *track[row]);
      ++row;
      continue;
    }
    // The row at hand is empty, so the run is at least 1 and the item 0x80, which getTrack
    // refuses, is never written. A wholly empty track becomes the single byte 0xC0 (0x80 + 64).
    std::size_t run = 0;
    while (row + run < songRows && !track[row + run]) ++run;
    out.push_back(static_cast<std::uint8_t>(0x80 | run));  // a run is at most 64 rows
    row += run;
  }
}

// Low byte first: 0x0123 is written as 23 01.
void putWord(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

std::string patternPlace(std::size_t pattern, std::size_t channel, std::size_t row) {
  return "pattern " + std::to_string(pattern) + ", channel " + std::to_string(channel) + ", row " +
         std::to_string(row);
}

void checkSong(const Song& song) {
  if (song.patterns.empty()) throw SongError("the song has no patterns");
  // The place reported is the first pattern too many, index 256.
  if (song.patterns.size() > songMaxPatterns)
    throw SongError("the song has more than 256 patterns", song.patterns[songMaxPatterns].sourceLine, 1);
  if (song.order.empty()) throw SongError("the order list is empty");
  if (song.order.size() > songMaxOrder) throw SongError("the order list has more than 128 entries");
  for (std::uint8_t p : song.order)
    if (p >= song.patterns.size())
      throw SongError("the order list names pattern " + std::to_string(p) + ", which does not exist");
  if (const char* problem = songNameProblem(song.title, songTitleLength))
    throw SongError(std::string("title: ") + problem);
  for (std::size_t i = 0; i < songInstruments; ++i)
    if (const char* problem = songNameProblem(song.instruments[i].name, songNameLength))
      throw SongError("instrument " + std::to_string(i + 1) + ": " + problem);
  for (std::size_t p = 0; p < song.patterns.size(); ++p)
    for (std::size_t c = 0; c < songChannels; ++c)
      for (std::size_t r = 0; r < songRows; ++r)
        if (const auto& cell = song.patterns[p].channels[c][r])
          if (const char* problem = songEventProblem(*cell))
            throw SongError(patternPlace(p, c, r) + ": " + problem, song.patterns[p].sourceLine, 1);
}

// Tracks numbered in order of first use, pattern by pattern, channel by channel.
struct TrackTable {
  // Points into the song's own patterns, so the song must stay alive and unchanged while the table
  // is in use.
  std::vector<const SongTrack*> tracks;
  std::vector<std::size_t> numbers;  // per pattern and channel
};

// Compares whole tracks by content, so a pattern of nine empty channels adds one track and nine
// equal numbers.
TrackTable numberTracks(const Song& song) {
  TrackTable table;
  for (const auto& pattern : song.patterns) {
    for (const auto& track : pattern.channels) {
      auto found =
          std::find_if(table.tracks.begin(), table.tracks.end(), [&](const SongTrack* t) { return *t == track; });
      if (found == table.tracks.end()) {
        // Tested only when a new track is needed: a song with exactly 576 different tracks passes,
        // however often it repeats them.
        if (table.tracks.size() == songMaxTracks)
          throw SongError("the song needs more than 576 different tracks", pattern.sourceLine, 1);
        table.numbers.push_back(table.tracks.size());
        table.tracks.push_back(&track);
      } else {
        table.numbers.push_back(static_cast<std::size_t>(found - table.tracks.begin()));
      }
    }
  }
  return table;
}

SongEvent getEvent(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
  SongEvent e;
  e.parameter = b0 & 0x7F;
  e.effect = static_cast<Effect>(b1 & 0x0F);
  // Five bits can hold up to 31, so the result still has to go through songEventProblem, which
  // stops at 26.
  e.instrument = static_cast<std::uint8_t>((b1 >> 4) | ((b2 & 1) << 4));
  e.octave = (b2 >> 1) & 7;
  e.note = static_cast<std::uint8_t>(b2 >> 4);
  // Clearing it also makes tracks that differ only in such octaves equal, so compiling again
  // shares them.
  if (e.note == 0) e.octave = 0;  // an octave without a note is never read
  return e;
}

SongTrack getTrack(platform::ByteReader& in, std::size_t number) {
  SongTrack track{};
  std::size_t row = 0;
  while (row < songRows) {
    const std::uint8_t b = in.u8();
    if (in.failed()) break;
    if (b & 0x80) {
      if (b == 0x80) throw SongError("track " + std::to_string(number) + " holds a skip item of no rows");
      // A skip may reach past row 63; that just ends the track, as the loop condition is tested
      // before the next cell is written.
      row += b & 0x7Fu;
      continue;
    }
    const std::uint8_t b1 = in.u8();
    const std::uint8_t b2 = in.u8();
    const SongEvent e = getEvent(b, b1, b2);
    if (const char* problem = songEventProblem(e))
      throw SongError("track " + std::to_string(number) + ", row " + std::to_string(row) + ": " + problem);
    track[row++] = e;
  }
  if (in.failed()) throw SongError("the file ends inside track " + std::to_string(number));
  return track;
}

}  // namespace

std::string describeSongError(const SongError& error, const std::string& fileName) {
  if (error.line() == 0) return fileName + ": " + error.what();
  return fileName + ":" + std::to_string(error.line()) + ":" + std::to_string(error.column()) + ": " +
         error.what();
}

// Returns the first problem found. Note 0 and instrument 0 pass, as they mean none; the last two
// tests narrow the general 0..127 parameter range for particular effects.
const char* songEventProblem(const SongEvent& e) {
  if (e.note > 12) return "a note is 1..12 (C..B)";
  if (e.octave > 7) return "an octave is 0..7";
  if (e.instrument > songInstruments) return "an instrument is 1..26";
  if (static_cast<int>(e.effect) >= effectNumbers) return "an effect is 0..F";
  if (e.parameter > 127) return "a parameter is 0..127";
  if (e.effect == Effect::setVolume && e.parameter > 63) return "a volume (effect 4) is 0..63";
  if ((e.effect == Effect::operatorLevels || e.effect == Effect::extended) && e.parameter > 99)
    return "effects 3 and 9 take two decimal digits, 0..99";
  return nullptr;
}

const char* songNameProblem(const std::string& name, std::size_t maxLength) {
  if (name.size() > maxLength)
    return maxLength == songTitleLength ? "a title is at most 48 characters" : "a name is at most 23 characters";
  // Bytes above 0x7E are refused whether char is signed (they are negative, below 0x20) or
  // unsigned. The quote is refused because the text source has no way to escape it.
  for (char c : name)
    if (c < 0x20 || c > 0x7E || c == '"') return "a name holds printable ASCII characters other than '\"'";
  return nullptr;
}

std::vector<std::uint8_t> compileSong(const Song& song) {
  checkSong(song);
  const TrackTable table = numberTracks(song);
  // The buffer is exactly as long as the header, so the first putWord below lands at the pattern
  // table's offset; the zeros serve as padding for names and unused order entries.
  std::vector<std::uint8_t> out(layout::patternTable, 0);
  putText(out, 0, song.title);
  for (std::size_t i = 0; i < songInstruments; ++i) {
    putText(out, nameOffset(i), song.instruments[i].name);
    std::copy(song.instruments[i].registers.begin(), song.instruments[i].registers.end(),
              out.begin() + static_cast<std::ptrdiff_t>(registersOffset(i)));
  }
  out[layout::songLength] = static_cast<std::uint8_t>(song.order.size());
  // Stored as the last index, so 256 patterns still fit a byte as 255. checkSong has ruled out an
  // empty list, for which the subtraction would wrap.
  out[layout::lastPattern] = static_cast<std::uint8_t>(song.patterns.size() - 1);
  std::copy(song.order.begin(), song.order.end(), out.begin() + layout::orderList);
  // Nine words per pattern, then the record count, then the records. One pattern of empty tracks
  // takes 18 + 2 + 3 bytes after the header.
  for (std::size_t number : table.numbers) putWord(out, number);
  putWord(out, table.tracks.size());
  for (std::size_t t = 0; t < table.tracks.size(); ++t) {
    putWord(out, t);
    putTrack(out, *table.tracks[t]);
  }
  // Known only now, since sharing tracks and skipping rows decide the size.
  if (out.size() > layout::maxModuleSize)
    throw SongError("the module would be " + std::to_string(out.size()) +
                    " bytes; a module is at most 65535 bytes");
  return out;
}

Song decompileModule(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > layout::maxModuleSize) throw SongError("a module is at most 65535 bytes");
  // Makes the direct indexing of header bytes below stay inside the span; what follows the header
  // goes through the reader.
  if (bytes.size() < layout::patternTable) throw SongError("the file ends inside the module header");
  Song song;
  song.title = getText(bytes, 0, songTitleLength);
  for (std::size_t i = 0; i < songInstruments; ++i) {
    song.instruments[i].name = getText(bytes, nameOffset(i), songNameLength);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(registersOffset(i)), 11,
                song.instruments[i].registers.begin());
  }
  const std::size_t songLength = bytes[layout::songLength];
  const std::size_t patternCount = bytes[layout::lastPattern] + 1u;
  if (songLength > songMaxOrder) throw SongError("the song length is above 128");
  // A length of 0 plays the pattern of position 0 just as a length of 1 does.
  for (std::size_t i = 0; i < std::max<std::size_t>(songLength, 1); ++i) {
    song.order.push_back(bytes[layout::orderList + i]);
    if (song.order.back() >= patternCount)
      throw SongError("order list entry " + std::to_string(i) + " names pattern " +
                      std::to_string(song.order.back()) + ", beyond the last pattern");
  }
  platform::ByteReader in(bytes);
  in.seek(layout::patternTable);
  std::vector<std::size_t> numbers;
  for (std::size_t i = 0; i < patternCount * songChannels; ++i) numbers.push_back(in.u16le());
  const std::size_t trackCount = in.u16le();
  // One test after the reads covers the whole table and the record count.
  if (in.failed()) throw SongError("the file ends inside the pattern table");
  // Records may come in any order and leave numbers out, so they are gathered by number before the
  // patterns are filled.
  std::map<std::size_t, SongTrack> tracks;
  for (std::size_t i = 0; i < trackCount; ++i) {
    const std::size_t number = in.u16le();
    if (in.failed()) throw SongError("the file ends before track record " + std::to_string(i));
    if (number >= songMaxTracks) throw SongError("track number " + std::to_string(number) + " is above 575");
    tracks[number] = getTrack(in, number);  // a later record of the same number wins
  }
  song.patterns.resize(patternCount);
  // Entry 20 is pattern 2, channel 2. Shared tracks are copied into each pattern; compileSong
  // finds them equal again, while a record that no pattern names is dropped.
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    auto found = tracks.find(numbers[i]);
    if (found == tracks.end())
      throw SongError("pattern " + std::to_string(i / songChannels) + ", channel " +
                      std::to_string(i % songChannels) + " names track " + std::to_string(numbers[i]) +
                      ", which no record carries");
    song.patterns[i / songChannels].channels[i % songChannels] = found->second;
  }
  return song;
}

}  // namespace bravik::music
