/*
 * Answers the file layer's calls from a map in memory, looking for a planned failure before it
 * hands out or changes contents. `fail` fills one table for every file and one by name, and
 * `failure` consults both for each step of read, replace and lock.
 */
#include "scripted/memory_files.h"

#include <algorithm>

#include "platform/exit.h"

namespace bravik::scripted {

namespace {
// The order of FileStep is the layout of Errors, so a new step needs a longer array.
std::size_t index(FileStep step) { return static_cast<std::size_t>(step); }
}  // namespace

void MemoryFiles::fail(FileStep step, int dosError) { everyFile_[index(step)] = dosError; }

void MemoryFiles::fail(std::string_view name, FileStep step, int dosError) {
  auto found = byName_.find(name);
  if (found == byName_.end()) found = byName_.emplace(std::string(name), Errors{}).first;
  found->second[index(step)] = dosError;
}

int MemoryFiles::failure(std::string_view name, FileStep step) const {
  // A 0 under the name falls through to the common table: with 5 set for every file, a name set to
  // 0 still fails with 5.
  if (const auto found = byName_.find(name); found != byName_.end() && found->second[index(step)] != 0)
    return found->second[index(step)];
  return everyFile_[index(step)];
}

platform::FileRead MemoryFiles::read(std::string_view name, platform::OpenMode, std::size_t limit,
                                     std::uint64_t offset) {
  ++opens;
  platform::FileRead result;
  const auto found = files.find(name);
  // A planned open error comes before the lookup's result, so it is reported for a missing file
  // too.
  result.error = failure(name, FileStep::open);
  if (result.error == 0 && found == files.end()) result.error = platform::dosError::fileNotFound;
  if (result.error != 0) return result;

  ++reads;
  result.opened = true;
  const std::vector<std::uint8_t>& contents = found->second;
  result.length = contents.size();
  result.error = failure(name, FileStep::read);
  // An offset at or past the end is no error and gives no bytes; the test also keeps the
  // subtraction below from wrapping. Of 10 bytes, offset 8 with limit 5 gives 2.
  if (result.error == 0 && offset < contents.size()) {
    const std::size_t from = static_cast<std::size_t>(offset);
    const std::size_t count = std::min(limit, contents.size() - from);
    const auto begin = contents.begin() + static_cast<std::ptrdiff_t>(from);
    result.bytes.assign(begin, begin + static_cast<std::ptrdiff_t>(count));
  }
  return result;
}

int MemoryFiles::replace(std::string_view name, std::span<const std::uint8_t> bytes) {
  ++replaces;
  if (const int error = failure(name, FileStep::replace); error != 0) return error;
  auto found = files.find(name);
  if (found == files.end()) found = files.emplace(std::string(name), std::vector<std::uint8_t>{}).first;
  found->second.assign(bytes.begin(), bytes.end());
  return 0;
}

int MemoryFiles::lock(std::string_view name) {
  if (const int error = failure(name, FileStep::lock); error != 0) return error;
  // A set holds a name once, so one unlock ends repeated locks.
  locked.emplace(name);
  return 0;
}

void MemoryFiles::unlock(std::string_view name) {
  if (const auto found = locked.find(name); found != locked.end()) locked.erase(found);
}

}  // namespace bravik::scripted
