#pragma once
// The module compiler and decompiler: a Song to the exact bytes of a module file and back.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "music_tools/song_data.h"

namespace bravik::music {

// A song that cannot be written, a file that is no valid module, or a source with a mistake.
// line and column count from 1; 0 when the problem has no place in a source.
class SongError : public std::runtime_error {
 public:
  explicit SongError(const std::string& message, std::size_t line = 0, std::size_t column = 0)
      : std::runtime_error(message), line_(line), column_(column) {}
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }

 private:
  std::size_t line_;
  std::size_t column_;
};

// "FILE:LINE:COLUMN: MESSAGE" (or "FILE: MESSAGE" without a place).
std::string describeSongError(const SongError& error, const std::string& fileName);

// Why an event is outside the module format, or nullptr when it fits.
const char* songEventProblem(const SongEvent& event);
// Same for a title or instrument name of at most maxLength characters.
const char* songNameProblem(const std::string& name, std::size_t maxLength);

// The module file: equal tracks shared between patterns, runs of empty rows as skip items.
// Throws SongError when the song does not fit the format.
std::vector<std::uint8_t> compileSong(const Song& song);
// Any valid module back into a Song; throws SongError naming what is wrong with the file.
Song decompileModule(std::span<const std::uint8_t> bytes);

}  // namespace bravik::music
