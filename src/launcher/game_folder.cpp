#include "launcher/game_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <vector>

#include "host/file_replacement.h"
#include "host/regular_file.h"

#ifndef BRAVIK_DATA_FROM_BIN
#define BRAVIK_DATA_FROM_BIN "../share/bravik"
#endif

namespace bravik::launcher {
namespace {

namespace fs = std::filesystem;

// The file an installation and a play folder both hold, and without which the game cannot
// start (run-time error 2).
constexpr const char* archiveName = "Ansi.dat";
// What the player keeps in a game folder, brought along from the folder earlier versions used.
constexpr std::array<const char*, 2> playersFiles{"HighScore.Lst", "bravik.cfg"};

// The game finds its files without regard to case (ASCII letters), as DOS did.
std::string folded(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return name;
}

// The names in `folder`, folded; empty when it cannot be read.
std::set<std::string> foldedNames(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.insert(folded(it->path().filename().string()));
  return names;
}

// The entry of `folder` the game would open for `name`: the exact name first, else the first
// in name order that matches without regard to case.
std::optional<fs::path> entryFor(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(folder / name, ec))) return folder / name;
  std::optional<std::string> best;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (folded(entry) == folded(name) && (!best || entry < *best)) best = entry;
  }
  if (!best) return std::nullopt;
  return folder / *best;
}

bool holdsArchive(const fs::path& folder) { return foldedNames(folder).contains(folded(archiveName)); }

std::optional<fs::path> installedDataFolder() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const fs::path data = (program.parent_path() / BRAVIK_DATA_FROM_BIN).lexically_normal();
  if (!fs::is_regular_file(data / archiveName, ec)) return std::nullopt;
  return data;
}

std::optional<fs::path> userDataFolder(const std::function<const char*(const char*)>& environment,
                                       const HomeLookup& passwordHome) {
  // The XDG rule: a relative XDG_DATA_HOME is to be ignored.
  if (const char* xdg = environment("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute())
    return fs::path(xdg);
  if (const char* home = environment("HOME"); home != nullptr && *home != 0)
    return fs::path(home) / ".local" / "share";
  // Started without HOME (from some service managers, env -i): the home the system knows.
  if (const auto home = passwordHome(); home && home->is_absolute()) return *home / ".local" / "share";
  return std::nullopt;
}

// Makes the folder and the parents it lacks, each the user's alone: the XDG rules ask 0700 of
// the folders made, and the list holds names and drinks.
std::optional<std::string> makeFolders(const fs::path& folder) {
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    std::error_code ec;
    if (fs::is_directory(made, ec)) continue;
    if (::mkdir(made.c_str(), 0700) != 0 && !(errno == EEXIST && fs::is_directory(made, ec)))
      return std::string("cannot make the folder: ") + std::strerror(errno);
  }
  return std::nullopt;
}

// The file copied whole or not at all, through the safe replace: a copy cut off half-way (a
// full disk, Ctrl-C) would stay, and since a file already there is never replaced, every later
// start would play with half the pictures. Two first starts at once copy the same file. The
// copy is no more widely readable than its source; a source reached through a link another
// user planted is not read.
int copyWhole(const fs::path& from, const fs::path& to) {
  const host::OpenedFile source = host::openOwnFile(from, O_RDONLY);
  if (!source.file.valid()) return source.error;
  host::FileReplacement copy(to, host::randomTemporarySuffix, source.mode);
  constexpr std::size_t chunk = 64 * 1024;
  for (std::uint64_t at = 0; copy.error() == 0; at += chunk) {
    const host::ReadBytes read = host::readAt(source.file.get(), at, chunk);
    if (read.error != 0) return read.error;
    if (read.bytes.empty()) break;
    copy.write(read.bytes);
  }
  return copy.commit();
}

// A folder the user may not write: what it lacks is left out, the game plays with what it has.
bool refusesWrites(int error) { return error == EACCES || error == EPERM || error == EROFS; }

std::optional<std::string> fill(const fs::path& folder, const fs::path& from) {
  const std::set<std::string> there = foldedNames(folder);
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string name = it->path().filename().string();
    if (there.contains(folded(name))) continue;  // the player's own, or put there before
    const int error = copyWhole(it->path(), folder / name);
    if (error == 0 || (refusesWrites(error) && folded(name) != folded(archiveName))) continue;
    return "cannot copy " + name + " into it: " + std::strerror(error);
  }
  if (ec) return "cannot read " + from.string() + ": " + ec.message();
  return std::nullopt;
}

std::optional<std::string> bringAlong(const fs::path& folder, const fs::path& from) {
  for (const char* name : playersFiles) {
    const auto old = entryFor(from, name);
    if (!old) continue;
    if (const int error = copyWhole(*old, folder / name); error != 0)
      return "cannot bring " + old->string() + " along: " + std::strerror(error);
  }
  return std::nullopt;
}

}  // namespace

GameFolder chooseGameFolder(const std::optional<fs::path>& asked, const FolderSurroundings& around) {
  if (asked) return {*asked, around.installedData, std::nullopt, {}};
  if (around.currentHoldsGame || !around.installedData) return {around.current, std::nullopt, std::nullopt, {}};
  if (!around.userData)
    return {around.current, std::nullopt, std::nullopt,
            "no home folder for the game folder (HOME is not set, and the system names none): "
            "set HOME, or name a folder with --folder"};
  return {
      *around.userData / playerFolderName, around.installedData, *around.userData / earlierPlayerFolderName, {}};
}

std::optional<fs::path> homeFromPasswords() {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || *found->pw_dir == 0)
    return std::nullopt;
  return fs::path(found->pw_dir);
}

FolderSurroundings folderSurroundings(const std::function<const char*(const char*)>& environment,
                                      const HomeLookup& home) {
  FolderSurroundings around;
  std::error_code ec;
  around.current = fs::current_path(ec);
  around.currentHoldsGame = holdsArchive(around.current);
  around.installedData = installedDataFolder();
  around.userData = userDataFolder(environment, home);
  return around;
}

std::optional<std::string> enterGameFolder(const GameFolder& game) {
  if (!game.missing.empty()) return game.missing;
  std::error_code ec;
  const bool isNew = !fs::exists(fs::symlink_status(game.folder, ec));
  if (const auto problem = makeFolders(game.folder)) return problem;
  if (isNew && game.bringFrom) {
    if (const auto problem = bringAlong(game.folder, *game.bringFrom)) return problem;
  }
  if (game.fillFrom) {
    if (const auto problem = fill(game.folder, *game.fillFrom)) return problem;
  }
  fs::current_path(game.folder, ec);
  if (ec) return "cannot go there: " + ec.message();
  return std::nullopt;
}

}  // namespace bravik::launcher
