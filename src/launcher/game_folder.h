#pragma once
// Where the game plays. Its files are those of the current folder, as under DOS, so the
// launcher picks the folder and goes there before the game starts:
//   - --folder DIR: that folder;
//   - the current folder when it holds the game's pictures (Ansi.dat), or when this bravik is
//     not an installed one (run from its build tree, or from a folder with copies of its
//     files): as the game always did;
//   - else, for an installed bravik, the player's own game folder in the XDG data folder
//     ($XDG_DATA_HOME/bravik, ~/.local/share/bravik by default).
// A folder is filled from the installed data with what it lacks, never more: the player's
// bravik.cfg and HighScore.Lst, and any file put there, are left as they are.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace bravik::launcher {

struct FolderSurroundings {
  std::filesystem::path current;
  bool currentHoldsGame = false;                       // Ansi.dat is there (in any case)
  std::optional<std::filesystem::path> installedData;  // the data folder of an installed bravik
  std::optional<std::filesystem::path> userData;       // $XDG_DATA_HOME, else ~/.local/share
};

struct GameFolder {
  std::filesystem::path folder;
  std::optional<std::filesystem::path> fillFrom;  // the installed data, for what the folder lacks
};

// Pure: the folder for the surroundings and the --folder option, if given.
GameFolder chooseGameFolder(const std::optional<std::filesystem::path>& asked, const FolderSurroundings& around);

// This process's surroundings: the current folder, the program's own place (/proc/self/exe)
// with the data folder an installation puts beside it, the environment.
FolderSurroundings folderSurroundings(const std::function<const char*(const char*)>& environment);

// Makes the folder when missing, copies into it what it lacks of fillFrom, and makes it the
// current folder; gives the reason when it cannot.
std::optional<std::string> enterGameFolder(const GameFolder& folder);

}  // namespace bravik::launcher
