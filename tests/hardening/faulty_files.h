#pragma once
// A file layer that fails on demand. It passes every call to the machine's files and counts
// them; the call chosen fails in the way asked for: its open, its read (after the open, with
// half the bytes), or, for a replace, the write of the new contents (which leaves the previous
// file as it was, since a replace is written beside the file and renamed over it).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace bravik::hardening {

enum class Fault { open, read, replace };

struct FileCall {
  std::string name;
  bool isReplace = false;
};

class FaultyFiles : public platform::Files {
 public:
  explicit FaultyFiles(platform::Files& inner) : inner_(inner) {}

  // The call numbered `index` (from 0) fails with the DOS error.
  void failCall(std::size_t index, Fault fault, int dosError) {
    target_ = index;
    fault_ = fault;
    error_ = dosError;
  }

  platform::FileRead read(std::string_view name, platform::OpenMode mode, std::size_t limit,
                          std::uint64_t offset = 0) override {
    const std::size_t index = record(name, false);
    if (target_ && *target_ == index) {
      fired_ = fault_ == Fault::open;
      if (fault_ == Fault::open) {
        platform::FileRead failed;
        failed.error = error_;
        return failed;
      }
      platform::FileRead partial = inner_.read(name, mode, limit, offset);
      if (partial.opened) {  // a read fault needs a file that opens
        fired_ = true;
        partial.bytes.resize(partial.bytes.size() / 2);
        partial.error = error_;
      }
      return partial;
    }
    return inner_.read(name, mode, limit, offset);
  }

  int replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
    const std::size_t index = record(name, true);
    if (target_ && *target_ == index) {
      fired_ = true;
      return error_;
    }
    return inner_.replace(name, bytes);
  }

  // Locks are passed on and not counted: the sweep fails the reads and writes under them.
  int lock(std::string_view name) override { return inner_.lock(name); }
  void unlock(std::string_view name) override { inner_.unlock(name); }

  const std::vector<FileCall>& calls() const { return calls_; }
  // Whether the chosen fault happened (a read fault on a file that does not open cannot).
  bool fired() const { return fired_; }

 private:
  std::size_t record(std::string_view name, bool isReplace) {
    calls_.push_back({std::string(name), isReplace});
    return calls_.size() - 1;
  }

  platform::Files& inner_;
  std::vector<FileCall> calls_;
  std::optional<std::size_t> target_;
  Fault fault_ = Fault::open;
  int error_ = 0;
  bool fired_ = false;
};

}  // namespace bravik::hardening
