#pragma once
// The module source text: a readable, editable form of a module, laid out like a tracker's
// pattern view (docs/module-source.md describes it).
#include <string>
#include <string_view>

#include "music_tools/song_data.h"
#include "music_tools/song_module.h"

namespace bravik::music {

// Reads a module source. Throws SongError with the line and column of the first mistake.
Song parseSongSource(std::string_view text);
// The source text of a song; parseSongSource gives the same song back.
std::string writeSongSource(const Song& song);

}  // namespace bravik::music
