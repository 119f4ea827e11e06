#pragma once
// Opening and reading files that the program did not make and that anyone may have replaced:
// a FIFO, a device or a socket under a file's name could block an open or a read for good (and
// /dev/zero never ends), so only regular files are opened, and no open waits for anything.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/file_descriptor.h"

namespace bravik::host {

struct OpenedFile {
  FileDescriptor file;
  int error = 0;            // errno of the failed open; EACCES for a file that is not regular
  bool notRegular = false;  // it exists, but is a folder, FIFO, device or socket
  std::uint64_t length = 0;
  unsigned mode = 0;  // its permission bits
  uid_t owner = 0;
};

// Opens an existing regular file with the given O_RDONLY or O_RDWR flags. The open itself cannot
// block (O_NONBLOCK, taken off again once the file is known to be regular).
OpenedFile openRegularFile(const std::filesystem::path& path, int flags);

// As openRegularFile, for a file in a folder that other users may write: a link is followed
// only when both the link and the file it leads to are the user's own (or root's), so that a
// link planted there, or one leading to another user's file, never hands that file's bytes to
// the game (EACCES). A name that was no link when looked at is opened without following one.
OpenedFile openOwnFile(const std::filesystem::path& path, int flags);

struct ReadBytes {
  std::vector<std::uint8_t> bytes;
  int error = 0;  // errno of a failed read
};

// Reads up to `limit` bytes from `offset` (pread), fewer only where the file ends.
ReadBytes readAt(int fd, std::uint64_t offset, std::size_t limit);

}  // namespace bravik::host
