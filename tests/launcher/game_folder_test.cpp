/*
 * Checks where the game plays and how that folder is made ready. chooseGameFolder decides from
 * values alone, folderSurroundings finds the user's data folder from the environment and the
 * password database, and enterGameFolder then acts on the disk: it makes the folder, fills it and
 * makes it current. A problem travels as text, and nullopt means success. Entering changes the
 * current folder of the whole process, so the tests that do it share a fixture that restores it,
 * and those that need limits or another user do so in a child.
 */
#include "launcher/game_folder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/environment.h"

namespace bravik::launcher {
namespace {

namespace fs = std::filesystem;

TEST(GameFolder, TheTableOfCases) {
  const fs::path here = "/home/ann/somewhere";
  const fs::path data = "/usr/local/share/bravik";
  const fs::path user = "/home/ann/.local/share";
  // The surroundings are given in the order current folder, whether it holds the game's files, the
  // installation's data if any, and the user's data folder. The expected result lists the folder,
  // where to fill it from, where to bring the player's files from, and the problem.
  struct Case {
    const char* what;
    std::optional<fs::path> asked;
    FolderSurroundings around;
    GameFolder expected;
  };
  // A folder asked for wins over everything, even over a current folder with the game's files, and
  // is never given an old folder to bring from. The last row has the old folder and the
  // installation in the same place, and the player's folder must still be a different one.
  const std::vector<Case> cases{
      {"the folder asked for, filled from the installation",
       fs::path("/tmp/party"),
       {here, false, data, user},
       {"/tmp/party", data, std::nullopt, {}}},
      {"the folder asked for, nothing installed",
       fs::path("party"),
       {here, true, std::nullopt, user},
       {"party", std::nullopt, std::nullopt, {}}},
      {"a folder with the game's files",
       std::nullopt,
       {here, true, data, user},
       {here, std::nullopt, std::nullopt, {}}},
      {"the build tree's bravik, anywhere",
       std::nullopt,
       {here, false, std::nullopt, user},
       {here, std::nullopt, std::nullopt, {}}},
      {"an installed bravik elsewhere: the player's folder, the old one's files brought along",
       std::nullopt,
       {here, false, data, user},
       {user / "bravik-player", data, user / "bravik", {}}},
      {"installed into ~/.local, the player's folder is not the installation's",
       std::nullopt,
       {here, false, user / "bravik", user},
       {user / "bravik-player", user / "bravik", user / "bravik", {}}},
  };
  for (const Case& c : cases) {
    const GameFolder chosen = chooseGameFolder(c.asked, c.around);
    EXPECT_EQ(chosen.folder, c.expected.folder) << c.what;
    EXPECT_EQ(chosen.fillFrom, c.expected.fillFrom) << c.what;
    EXPECT_EQ(chosen.bringFrom, c.expected.bringFrom) << c.what;
    EXPECT_EQ(chosen.missing, c.expected.missing) << c.what;
  }
}

// Without a home there is nowhere to keep the player's folder: said plainly, not as the game's
// "Runtime error 2" for the pictures missing from wherever it was started.
TEST(GameFolder, AnInstalledBravikWithoutAHomeSaysSo) {
  const GameFolder chosen =
      chooseGameFolder(std::nullopt, {"/somewhere", false, "/usr/share/bravik", std::nullopt});
  EXPECT_NE(chosen.missing.find("HOME is not set"), std::string::npos) << chosen.missing;
  // The problem found while choosing is handed back unchanged on entering, so a caller need only
  // look at one result.
  EXPECT_EQ(enterGameFolder(chosen), chosen.missing);
}

TEST(GameFolder, TheUsersDataFolderFollowsTheXdgRule) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::optional<fs::path> passwordHome;
    std::optional<fs::path> expected;
  };
  // HOME wins over the password entry, and an absolute XDG_DATA_HOME wins over HOME. A relative
  // XDG_DATA_HOME is ignored, an empty HOME counts as unset, and a relative home from the password
  // database is refused, which leaves no folder at all.
  const std::vector<Case> cases{
      {{{"HOME", "/home/ann"}}, fs::path("/home/bob"), fs::path("/home/ann/.local/share")},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data/ann"}}, std::nullopt, fs::path("/data/ann")},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "relative/data"}},
       std::nullopt,
       fs::path("/home/ann/.local/share")},
      {{{"HOME", ""}}, std::nullopt, std::nullopt},
      {{}, std::nullopt, std::nullopt},
      {{}, fs::path("/home/ann"), fs::path("/home/ann/.local/share")},
      {{{"HOME", ""}}, fs::path("/home/ann"), fs::path("/home/ann/.local/share")},
      {{}, fs::path("relative"), std::nullopt},
  };
  for (const Case& c : cases) {
    // The password entry is passed as a function, so each case supplies its own and the real
    // database is not read.
    const FolderSurroundings around =
        folderSurroundings(test_support::lookupIn(c.environment), [&] { return c.passwordHome; });
    EXPECT_EQ(around.userData, c.expected)
        << (c.environment.empty() ? "nothing set" : c.environment.begin()->second) << " / "
        << c.passwordHome.value_or("no password entry");
  }
}

// Reads the real database, so only the form of the answer can be checked, not its value.
TEST(GameFolder, ThePasswordDatabaseNamesThisUsersHome) {
  const auto home = homeFromPasswords();
  if (!home) GTEST_SKIP() << "this user has no entry in the password database";
  EXPECT_TRUE(home->is_absolute()) << *home;
}

// Gives each test an empty root with a data folder that plays the installation, and takes both
// away afterwards.
class EnteredFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart. Tests within one program
    // share the name, so each must leave nothing behind.
    root = fs::path(::testing::TempDir()) / ("bravik_folder_" + std::to_string(getpid()));
    fs::create_directories(root / "data");
    before = fs::current_path();
  }
  void TearDown() override {
    // The old folder is restored before the removal, so that the process does not stay in a folder
    // that is gone.
    fs::current_path(before);
    fs::remove_all(root);
  }
  static void put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  static std::string text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path root, before;
};

TEST_F(EnteredFolder, IsMadeFilledWithWhatItLacksAndBecomesTheCurrentFolder) {
  put(root / "data" / "Ansi.dat", "installed pictures");
  put(root / "data" / "tuvlo.amd", "installed song");
  fs::create_directories(root / "game");
  put(root / "game" / "tuvlo.amd", "the player's own song");
  put(root / "game" / "bravik.cfg", "the player's settings");
  put(root / "game" / "HighScore.Lst", "the player's list");
  ASSERT_EQ(enterGameFolder({root / "game", root / "data", std::nullopt, {}}), std::nullopt);
  // The path is made canonical because the current folder is reported with links resolved, while
  // the temporary folder may be reached through one.
  EXPECT_EQ(fs::current_path(), fs::canonical(root / "game"));
  // The names are relative from here on, so these reads also depend on the folder having been
  // entered.
  EXPECT_EQ(text("Ansi.dat"), "installed pictures");
  EXPECT_EQ(text("tuvlo.amd"), "the player's own song");
  EXPECT_EQ(text("bravik.cfg"), "the player's settings");
  EXPECT_EQ(text("HighScore.Lst"), "the player's list");

  ASSERT_EQ(enterGameFolder({root / "new" / "deeper", root / "data", std::nullopt, {}}), std::nullopt)
      << "made with its parents";
  EXPECT_EQ(text("Ansi.dat"), "installed pictures");
  ASSERT_EQ(enterGameFolder({root / "plain", std::nullopt, std::nullopt, {}}), std::nullopt);
  EXPECT_TRUE(fs::is_empty(root / "plain")) << "nothing to fill from";
}

// A fill cut off half-way (a full disk; here a file size limit) leaves no half file behind:
// since a file already there is never replaced, every later start would play with it.
TEST_F(EnteredFolder, AFillCutOffLeavesNothingAndTheNextStartFillsIt) {
  // A hundred times the limit set below, so the copy is sure to be cut off after its first 1000
  // bytes.
  const std::string pictures(100'000, 'p');
  put(root / "data" / "Ansi.dat", pictures);
  // The limit is set in a child, since it would otherwise hold for every later test. The child
  // ends with _exit, so the fixture's clean-up is left to the parent.
  const pid_t child = fork();
  if (child == 0) {
    // By default this signal kills a process that writes past its limit. Ignored, it lets the
    // write fail with an error, which is the path to be tested.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small);
    _exit(enterGameFolder({root / "game", root / "data", std::nullopt, {}}) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the fill reports that it failed";
  EXPECT_TRUE(fs::is_empty(root / "game")) << "no half file, no temporary";
  // The parent has no such limit, so the same call now succeeds, which it could not do if a half
  // file had kept the name.
  ASSERT_EQ(enterGameFolder({root / "game", root / "data", std::nullopt, {}}), std::nullopt);
  // Compared inside EXPECT_TRUE so that a failure does not print 100,000 characters twice.
  EXPECT_TRUE(text("Ansi.dat") == pictures) << "whole";
}

TEST_F(EnteredFolder, AFolderThatCannotBeMadeSaysWhy) {
  put(root / "file", "in the way");
  // The parent of the wanted folder is a regular file, so creating it fails for root as well.
  const auto problem = enterGameFolder({root / "file" / "game", std::nullopt, std::nullopt, {}});
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find("cannot make the folder"), std::string::npos) << *problem;
  EXPECT_EQ(fs::current_path(), before);
}

// The game matches names without regard to case: a folder's own ANSI.DAT and DIZZY2.AMD are
// what it plays, so no installed copy may be put beside them under another case.
TEST_F(EnteredFolder, WhatTheFolderHoldsInAnyCaseIsNeverCopiedBesideIt) {
  put(root / "data" / "Ansi.dat", "installed pictures");
  put(root / "data" / "dizzy2.amd", "installed song");
  put(root / "data" / "tuvlo.amd", "installed closing song");
  fs::create_directories(root / "game");
  put(root / "game" / "ANSI.DAT", "the player's pictures");
  put(root / "game" / "DIZZY2.AMD", "the player's song");
  ASSERT_EQ(enterGameFolder({root / "game", root / "data", std::nullopt, {}}), std::nullopt);
  // The whole set of names is compared, so a second copy in another case would show; only the song
  // missing in every case is added.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(root / "game")) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"ANSI.DAT", "DIZZY2.AMD", "tuvlo.amd"}));
  EXPECT_EQ(text(root / "game" / "ANSI.DAT"), "the player's pictures");
}

// A folder the user may not write plays when it holds the pictures; the songs it lacks the game
// does without. Only the pictures missing stop it. Root writes anywhere, so the run is a child
// that, as root, becomes another user first.
TEST_F(EnteredFolder, AReadOnlyFolderWithThePicturesPlays) {
  put(root / "data" / "Ansi.dat", "installed pictures");
  put(root / "data" / "nosober.amd", "installed song");
  put(root / "data" / "dizzy2.amd", "installed song");
  struct Case {
    const char* what;
    std::vector<std::string> held;
    bool plays;
  };
  // In the second case dizzy2.amd is missing and cannot be copied, and the game still starts. In
  // the third the missing file is Ansi.dat, and the same failure to copy stops it.
  const std::vector<Case> cases{
      {"every file, in upper case", {"ANSI.DAT", "NOSOBER.AMD", "DIZZY2.AMD"}, true},
      {"all but a song", {"Ansi.dat", "nosober.amd"}, true},
      {"no pictures", {"nosober.amd", "dizzy2.amd"}, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    const fs::path game = root / ("read-only-" + std::to_string(index++));
    fs::create_directories(game);
    for (const std::string& name : c.held) put(game / name, "the folder's own");
    // Write permission goes only after the held files are in place, since an ordinary user could
    // not add them later.
    fs::permissions(game, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = fork();
    if (child == 0) {
      // The group is changed first, while the process still has root's rights. Status 3 matches
      // neither expected result, so a failed change of user cannot pass for a refusal by the game.
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
      const auto problem = enterGameFolder({game, root / "data", std::nullopt, {}});
      _exit(problem ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), c.plays ? 0 : 1) << c.what;
    // Write permission is given back, because without it an ordinary user could not delete the
    // files inside when the fixture cleans up.
    fs::permissions(game, fs::perms::owner_all);
  }
}

// The XDG rules ask 0700 of the folders a program makes; the list holds names and drinks.
TEST_F(EnteredFolder, TheFoldersItMakesAreTheUsersAlone) {
  // Under this umask a folder made in the ordinary way would be 0755, so 0700 can come only from
  // the code under test. The old umask is back before the first check, so a failure cannot leave
  // it changed.
  const mode_t mask = ::umask(022);
  const auto problem =
      enterGameFolder({root / "home" / ".local" / "share" / "bravik-player", std::nullopt, std::nullopt, {}});
  ::umask(mask);
  ASSERT_EQ(problem, std::nullopt);
  // Each missing parent is checked, not just the last folder, because all four are made by the one
  // call.
  for (const fs::path& made : {root / "home", root / "home" / ".local", root / "home" / ".local" / "share",
                               root / "home" / ".local" / "share" / "bravik-player"})
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
  EXPECT_EQ(fs::status(root).permissions() & fs::perms::others_exec, fs::perms::others_exec)
      << "a folder there stays";
}

// The first start in the player's new folder brings the list and settings from the folder earlier
// versions played in (found in any case, and no more widely readable than there); later starts
// leave the new folder's own alone.
TEST_F(EnteredFolder, TheFirstStartBringsTheOldFoldersListAndSettings) {
  put(root / "data" / "Ansi.dat", "installed pictures");
  fs::create_directories(root / "old");
  put(root / "old" / "HIGHSCORE.LST", "the old list");
  put(root / "old" / "bravik.cfg", "the old settings");
  put(root / "old" / "tuvlo.amd", "an old song");
  // The old list is 0600, so a copy made with the usual mode for a new file, often 0644, would
  // fail the check below.
  fs::permissions(root / "old" / "HIGHSCORE.LST", fs::perms::owner_read | fs::perms::owner_write);
  const GameFolder game{root / "new", root / "data", root / "old", {}};
  ASSERT_EQ(enterGameFolder(game), std::nullopt);
  // The copy takes the game's own spelling of the name, although the old file was found as
  // HIGHSCORE.LST.
  EXPECT_EQ(text(root / "new" / "HighScore.Lst"), "the old list");
  EXPECT_EQ(fs::status(root / "new" / "HighScore.Lst").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(text(root / "new" / "bravik.cfg"), "the old settings");
  EXPECT_FALSE(fs::exists(root / "new" / "tuvlo.amd")) << "only the player's list and settings";
  EXPECT_EQ(text(root / "old" / "HIGHSCORE.LST"), "the old list") << "the old folder is left as it was";

  put(root / "new" / "HighScore.Lst", "the new list");
  // The old folder still has its settings, so their absence after the second start shows that the
  // folder's existence decides, not which files it lacks.
  fs::remove(root / "new" / "bravik.cfg");
  ASSERT_EQ(enterGameFolder(game), std::nullopt);
  EXPECT_EQ(text(root / "new" / "HighScore.Lst"), "the new list");
  EXPECT_FALSE(fs::exists(root / "new" / "bravik.cfg")) << "brought once, when the folder is made";
}

}  // namespace
}  // namespace bravik::launcher
