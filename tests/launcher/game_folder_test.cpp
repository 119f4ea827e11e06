#include "launcher/game_folder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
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
  struct Case {
    const char* what;
    std::optional<fs::path> asked;
    FolderSurroundings around;
    GameFolder expected;
  };
  const std::vector<Case> cases{
      {"the folder asked for, filled from the installation",
       fs::path("/tmp/party"),
       {here, false, data, user},
       {"/tmp/party", data}},
      {"the folder asked for, nothing installed",
       fs::path("party"),
       {here, true, std::nullopt, user},
       {"party", std::nullopt}},
      {"a folder with the game's files", std::nullopt, {here, true, data, user}, {here, std::nullopt}},
      {"the build tree's bravik, anywhere", std::nullopt, {here, false, std::nullopt, user}, {here, std::nullopt}},
      {"an installed bravik elsewhere", std::nullopt, {here, false, data, user}, {user / "bravik", data}},
      {"an installed bravik without a home",
       std::nullopt,
       {here, false, data, std::nullopt},
       {here, std::nullopt}},
  };
  for (const Case& c : cases) {
    const GameFolder chosen = chooseGameFolder(c.asked, c.around);
    EXPECT_EQ(chosen.folder, c.expected.folder) << c.what;
    EXPECT_EQ(chosen.fillFrom, c.expected.fillFrom) << c.what;
  }
}

TEST(GameFolder, TheUsersDataFolderFollowsTheXdgRule) {
  const std::vector<std::pair<std::map<std::string, std::string>, std::optional<fs::path>>> cases{
      {{{"HOME", "/home/ann"}}, fs::path("/home/ann/.local/share")},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data/ann"}}, fs::path("/data/ann")},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "relative/data"}}, fs::path("/home/ann/.local/share")},
      {{{"HOME", ""}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [environment, expected] : cases) {
    const FolderSurroundings around = folderSurroundings(test_support::lookupIn(environment));
    EXPECT_EQ(around.userData, expected) << (environment.empty() ? "nothing set" : environment.begin()->second);
  }
}

class EnteredFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("bravik_folder_" + std::to_string(getpid()));
    fs::create_directories(root / "data");
    before = fs::current_path();
  }
  void TearDown() override {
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
  ASSERT_EQ(enterGameFolder({root / "game", root / "data"}), std::nullopt);
  EXPECT_EQ(fs::current_path(), fs::canonical(root / "game"));
  EXPECT_EQ(text("Ansi.dat"), "installed pictures");
  EXPECT_EQ(text("tuvlo.amd"), "the player's own song");
  EXPECT_EQ(text("bravik.cfg"), "the player's settings");
  EXPECT_EQ(text("HighScore.Lst"), "the player's list");

  ASSERT_EQ(enterGameFolder({root / "new" / "deeper", root / "data"}), std::nullopt) << "made with its parents";
  EXPECT_EQ(text("Ansi.dat"), "installed pictures");
  ASSERT_EQ(enterGameFolder({root / "plain", std::nullopt}), std::nullopt);
  EXPECT_TRUE(fs::is_empty(root / "plain")) << "nothing to fill from";
}

// A fill cut off half-way (a full disk; here a file size limit) leaves no half file behind:
// since a file already there is never replaced, every later start would play with it.
TEST_F(EnteredFolder, AFillCutOffLeavesNothingAndTheNextStartFillsIt) {
  const std::string pictures(100'000, 'p');
  put(root / "data" / "Ansi.dat", pictures);
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small);
    _exit(enterGameFolder({root / "game", root / "data"}) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the fill reports that it failed";
  EXPECT_TRUE(fs::is_empty(root / "game")) << "no half file, no temporary";
  ASSERT_EQ(enterGameFolder({root / "game", root / "data"}), std::nullopt);
  EXPECT_TRUE(text("Ansi.dat") == pictures) << "whole";
}

TEST_F(EnteredFolder, AFolderThatCannotBeMadeSaysWhy) {
  put(root / "file", "in the way");
  const auto problem = enterGameFolder({root / "file" / "game", std::nullopt});
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find("cannot make the folder"), std::string::npos) << *problem;
  EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
}  // namespace bravik::launcher
