/*
 * Takes and drops an exclusive flock through a descriptor of the folder, trying without blocking
 * and napping between tries so that the wait can end at a deadline.
 */
#include "host/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace bravik::host {

FolderLock::Outcome FolderLock::acquire(const std::filesystem::path& folder, std::chrono::milliseconds patience) {
  // The old lock goes first: flock counts a second open of the same folder as a rival even within
  // one process, so keeping it would make this wait on itself.
  release();
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return Outcome::unsupported;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return Outcome::unsupported;  // ENOLCK and the like
    // Tested only after a failed try, so a patience of 0 still makes one attempt.
    if (std::chrono::steady_clock::now() >= deadline) return Outcome::busy;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  folderFd_ = std::move(fd);
  folder_ = folder;
  return Outcome::held;
}

void FolderLock::release() {
  if (!folderFd_.valid()) return;
  (void)::flock(folderFd_.get(), LOCK_UN);
  folderFd_ = FileDescriptor();
  folder_.clear();
}

}  // namespace bravik::host
