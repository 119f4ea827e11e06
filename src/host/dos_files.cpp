#include "host/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "host/file_replacement.h"
#include "host/regular_file.h"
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

// A name part in the host's UTF-8.
std::string hostName(std::string_view part, const platform::CodePage& codePage) {
  std::string out;
  for (const char c : part) {
    // Bytes below 80h stay as they are: a name holds no pictures of the control codes.
    const auto byte = static_cast<std::uint8_t>(c);
    platform::appendUtf8(out, byte < 0x80 ? char32_t{byte} : codePage.glyph(byte));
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
Resolved resolve(const fs::path& folder, std::string_view name, const platform::CodePage& codePage) {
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
    const bool badByte =
        std::any_of(part.begin(), part.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x20; });
    if (part.empty() || part == ".." || badByte) return {platform::dosError::pathNotFound, {}, false};
    if (part == ".") {
      if (last) return {platform::dosError::fileNotFound, {}, false};
      continue;
    }
    const std::string host = hostName(part, codePage);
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

// Anything but a regular file (a folder, FIFO, device, socket) under the name.
bool notRegular(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  return !ec && status.type() != fs::file_type::regular;
}

// A link that points at nothing: it reads as a missing file, so it is replaced as one (the
// replace puts a file in the link's place and never follows it).
bool danglingLink(const fs::path& path) {
  struct stat link {};
  struct stat target {};
  return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::stat(path.c_str(), &target) != 0 &&
         errno == ENOENT;
}

}  // namespace

platform::FileRead DosFiles::read(std::string_view name, platform::OpenMode mode, std::size_t limit,
                                  std::uint64_t offset) {
  platform::FileRead result;
  const Resolved where = resolve(folder_, name, codePage_);
  if (where.error != 0) {
    result.error = where.error;
  } else if (!where.exists) {
    result.error = platform::dosError::fileNotFound;
  } else if (mode == platform::OpenMode::readWrite && !notRegular(where.path) && !writable(where.path)) {
    result.error = platform::dosError::accessDenied;
  }
  if (result.error != 0) return result;

  const OpenedFile file = openOwnFile(where.path, mode == platform::OpenMode::read ? O_RDONLY : O_RDWR);
  if (!file.file.valid()) {
    result.error = dosErrorOf(file.error, platform::dosError::accessDenied);
    return result;
  }
  result.opened = true;
  result.length = file.length;
  const std::uint64_t available = offset < file.length ? file.length - offset : 0;
  ReadBytes read =
      readAt(file.file.get(), offset, static_cast<std::size_t>(std::min<std::uint64_t>(available, limit)));
  if (read.error != 0) result.error = platform::dosError::readPastEnd;  // the run-time's disk read error
  result.bytes = std::move(read.bytes);
  return result;
}

int DosFiles::replace(std::string_view name, std::span<const std::uint8_t> bytes) {
  const Resolved where = resolve(folder_, name, codePage_);
  if (where.error != 0) return where.error;
  if (where.exists && !danglingLink(where.path) && (notRegular(where.path) || !writable(where.path)))
    return platform::dosError::accessDenied;
  // Under the lock no other run of ours is half-way through a write here: any temporary of
  // this file is a leftover of one that was killed, and goes.
  if (lock_.held() && lock_.folder() == where.path.parent_path()) clearStaleTemporaries(where.path);
  const int hostError = replaceFile(where.path, bytes);
  return hostError == 0 ? 0 : dosErrorOf(hostError, platform::dosError::writeFailed);
}

int DosFiles::lock(std::string_view name) {
  const Resolved where = resolve(folder_, name, codePage_);
  // A name that leads nowhere is left to the read or replace that follows to report.
  if (where.error != 0) return 0;
  const fs::path folder = where.path.parent_path();
  if (lock_.held() && lock_.folder() == folder) return 0;
  if (lock_.acquire(folder, lockPatience_) == FolderLock::Outcome::busy) return platform::dosError::lockViolation;
  return 0;
}

void DosFiles::unlock(std::string_view) { lock_.release(); }

}  // namespace bravik::host
