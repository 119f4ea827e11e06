// The module source compiler: any text either gives a SongError or a song that compiles to a
// playable module, decompiles to the same song (but for the rows marked as meant harmony, which
// only the source keeps), and writes a source that reads back the same.
#include "music_tools/song_source.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "music/module_format.h"
#include "music_tools/song_module.h"

using namespace bravik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  music::Song song;
  try {
    song = music::parseSongSource(text);
  } catch (const music::SongError& error) {
    (void)music::describeSongError(error, "fuzz.bsong");
    return 0;
  }
  std::vector<std::uint8_t> module;
  try {
    module = music::compileSong(song);
  } catch (const music::SongError&) {
    return 0;  // a song that reads but does not fit the format (too many tracks, ...)
  }
  fuzz::require(!music::moduleProblem(module).has_value(), "a compiled song is a playable module");
  music::Song back;
  try {
    back = music::decompileModule(module);
  } catch (const music::SongError&) {
    fuzz::require(false, "a compiled song decompiles");
  }
  music::Song unmarked = song;
  for (auto& pattern : unmarked.patterns) pattern.meant = {};
  fuzz::require(back == unmarked, "the module decompiles to the song it came from");
  const std::string source = music::writeSongSource(song);
  try {
    fuzz::require(music::parseSongSource(source) == song, "the written source reads back the same");
  } catch (const music::SongError&) {
    fuzz::require(false, "a written source reads back");
  }
  return 0;
}
