#pragma once
// Files held in memory, for the tests, benchmarks and fuzz targets that want the file layer's
// answers without the disk: no traffic per input, nothing left behind. Names match exactly (the
// case-blind lookup is the real layer's, tested there). Any step can be made to fail with a
// DOS error number, for one name or for every file, and every call is counted.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace bravik::scripted {

// The steps of the file layer's calls: a read is an open, then the read of the bytes.
enum class FileStep { open, read, replace, lock };

class MemoryFiles : public platform::Files {
 public:
  // The files by name; a test puts and looks at them directly.
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;

  // Calls of read (opens), of those the ones that got past the open (reads), calls of replace.
  int opens = 0;
  int reads = 0;
  int replaces = 0;
  // The names locked now (a lock that failed is not held).
  std::set<std::string, std::less<>> locked;

  // From now on the step fails with the DOS error, of every file or of the named one (which need
  // not exist); a failure of the name comes before one of every file. Error 0 takes it back.
  void fail(FileStep step, int dosError);
  void fail(std::string_view name, FileStep step, int dosError);

  // A missing file fails its open with "file not found". A failed read has opened the file and
  // knows its length but gives none of its bytes. A failed replace keeps the previous contents.
  platform::FileRead read(std::string_view name, platform::OpenMode mode, std::size_t limit,
                          std::uint64_t offset = 0) override;
  int replace(std::string_view name, std::span<const std::uint8_t> bytes) override;
  // Nothing else runs beside a test: a lock is had at once unless it is made to fail.
  int lock(std::string_view name) override;
  void unlock(std::string_view name) override;

 private:
  int failure(std::string_view name, FileStep step) const;

  using Errors = std::array<int, 4>;  // by step; 0: the step works
  Errors everyFile_{};
  std::map<std::string, Errors, std::less<>> byName_;
};

}  // namespace bravik::scripted
