#pragma once
// Where the game plays. Its files are those of the current folder, as under DOS, so the
// launcher picks the folder and goes there before the game starts:
//   - --folder DIR: that folder;
//   - the current folder when it holds the game's pictures (Ansi.dat), or when this bravik is
//     not an installed one (run from its build tree, or from a folder with copies of its
//     files): as the game always did;
//   - else, for an installed bravik, the player's own game folder in the XDG data folder
//     ($XDG_DATA_HOME/bravik-player, ~/.local/share/bravik-player by default). Not
//     .../share/bravik: an installation into ~/.local (the XDG data folder's own prefix) puts
//     its data there, and the player's list and edited songs must never be among its files.
// A folder is filled from the installed data with what it lacks (names matched without regard
// to case, as the game finds them), never more: the player's bravik.cfg and HighScore.Lst,
// and any file put there, are left as they are. The folders made are the user's alone (0700).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace bravik::launcher {

// The player's game folder in the XDG data folder, and the one earlier versions played in.
inline constexpr char playerFolderName[] = "bravik-player";
inline constexpr char earlierPlayerFolderName[] = "bravik";

struct FolderSurroundings {
  std::filesystem::path current;
  bool currentHoldsGame = false;                       // Ansi.dat is there (in any case)
  std::optional<std::filesystem::path> installedData;  // the data folder of an installed bravik
  std::optional<std::filesystem::path> userData;       // $XDG_DATA_HOME, else ~/.local/share
};

struct GameFolder {
  std::filesystem::path folder;
  std::optional<std::filesystem::path> fillFrom;  // the installed data, for what the folder lacks
  // The folder earlier versions played in: when `folder` is made, the player's high scores and
  // settings there come along.
  std::optional<std::filesystem::path> bringFrom;
  std::string missing;  // not empty: there is no folder to play in, and this says why
};

// Pure: the folder for the surroundings and the --folder option, if given.
GameFolder chooseGameFolder(const std::optional<std::filesystem::path>& asked, const FolderSurroundings& around);

// The home folder as the password database has it, for a process without HOME.
using HomeLookup = std::function<std::optional<std::filesystem::path>()>;
std::optional<std::filesystem::path> homeFromPasswords();

// This process's surroundings: the current folder, the program's own place (/proc/self/exe)
// with the data folder an installation puts beside it, the environment (and, without HOME,
// the password database).
FolderSurroundings folderSurroundings(const std::function<const char*(const char*)>& environment,
                                      const HomeLookup& home = homeFromPasswords);

// Makes the folder when missing, copies into it what it lacks of fillFrom, and makes it the
// current folder; gives the reason when it cannot. A folder that cannot be written still plays
// when it holds the pictures: what it lacks beyond them are songs, which the game does without.
std::optional<std::string> enterGameFolder(const GameFolder& folder);

}  // namespace bravik::launcher
