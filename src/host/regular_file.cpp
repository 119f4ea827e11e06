#include "host/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace bravik::host {

namespace {

// The owners a file may have to be trusted as the user's: the user and the system itself.
bool trustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

OpenedFile refused() {
  OpenedFile opened;
  opened.error = EACCES;
  return opened;
}

}  // namespace

OpenedFile openOwnFile(const std::filesystem::path& path, int flags) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) return openRegularFile(path, flags);  // gives the open's error
  if (!S_ISLNK(link.st_mode)) return openRegularFile(path, flags | O_NOFOLLOW);
  if (!trustedOwner(link.st_uid)) return refused();
  OpenedFile opened = openRegularFile(path, flags);
  if (opened.file.valid() && !trustedOwner(opened.owner)) return refused();
  return opened;
}

OpenedFile openRegularFile(const std::filesystem::path& path, int flags) {
  OpenedFile opened;
  opened.file = FileDescriptor(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!opened.file.valid()) {
    opened.error = errno;
    return opened;
  }
  struct stat info {};
  if (::fstat(opened.file.get(), &info) != 0) {
    opened.error = errno;
    opened.file = FileDescriptor();
    return opened;
  }
  if (!S_ISREG(info.st_mode)) {
    opened.error = EACCES;
    opened.notRegular = true;
    opened.file = FileDescriptor();
    return opened;
  }
  // Regular files never block; the flag goes so that nothing later sees it.
  const int status = ::fcntl(opened.file.get(), F_GETFL);
  if (status != -1) (void)::fcntl(opened.file.get(), F_SETFL, status & ~O_NONBLOCK);
  opened.length = static_cast<std::uint64_t>(info.st_size);
  opened.mode = info.st_mode & 0777;
  opened.owner = info.st_uid;
  return opened;
}

ReadBytes readAt(int fd, std::uint64_t offset, std::size_t limit) {
  ReadBytes result;
  result.bytes.resize(limit);
  std::size_t got = 0;
  while (got < limit) {
    // pread may return less than asked: with limit 10 and 4 bytes read, the next call asks for 6
    // at offset + 4.
    const ssize_t n = ::pread(fd, result.bytes.data() + got, limit - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = errno;
      break;
    }
    if (n == 0) break;  // the end of the file (it may have shrunk meanwhile)
    got += static_cast<std::size_t>(n);
  }
  result.bytes.resize(got);
  return result;
}

}  // namespace bravik::host
