/*
 * Moves whole files between disk and memory. An OutputFile chooses in its constructor between
 * replacement_, for a regular or new file, and stream_, for anything else that exists, and write
 * and finish follow that choice. The first failure stays in error_ and turns later calls into
 * false, so a failed constructor shows at the first write. A replacement is committed only in
 * finish, which has to follow the last write.
 */
#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bravik::tools {

// Only exact multiples are shortened, so nothing is rounded: 67108864 gives "64 MiB", 1572864
// stays "1572864 bytes".
std::string sizeText(std::uint64_t bytes) {
  constexpr std::uint64_t mebibyte = 1u << 20;
  if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::optional<std::vector<std::uint8_t>> readInputFile(const std::string& name, std::size_t limit,
                                                       std::string& error, std::string_view limitIs) {
  // An ordinary open, as any tool's: a FIFO the user names (<(...)) is read like a file, and the
  // limit bounds what a device that never ends can give.
  const host::FileDescriptor file(::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) {
    error = std::string("cannot open the file (") + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(65536);
  for (;;) {
    const ssize_t n = ::read(file.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read the file (") + std::strerror(errno) + ")";
      return std::nullopt;
    }
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    // Tested after each chunk, so memory overshoots the limit by one chunk at most, and a file of
    // exactly `limit` bytes passes.
    if (bytes.size() > limit) {
      error = "the file is larger than " + sizeText(limit) + ", " + std::string(limitIs);
      return std::nullopt;
    }
  }
}

OutputFile::OutputFile(const std::string& name) {
  struct stat info {};
  // stat follows symbolic links, so a link to a device is written into as well. A name that stat
  // cannot find goes on to the replacement.
  if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      failed("cannot create the file", EISDIR);
      return;
    }
    stream_ = host::FileDescriptor(::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!stream_.valid()) failed("cannot open the file", errno);
    return;
  }
  replacement_ = std::make_unique<host::FileReplacement>(name);
  if (replacement_->error() != 0) failed("cannot create the file", replacement_->error());
}

OutputFile::~OutputFile() = default;

void OutputFile::failed(const char* what, int errorNumber) {
  if (error_.empty()) error_ = std::string(what) + " (" + std::strerror(errorNumber) + ")";
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (!error_.empty()) return false;
  if (replacement_) {
    if (!replacement_->write(bytes)) failed("cannot write the file", replacement_->error());
    return error_.empty();
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(stream_.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 sets no errno, hence EIO; going on instead could loop forever.
    if (n <= 0) {
      failed("cannot write the file", n < 0 ? errno : EIO);
      return false;
    }
    // One call may take only part: 4 of 10 bytes written leaves 6 for the next round.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool OutputFile::finish() {
  // After a failed write this returns before commit, so a partial replacement is not put in place.
  if (!error_.empty()) return false;
  if (replacement_) {
    if (const int e = replacement_->commit(); e != 0) failed("cannot write the file", e);
  } else if (!stream_.close()) {
    failed("cannot write the file", errno);
  }
  return error_.empty();
}

bool writeOutputFile(const std::string& name, std::span<const std::uint8_t> bytes, std::string& error) {
  OutputFile file(name);
  const bool written = file.write(bytes) && file.finish();
  error = file.error();
  return written;
}

}  // namespace bravik::tools
