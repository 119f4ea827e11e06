#pragma once
// Files in the current directory, looked up as DOS would: an exact match first, else the one
// name that matches without regard to case. Each call opens, works and closes.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bravik::platform {

enum class OpenMode { read, readWrite };

struct FileRead {
  bool opened = false;              // false: the open failed with `error`
  int error = 0;                    // DOS error number of the failed step, 0 when all went well
  std::uint64_t length = 0;         // the file's whole length in bytes
  std::vector<std::uint8_t> bytes;  // min(limit, length - offset) bytes from the offset
};

class Files {
 public:
  virtual ~Files() = default;
  // Opens the file in the given mode, reads up to `limit` bytes from `offset` and closes it.
  // Every reader says how much it takes, so no file makes the program hold more than that.
  // Only regular files open: a folder, FIFO, device or socket fails the open with 5 (access
  // denied) at once, since an open or a read of one could block for good. An open that fails
  // gives opened = false; a later failure gives opened = true and error != 0.
  virtual FileRead read(std::string_view name, OpenMode mode, std::size_t limit, std::uint64_t offset = 0) = 0;
  // Replaces the file's whole contents, creating it when missing. Atomic: the new contents are
  // written beside it and renamed over it, so a failure keeps the previous file. Returns 0 or
  // the DOS error number.
  virtual int replace(std::string_view name, std::span<const std::uint8_t> bytes) = 0;
  // Between lock and unlock no other program of ours reads and replaces a file in the same
  // folder, so a read, a change and a replace under the lock never lose another's change.
  // Returns 0 (also where the host has no locks) or the DOS error number of a lock that
  // another holds too long.
  virtual int lock(std::string_view name) = 0;
  virtual void unlock(std::string_view name) = 0;
};

// Holds the lock of a file for as long as it lives; `error` is lock's answer, and a lock that
// was not had is not released. The name must outlive it (the game's file names are constants).
class FileLock {
 public:
  FileLock(Files& files, std::string_view name) : files_(files), name_(name), error_(files.lock(name)) {}
  ~FileLock() {
    if (error_ == 0) files_.unlock(name_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  int error() const { return error_; }

 private:
  Files& files_;
  std::string_view name_;
  int error_;
};

}  // namespace bravik::platform
