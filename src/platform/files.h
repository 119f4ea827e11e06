#pragma once
// Files in the current directory, looked up as DOS would: an exact match first, else the one
// name that matches without regard to case. Each call opens, works and closes.
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace bravik::platform {

enum class OpenMode { read, readWrite };

struct FileRead {
  bool opened = false;          // false: the open failed with `error`
  int error = 0;                // DOS error number of the failed step, 0 when all went well
  std::uint64_t length = 0;     // the file's whole length in bytes
  std::vector<std::uint8_t> bytes;  // its first min(length, limit) bytes
};

class Files {
 public:
  virtual ~Files() = default;
  // Opens the file in the given mode, reads up to `limit` bytes from its start and closes it.
  // An open that fails gives opened = false; a later failure gives opened = true and error != 0.
  virtual FileRead read(std::string_view name, OpenMode mode,
                        std::size_t limit = std::numeric_limits<std::size_t>::max()) = 0;
  // Replaces the file's whole contents, creating it when missing. Atomic: the new contents are
  // written beside it and renamed over it, so a failure keeps the previous file. Returns 0 or
  // the DOS error number.
  virtual int replace(std::string_view name, std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace bravik::platform
