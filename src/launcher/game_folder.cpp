#include "launcher/game_folder.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <system_error>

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

// The game finds its files without regard to case, as DOS did.
bool holdsArchive(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (name == "ansi.dat") return true;
  }
  return false;
}

std::optional<fs::path> installedDataFolder() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const fs::path data = (program.parent_path() / BRAVIK_DATA_FROM_BIN).lexically_normal();
  if (!fs::is_regular_file(data / archiveName, ec)) return std::nullopt;
  return data;
}

std::optional<fs::path> userDataFolder(const std::function<const char*(const char*)>& environment) {
  // The XDG rule: a relative XDG_DATA_HOME is to be ignored.
  if (const char* xdg = environment("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute())
    return fs::path(xdg);
  if (const char* home = environment("HOME"); home != nullptr && *home != 0)
    return fs::path(home) / ".local" / "share";
  return std::nullopt;
}

// The file copied whole or not at all, through the safe replace: a copy cut off half-way (a
// full disk, Ctrl-C) would stay, and since a file already there is never replaced, every later
// start would play with half the pictures. Two first starts at once copy the same file.
std::optional<std::string> copyWhole(const fs::path& from, const fs::path& to) {
  const host::OpenedFile source = host::openRegularFile(from, O_RDONLY);
  if (!source.file.valid()) return std::strerror(source.error);
  host::FileReplacement copy(to);
  constexpr std::size_t chunk = 64 * 1024;
  for (std::uint64_t at = 0; copy.error() == 0; at += chunk) {
    const host::ReadBytes read = host::readAt(source.file.get(), at, chunk);
    if (read.error != 0) return std::strerror(read.error);
    if (read.bytes.empty()) break;
    copy.write(read.bytes);
  }
  if (const int error = copy.commit(); error != 0) return std::strerror(error);
  return std::nullopt;
}

}  // namespace

GameFolder chooseGameFolder(const std::optional<fs::path>& asked, const FolderSurroundings& around) {
  if (asked) return {*asked, around.installedData};
  if (around.currentHoldsGame || !around.installedData || !around.userData) return {around.current, std::nullopt};
  return {*around.userData / "bravik", around.installedData};
}

FolderSurroundings folderSurroundings(const std::function<const char*(const char*)>& environment) {
  FolderSurroundings around;
  std::error_code ec;
  around.current = fs::current_path(ec);
  around.currentHoldsGame = holdsArchive(around.current);
  around.installedData = installedDataFolder();
  around.userData = userDataFolder(environment);
  return around;
}

std::optional<std::string> enterGameFolder(const GameFolder& game) {
  std::error_code ec;
  fs::create_directories(game.folder, ec);
  if (ec) return "cannot make the folder: " + ec.message();
  if (game.fillFrom) {
    for (fs::directory_iterator it(*game.fillFrom, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      const fs::path target = game.folder / it->path().filename();
      std::error_code there;
      if (fs::exists(fs::symlink_status(target, there))) continue;  // the player's own, or put there before
      if (const auto problem = copyWhole(it->path(), target))
        return "cannot copy " + it->path().filename().string() + " into it: " + *problem;
    }
    if (ec) return "cannot read " + game.fillFrom->string() + ": " + ec.message();
  }
  fs::current_path(game.folder, ec);
  if (ec) return "cannot go there: " + ec.message();
  return std::nullopt;
}

}  // namespace bravik::launcher
