#include "host/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/utf8.h"

namespace bravik::host {

namespace fs = std::filesystem;

namespace {

constexpr int tooManyOpenFiles = 4;  // DOS error 4

// The DOS error number closest to a host error.
int dosErrorOf(int hostError, int fallback) {
  switch (hostError) {
    case ENOENT: return platform::dosError::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return platform::dosError::pathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return platform::dosError::accessDenied;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO: return platform::dosError::writeFailed;
    default: return fallback;
  }
}

// A CP437 name part in the host's UTF-8.
std::string hostName(std::string_view part) {
  std::string out;
  for (const char c : part) {
    // Bytes below 80h stay as they are: a name holds no pictures of the control codes.
    const auto byte = static_cast<std::uint8_t>(c);
    platform::appendUtf8(out, byte < 0x80 ? char32_t{byte} : platform::cp437ToUnicode[byte]);
  }
  return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The entry of `dir` named `name`: the exact name, else the first (in name order) of those
// that match without regard to case, so that a folder holding several gives one answer.
std::optional<fs::path> findEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(dir / name, ec))) return dir / name;
  std::optional<std::string> best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (sameIgnoringCase(entry, name) && (!best || entry < *best)) best = entry;
  }
  if (!best) return std::nullopt;
  return dir / *best;
}

struct Resolved {
  int error = 0;
  fs::path path;
  bool exists = false;
};

// Finds a name inside the folder. Kept safe: an absolute name, a drive letter or a ".." part
// could reach outside the folder, so they give 3 (path not found), as a missing folder would.
Resolved resolve(const fs::path& folder, std::string_view name) {
  if (name.empty()) return {platform::dosError::fileNotFound, {}, false};
  if (name.size() >= 2 && name[1] == ':') return {platform::dosError::pathNotFound, {}, false};
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '\\' || name[i] == '/') {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  fs::path dir = folder;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const bool last = i + 1 == parts.size();
    const bool badByte = std::any_of(part.begin(), part.end(),
                                     [](char c) { return static_cast<std::uint8_t>(c) < 0x20; });
    if (part.empty() || part == ".." || badByte) return {platform::dosError::pathNotFound, {}, false};
    if (part == ".") {
      if (last) return {platform::dosError::fileNotFound, {}, false};
      continue;
    }
    const std::string host = hostName(part);
    const auto found = findEntry(dir, host);
    if (last) return found ? Resolved{0, *found, true} : Resolved{0, dir / host, false};
    std::error_code ec;
    if (!found || !fs::is_directory(*found, ec)) return {platform::dosError::pathNotFound, {}, false};
    dir = *found;
  }
  return {platform::dosError::fileNotFound, {}, false};
}

bool writable(const fs::path& path) {
  std::error_code ec;
  const auto perms = fs::status(path, ec).permissions();
  return !ec && (perms & fs::perms::owner_write) != fs::perms::none;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and says whether the close succeeded.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// A new file beside the target, never one that is already there.
std::pair<int, fs::path> createTemporary(const fs::path& target, int& error) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate = target.parent_path() /
                         ("." + target.filename().string() + ".new" + std::to_string(attempt));
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return {fd, candidate};
    if (errno != EEXIST) {
      error = dosErrorOf(errno, platform::dosError::writeFailed);
      return {-1, {}};
    }
  }
  error = platform::dosError::writeFailed;
  return {-1, {}};
}

void syncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);  // best effort: the rename has already happened
  ::close(fd);
}

}  // namespace

platform::FileRead DosFiles::read(std::string_view name, platform::OpenMode mode, std::size_t limit) {
  platform::FileRead result;
  const Resolved where = resolve(folder_, name);
  std::error_code ec;
  if (where.error != 0) {
    result.error = where.error;
  } else if (!where.exists) {
    result.error = platform::dosError::fileNotFound;
  } else if (fs::is_directory(where.path, ec) ||
             (mode == platform::OpenMode::readWrite && !writable(where.path))) {
    result.error = platform::dosError::accessDenied;
  }
  if (result.error != 0) return result;

  const int flags = (mode == platform::OpenMode::read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  FileDescriptor file(::open(where.path.c_str(), flags));
  if (file.get() < 0) {
    result.error = dosErrorOf(errno, platform::dosError::accessDenied);
    return result;
  }
  result.opened = true;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    result.error = platform::dosError::readPastEnd;
    return result;
  }
  result.length = static_cast<std::uint64_t>(info.st_size);
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(result.length, limit));
  result.bytes.resize(wanted);
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(file.get(), result.bytes.data() + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = platform::dosError::readPastEnd;  // the run-time's disk read error
      break;
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  result.bytes.resize(got);
  return result;
}

int DosFiles::replace(std::string_view name, std::span<const std::uint8_t> bytes) {
  const Resolved where = resolve(folder_, name);
  if (where.error != 0) return where.error;
  std::error_code ec;
  if (where.exists && (fs::is_directory(where.path, ec) || !writable(where.path)))
    return platform::dosError::accessDenied;

  int error = 0;
  auto [fd, temporary] = createTemporary(where.path, error);
  if (fd < 0) return error;
  FileDescriptor file(fd);
  if (where.exists) {
    const auto perms = fs::status(where.path, ec).permissions();
    if (!ec) (void)::fchmod(fd, static_cast<mode_t>(perms) & 07777);
  }
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = file.close();
  if (!written || !closed || ::rename(temporary.c_str(), where.path.c_str()) != 0) {
    const int hostError = errno;
    ::unlink(temporary.c_str());
    return dosErrorOf(hostError, platform::dosError::writeFailed);
  }
  syncFolder(where.path.parent_path());
  return 0;
}

}  // namespace bravik::host
