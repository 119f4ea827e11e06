#pragma once
// Replacing a file so that nothing is ever lost or torn, however the program ends and whoever
// else writes in the folder: the new contents go to a temporary beside the file, created
// exclusively under a name nobody can guess (so a link planted there is never followed, and a
// leftover never blocks the next run), flushed to disk, given the file's mode and (where the
// process may) its owner and group, and renamed over the file in one step; then the folder is
// flushed too. A reader sees the old file or the new one, never a short one. A link under the
// file's name is replaced, never followed; the new file is no more widely
// readable than what it led to.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "host/file_descriptor.h"

namespace bravik::host {

// The temporaries of a file named NAME are called ".NAME.new-" and six letters or digits.
inline constexpr std::size_t temporarySuffixLength = 6;
// The next six characters for a temporary's name; random unless a test says otherwise.
using TemporarySuffixes = std::function<std::string()>;
std::string randomTemporarySuffix();

class FileReplacement {
 public:
  // Creates the temporary beside `target`. error() tells when it could not. A file made new has
  // no permission beyond `widestMode` (a copy, say, no more widely readable than its source).
  explicit FileReplacement(std::filesystem::path target, const TemporarySuffixes& suffixes = randomTemporarySuffix,
                           unsigned widestMode = 0777);
  // Removes the temporary unless it has been renamed over the file.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // errno of the first step that failed; 0 while all goes well.
  int error() const { return error_; }
  const std::filesystem::path& temporary() const { return temporary_; }

  // Appends to the new contents; false (and error() set) when the write fails.
  bool write(std::span<const std::uint8_t> bytes);
  // Puts the new contents in the file's place. Returns 0 or errno; on failure the file is as
  // it was and the temporary is gone.
  int commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  FileDescriptor file_;
  bool hadTarget_ = false;
  unsigned targetMode_ = 0;
  unsigned targetOwner_ = 0;
  unsigned targetGroup_ = 0;
  bool committed_ = false;
  int error_ = 0;
};

// The whole replace in one call: 0 or errno.
int replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Whether `entry` is the name of a temporary of `fileName`: ours, or one of the numbered
// ".NAME.newN" that earlier versions of the program left when they were killed mid-write.
bool isTemporaryOf(std::string_view entry, std::string_view fileName);

// Removes the temporaries of `target` that runs killed before their rename left behind. Only
// while holding the folder's lock (folder_lock.h), when no writer of ours can be half-way.
void clearStaleTemporaries(const std::filesystem::path& target);

}  // namespace bravik::host
