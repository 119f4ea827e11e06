#pragma once
// The lock every writer of this program holds while it reads a file, changes it and replaces
// it, so that two runs ending at once never lose one's change: an flock on the folder itself.
// The folder, not a lock file: it needs no file of its own (the folder keeps only the game's
// files, and even a folder the player may not write can be locked), it covers a file that does
// not exist yet, and it survives the file being renamed over. The kernel lets go of it when the
// process ends however it ends, so a killed run never leaves a stale lock.
#include <chrono>
#include <filesystem>

#include "host/file_descriptor.h"

namespace bravik::host {

// How long a writer waits for another to finish before it gives up.
inline constexpr std::chrono::milliseconds defaultLockPatience{5000};

class FolderLock {
 public:
  enum class Outcome {
    held,         // ours until release()
    busy,         // another writer held it for all of `patience`
    unsupported,  // the folder cannot be opened or its file system has no locks: go on without
  };

  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  Outcome acquire(const std::filesystem::path& folder, std::chrono::milliseconds patience = defaultLockPatience);
  void release();
  bool held() const { return folderFd_.valid(); }
  // The folder held; empty when none is.
  const std::filesystem::path& folder() const { return folder_; }

 private:
  FileDescriptor folderFd_;
  std::filesystem::path folder_;
};

}  // namespace bravik::host
