#include "host/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>

namespace bravik::host {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view suffixAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names drawn before giving up: with 62^6 names, only a folder that refuses every create
// (and says EEXIST for it) gets this far.
constexpr int nameAttempts = 100;

std::string temporaryPrefix(std::string_view fileName) { return "." + std::string(fileName) + ".new-"; }

// A file size limit must make the write fail (EFBIG), not end the program by SIGXFSZ half-way
// through, leaving the temporary behind and no word to the player.
void letFileSizeLimitsFailWrites() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void syncFolder(const fs::path& dir) {
  const FileDescriptor folder(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) (void)::fsync(folder.get());  // best effort: the rename has happened
}

bool isSuffix(std::string_view s) {
  return s.size() == temporarySuffixLength &&
         std::all_of(s.begin(), s.end(), [](char c) { return suffixAlphabet.find(c) != std::string_view::npos; });
}

bool isNumber(std::string_view s) {
  return !s.empty() && s.size() <= 4 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string randomTemporarySuffix() {
  // getentropy rather than getrandom: the browser's C library has only the former. Should it
  // fail, the suffix is all one letter, and the exclusive create still keeps writers apart.
  std::array<unsigned char, temporarySuffixLength> random{};
  static_assert(temporarySuffixLength <= 256, "getentropy gives at most 256 bytes a call");
  if (::getentropy(random.data(), random.size()) != 0) random.fill(0);
  std::string suffix;
  for (const unsigned char r : random) suffix += suffixAlphabet[r % suffixAlphabet.size()];
  return suffix;
}

FileReplacement::FileReplacement(fs::path target, const TemporarySuffixes& suffixes, unsigned widestMode)
    : target_(std::move(target)) {
  letFileSizeLimitsFailWrites();
  // The name itself, never what a link there points at: a link planted as the file must not
  // hand the new file its target's owner and mode. The link is replaced like a missing file.
  struct stat old {};
  const bool named = ::lstat(target_.c_str(), &old) == 0;
  hadTarget_ = named && !S_ISLNK(old.st_mode);
  if (hadTarget_) {
    targetMode_ = old.st_mode & 0777;  // never the set-user-ID, set-group-ID or sticky bit
    targetOwner_ = old.st_uid;
    targetGroup_ = old.st_gid;
  }
  // Readable by the owner alone until it has the old file's mode. A file made new gets what the
  // user's umask gives, as any new file does; in a link's place, no more than the file the link
  // led to had as well: what was read through it must not come back readable by more users.
  mode_t createMode = hadTarget_ ? 0600 : 0666 & static_cast<mode_t>(widestMode);
  struct stat linked {};
  if (named && !hadTarget_ && ::stat(target_.c_str(), &linked) == 0 && S_ISREG(linked.st_mode))
    createMode &= linked.st_mode;
  const fs::path folder = target_.parent_path();
  const std::string prefix = temporaryPrefix(target_.filename().string());
  error_ = EEXIST;
  for (int attempt = 0; attempt < nameAttempts && error_ == EEXIST; ++attempt) {
    fs::path candidate = folder / (prefix + suffixes());
    file_ = FileDescriptor(
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode));
    if (file_.valid()) {
      temporary_ = std::move(candidate);
      error_ = 0;
    } else {
      error_ = errno;
    }
  }
}

FileReplacement::~FileReplacement() {
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

bool FileReplacement::write(std::span<const std::uint8_t> bytes) {
  while (error_ == 0 && !bytes.empty()) {
    const ssize_t n = ::write(file_.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    else if (n == 0) error_ = EIO;
    else bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return error_ == 0;
}

int FileReplacement::commit() {
  if (error_ != 0) return error_;
  const int fd = file_.get();
  if (hadTarget_) {
    // The owner and group stay where the process may keep them: all of it as root, the group
    // alone for a member of it, so that a list shared by a group stays the group's.
    if (::fchown(fd, targetOwner_, targetGroup_) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), targetGroup_);
    if (::fchmod(fd, static_cast<mode_t>(targetMode_)) != 0) error_ = errno;
  }
  if (error_ == 0 && ::fsync(fd) != 0) error_ = errno;
  if (!file_.close() && error_ == 0) error_ = errno;
  if (error_ == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error_ = errno;
  if (error_ != 0) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return error_;
  }
  committed_ = true;
  syncFolder(target_.parent_path());
  return 0;
}

int replaceFile(const fs::path& target, std::span<const std::uint8_t> bytes) {
  FileReplacement replacement(target);
  replacement.write(bytes);
  return replacement.commit();
}

bool isTemporaryOf(std::string_view entry, std::string_view fileName) {
  const std::string prefix = temporaryPrefix(fileName);
  if (entry.starts_with(prefix)) return isSuffix(entry.substr(prefix.size()));
  const std::string numbered = "." + std::string(fileName) + ".new";
  return entry.starts_with(numbered) && isNumber(entry.substr(numbered.size()));
}

void clearStaleTemporaries(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string fileName = target.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!isTemporaryOf(entry, fileName)) continue;
    std::error_code statusError;
    // Only the regular files a write of ours made; a link or folder of that name is not ours.
    if (fs::symlink_status(it->path(), statusError).type() == fs::file_type::regular) ::unlink(it->path().c_str());
  }
}

}  // namespace bravik::host
