// This build installed into a temporary prefix, as make install does, and the installed game
// started as a new user starts it: from a folder without its files, the game folder is the
// user's own in the XDG data folder, filled from the installation on first start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.h"

namespace bravik::launcher {
namespace {

namespace fs = std::filesystem;

std::string text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files of every song this build makes (the build names them, space-separated).
std::vector<std::string> songFiles() {
  std::vector<std::string> files;
  std::istringstream names(BRAVIK_SONGS);
  for (std::string name; names >> name;) files.push_back(name + ".amd");
  return files;
}

// A settings record of the defaults with the music off: the runs here need no song.
std::string quietSettings() {
  std::string record(281, '\0');
  record.replace(0, 4, "\x03KVT");
  record.replace(21, 12, "\x0bnosober.amd");
  record[277] = 0;   // musicOn
  record[278] = 15;  // beerLimit
  record[279] = 15;  // sipsPerBeer
  record[280] = static_cast<char>(171);
  return record;
}

// How a run starts: its options, its environment, how far it goes.
struct Start {
  std::vector<std::string> options;
  std::string xdgDataHome;     // empty: not set
  std::string home = "home";   // in the test's folder
  bool reachesGallery = true;  // false: the game ends before it
};

class InstallTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root() = fs::path(::testing::TempDir()) / ("bravik_install_" + std::to_string(getpid()));
    fs::remove_all(root());
    fs::create_directories(root());
    installed() = install(prefix(), root() / "install.log");
  }
  // Installs this build into `where` (a name without a single quote), as make install does.
  static bool install(const fs::path& where, const fs::path& log) {
    const std::string command = std::string("'") + BRAVIK_CMAKE_COMMAND + "' --install '" + BRAVIK_BUILD_DIR +
                                "' --prefix '" + where.string() + "' >'" + log.string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() { fs::remove_all(root()); }
  void SetUp() override { ASSERT_TRUE(installed()) << text(root() / "install.log"); }

  static fs::path& root() {
    static fs::path r;
    return r;
  }
  static bool& installed() {
    static bool i = false;
    return i;
  }
  static fs::path prefix() { return root() / "prefix"; }

  // Runs a bravik in `where` on a terminal with HOME (and XDG_DATA_HOME when given) inside the
  // test's folder, ends the registration at once with an empty first name, and gives the exit
  // status.
  static int play(const fs::path& program, const fs::path& where, const Start& start = Start()) {
    fs::create_directories(where);
    test_support::PtySession session(
        [&] {
          if (chdir(where.c_str()) != 0) return 98;
          ::setenv("HOME", (root() / start.home).c_str(), 1);
          if (start.xdgDataHome.empty()) ::unsetenv("XDG_DATA_HOME");
          else ::setenv("XDG_DATA_HOME", start.xdgDataHome.c_str(), 1);
          ::setenv("SDL_AUDIODRIVER", "dummy", 1);
          std::vector<const char*> argv{program.c_str()};
          for (const std::string& o : start.options) argv.push_back(o.c_str());
          argv.push_back(nullptr);
          ::execv(program.c_str(), const_cast<char* const*>(argv.data()));
          return 97;
        },
        80, 25);
    if (start.reachesGallery && session.waitFor("\x1b[?1049h")) {    // the game has the terminal
      session.send(" ");                                             // past the logo
      if (session.waitFor("Press arrowkeys")) session.send("\r\r");  // an empty first name ends the game
    }
    const int status = session.finish();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(InstallTree, HoldsTheProgramsTheDataAndADesktopEntry) {
  for (const char* program : {"bravik", "bravik-cfg", "ansidat", "bravik-music"})
    EXPECT_TRUE(fs::is_regular_file(prefix() / "bin" / program)) << program;
  std::vector<std::string> files = songFiles();
  ASSERT_FALSE(files.empty()) << "the build names its songs";
  files.push_back("Ansi.dat");
  for (const std::string& file : files) {
    ASSERT_TRUE(fs::is_regular_file(prefix() / "share" / "bravik" / file)) << file;
    EXPECT_EQ(text(prefix() / "share" / "bravik" / file), text(fs::path(BRAVIK_BUILD_DIR) / "data" / file))
        << file;
  }
  const std::string entry = text(prefix() / "share" / "applications" / "bravik.desktop");
  EXPECT_NE(entry.find("\nExec=\"" + (prefix() / "bin" / "bravik").string() + "\" --window\n"), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("\nTerminal=false\n"), std::string::npos) << entry;
}

// The arguments of a desktop entry's Exec value as a launcher reads them: the value's string
// escapes undone first, then the quoting, and %% is a per cent.
std::vector<std::string> execArguments(const std::string& value) {
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char next = i + 1 < value.size() ? value[i + 1] : '\0';
    if (value[i] != '\\' || next == '\0' || std::string_view("sntr\\").find(next) == std::string_view::npos) {
      unescaped += value[i];  // another backslash is the quoting's
      continue;
    }
    ++i;
    unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\\';
  }
  std::vector<std::string> arguments;
  std::string argument;
  bool inArgument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    const char next = i + 1 < unescaped.size() ? unescaped[i + 1] : '\0';
    if (!quoted && c == ' ') {
      if (inArgument) arguments.push_back(argument);
      argument.clear();
      inArgument = false;
      continue;
    }
    inArgument = true;
    if (c == '"') quoted = !quoted;
    else if (quoted && c == '\\' && next != '\0' &&
             std::string_view("\"`$\\").find(next) != std::string_view::npos)
      argument += unescaped[++i];
    else if (c == '%' && next == '%') argument += unescaped[++i];
    else argument += c;
  }
  if (inArgument) arguments.push_back(argument);
  return arguments;
}

std::string execValue(const std::string& entry) {
  const std::size_t start = entry.find("\nExec=");
  if (start == std::string::npos) return {};
  const std::size_t from = start + 6;
  return entry.substr(from, entry.find('\n', from) - from);
}

// A prefix with a space and the characters the entry's Exec key must escape still names the
// installed program. (CMake's install refuses a prefix with a backslash; the escape of one is
// checked by desktop_exec_test.cmake.)
TEST_F(InstallTree, TheDesktopEntryNamesTheProgramInAnyPrefix) {
  const fs::path odd = root() / "odd prefix \"$HOME\" `x` 100%";
  ASSERT_TRUE(install(odd, root() / "install-odd.log")) << text(root() / "install-odd.log");
  const fs::path program = odd / "bin" / "bravik";
  ASSERT_TRUE(fs::is_regular_file(program)) << text(root() / "install-odd.log");
  const std::string value = execValue(text(odd / "share" / "applications" / "bravik.desktop"));
  EXPECT_EQ(execArguments(value), (std::vector<std::string>{program.string(), "--window"})) << value;
  fs::remove_all(odd);
}

TEST_F(InstallTree, StartedElsewhereItPlaysInTheUsersGameFolderFilledOnce) {
  const fs::path games = root() / "home" / ".local" / "share" / "bravik-player";
  fs::create_directories(games);
  std::ofstream(games / "bravik.cfg", std::ios::binary) << quietSettings();
  std::ofstream(games / "tuvlo.amd", std::ios::binary) << "the player's own closing song";
  std::ofstream(games / "HighScore.Lst", std::ios::binary) << std::string(120, '\0');
  EXPECT_EQ(play(prefix() / "bin" / "bravik", root() / "empty"), 0);
  EXPECT_TRUE(fs::is_empty(root() / "empty")) << "nothing written where it was started";
  EXPECT_EQ(text(games / "Ansi.dat"), text(prefix() / "share" / "bravik" / "Ansi.dat"));
  for (const std::string& song : songFiles()) {
    if (song == "tuvlo.amd") EXPECT_EQ(text(games / song), "the player's own closing song");
    else EXPECT_EQ(text(games / song), text(prefix() / "share" / "bravik" / song)) << song;
  }
  EXPECT_EQ(text(games / "bravik.cfg"), quietSettings());
  EXPECT_EQ(text(games / "HighScore.Lst"), std::string(120, '\0'));
}

// The README's own install into ~/.local puts the data where earlier versions kept the player's
// folder: the player's folder is apart from it, the list and settings played there come along
// once, and nothing is written among the installed files; a new install leaves the player's
// edited song alone.
TEST_F(InstallTree, InstalledIntoTheUsersLocalFolderThePlayersFolderStaysApart) {
  const fs::path local = root() / "home-local" / ".local";
  ASSERT_TRUE(install(local, root() / "install-local.log")) << text(root() / "install-local.log");
  const fs::path data = local / "share" / "bravik";
  std::ofstream(data / "HighScore.Lst", std::ios::binary) << std::string(120, '\0');
  std::ofstream(data / "bravik.cfg", std::ios::binary) << quietSettings();
  auto names = [](const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> installedNames = names(data);
  Start start;
  start.home = "home-local";
  EXPECT_EQ(play(local / "bin" / "bravik", root() / "empty-local", start), 0);
  const fs::path games = local / "share" / "bravik-player";
  EXPECT_EQ(text(games / "bravik.cfg"), quietSettings());
  EXPECT_EQ(text(games / "HighScore.Lst"), std::string(120, '\0'));
  EXPECT_EQ(text(games / "Ansi.dat"), text(data / "Ansi.dat"));
  EXPECT_EQ(names(data), installedNames) << "nothing written among the installed files";

  std::ofstream(games / "tuvlo.amd", std::ios::binary) << "the player's own closing song";
  ASSERT_TRUE(install(local, root() / "install-local.log")) << text(root() / "install-local.log");
  EXPECT_EQ(text(games / "tuvlo.amd"), "the player's own closing song");
  fs::remove_all(root() / "home-local");
}

TEST_F(InstallTree, XdgDataHomeAndTheFolderOptionNameOtherFolders) {
  const fs::path xdg = root() / "xdg";
  Start withXdg;
  withXdg.xdgDataHome = xdg.string();
  EXPECT_EQ(play(prefix() / "bin" / "bravik", root() / "empty-xdg", withXdg), 0);
  EXPECT_TRUE(fs::is_regular_file(xdg / "bravik-player" / "Ansi.dat"));
  const fs::path own = root() / "party";
  Start withFolder;
  withFolder.options = {"--folder", own.string()};
  EXPECT_EQ(play(prefix() / "bin" / "bravik", root() / "empty-own", withFolder), 0);
  EXPECT_TRUE(fs::is_regular_file(own / "nosober.amd"));
}

TEST_F(InstallTree, TheBuildTreesGameStillPlaysWhereItStands) {
  // No installation beside it: the current folder, and without Ansi.dat run-time error 2.
  Start fromBuild;
  fromBuild.home = "home-build";
  fromBuild.reachesGallery = false;
  EXPECT_EQ(play(fs::path(BRAVIK_BUILD_DIR) / "bravik", root() / "empty-build", fromBuild), 2);
  EXPECT_FALSE(fs::exists(root() / "home-build")) << "no game folder made";
  // An installed bravik in a folder with the game's files plays there, filling nothing.
  const fs::path own = root() / "with-files";
  fs::create_directories(own);
  fs::copy_file(prefix() / "share" / "bravik" / "Ansi.dat", own / "Ansi.dat");
  std::ofstream(own / "bravik.cfg", std::ios::binary) << quietSettings();
  EXPECT_EQ(play(prefix() / "bin" / "bravik", own), 0);
  EXPECT_FALSE(fs::exists(own / "dizzy2.amd")) << "a folder with the game's files is left as it is";
}

}  // namespace
}  // namespace bravik::launcher
