// The real file layer under faults the host makes: a folder that cannot be written (also when
// the tests run as root), a folder that is not there or vanishes during the game, a write that
// the host cuts off half-way (a file size limit), FIFOs as game files, and two games ending at
// once in one folder. The high-score list is never left truncated or half-written, no update is
// lost, and no temporary file is left behind.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <latch>
#include <thread>

#include "game_rig.h"
#include "host/dos_files.h"
#include "platform/exit.h"

namespace bravik::hardening {
namespace {

namespace fs = std::filesystem;

// While it lives, the process obeys file permissions even as root: the capabilities that
// override them are taken out of the effective set (they stay permitted and come back).
class ObeyPermissions {
 public:
  ObeyPermissions() {
    if (::geteuid() != 0) return;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~ObeyPermissions() {
    if (dropped_) (void)::syscall(SYS_capset, &header_, saved_);
  }
  ObeyPermissions(const ObeyPermissions&) = delete;
  ObeyPermissions& operator=(const ObeyPermissions&) = delete;
  // False when the permissions could not be made to count (root without capset).
  bool active() const { return ::geteuid() != 0 || dropped_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

// Writes past `bytes` fail with EFBIG (the signal that would end the process is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

void makeFolderReadOnly(const fs::path& folder) {
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

TEST(FolderFaults, AReadOnlyFolderStopsTheEndWithTheErrorAndKeepsTheList) {
  GameRig rig;
  makeFolderReadOnly(rig.pc.files.folder());
  ObeyPermissions obey;
  if (!obey.active()) GTEST_SKIP() << "file permissions cannot be made to count here";
  const auto result = rig.run();
  EXPECT_EQ(result.status, platform::dosError::accessDenied) << result.report;
  EXPECT_NE(result.report.find("HighScore.Lst"), std::string::npos);
  EXPECT_TRUE(rig.listUnchanged());
  EXPECT_TRUE(rig.noLeftovers());
  EXPECT_EQ(rig.pc.timer.handler(), nullptr);
}

TEST(FolderFaults, AReadOnlyFolderWithoutAListCannotCreateOne) {
  GameRig rig;
  fs::remove(rig.pc.files.folder() / "HighScore.Lst");
  makeFolderReadOnly(rig.pc.files.folder());
  ObeyPermissions obey;
  if (!obey.active()) GTEST_SKIP() << "file permissions cannot be made to count here";
  const auto result = rig.run();
  EXPECT_EQ(result.status, platform::dosError::accessDenied) << result.report;
  EXPECT_FALSE(rig.highScoreFile().has_value());
  EXPECT_TRUE(rig.noLeftovers());
}

TEST(FolderFaults, AReadOnlySettingsFileGivesTheDefaults) {
  GameRig rig;
  rig.pc.files.makeReadOnly("bravik.cfg");
  ObeyPermissions obey;
  const auto result = rig.run();
  EXPECT_EQ(result.status, 0) << result.report;
  EXPECT_FALSE(rig.listUnchanged());
}

TEST(FolderFaults, AMissingFolderStopsAtTheLogoWithError2) {
  GameRig rig;
  host::DosFiles gone(rig.pc.files.folder() / "not-there");
  platform::Machine m{rig.pc.video, rig.pc.keyboard,       rig.pc.clock,    rig.pc.random,
                      gone,         rig.pc.standardOutput, rig.pc.programs, rig.pc.serial,
                      rig.pc.timer, rig.pc.opl2,           rig.pc.questions};
  const auto result = rig.pc.run([&](platform::Machine&) { flow::playOnMachine(m); });
  EXPECT_EQ(result.status, platform::dosError::fileNotFound) << result.report;
  EXPECT_NE(result.report.find("Ansi.dat"), std::string::npos);
  EXPECT_FALSE(fs::exists(rig.pc.files.folder() / "not-there"));
}

TEST(FolderFaults, AFolderThatVanishesBeforeTheEndStopsWithTheError) {
  GameRig rig;
  // Removed as the game goes to read the high-score list.
  struct Vanishing : platform::Files {
    explicit Vanishing(GameRig& r) : rig(r) {}
    platform::FileRead read(std::string_view name, platform::OpenMode mode, std::size_t limit,
                            std::uint64_t offset) override {
      if (name == "HighScore.Lst") fs::remove_all(rig.pc.files.folder());
      return rig.files.read(name, mode, limit, offset);
    }
    int lock(std::string_view name) override { return rig.files.lock(name); }
    void unlock(std::string_view name) override { rig.files.unlock(name); }
    int replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
      return rig.files.replace(name, bytes);
    }
    GameRig& rig;
  } vanishing(rig);
  platform::Machine m{rig.pc.video, rig.pc.keyboard,       rig.pc.clock,    rig.pc.random,
                      vanishing,    rig.pc.standardOutput, rig.pc.programs, rig.pc.serial,
                      rig.pc.timer, rig.pc.opl2,           rig.pc.questions};
  const auto result = rig.pc.run([&](platform::Machine&) { flow::playOnMachine(m); });
  EXPECT_EQ(result.status, platform::dosError::fileNotFound) << result.report;
  EXPECT_NE(result.report.find("HighScore.Lst"), std::string::npos);
  EXPECT_EQ(rig.pc.timer.handler(), nullptr);
  EXPECT_FALSE(fs::exists(rig.pc.files.folder()));
}

TEST(FolderFaults, AWriteCutOffHalfWayKeepsThePreviousList) {
  scripted::TemporaryFolder folder;
  host::DosFiles files(folder.path());
  const auto previous = state::encodeHighScores(earlierList());
  ASSERT_EQ(files.replace("HighScore.Lst", previous), 0);

  state::GameState game;
  game.players[0].name = "Big";
  game.players[0].highScore = 200;
  state::HighScoreTable table;
  int status = 0;
  {
    FileSizeLimit limit(60);  // the new record is 120 bytes
    try {
      state::updateHighScores(game, table, files);
    } catch (const platform::ProgramExit& e) {
      status = e.status;
    }
  }
  EXPECT_EQ(status, platform::dosError::writeFailed);
  const auto after = files.read("HighScore.Lst", platform::OpenMode::read, 1024);
  ASSERT_TRUE(after.opened);
  EXPECT_TRUE(std::equal(after.bytes.begin(), after.bytes.end(), previous.begin(), previous.end()));
  for (const auto& entry : fs::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename(), "HighScore.Lst") << "no half-written file is left";
}

TEST(FolderFaults, AListThatIsAFolderIsNeitherReadNorReplaced) {
  scripted::TemporaryFolder folder;
  host::DosFiles files(folder.path());
  fs::create_directory(folder.path() / "HighScore.Lst");
  state::GameState game;
  state::HighScoreTable table;
  int status = 0;
  try {
    state::updateHighScores(game, table, files);
  } catch (const platform::ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, platform::dosError::accessDenied);
  EXPECT_TRUE(fs::is_directory(folder.path() / "HighScore.Lst"));
}

// The status updateHighScores ends with: 0, or the run-time error's.
int update(platform::Files& files, const std::string& name, std::uint8_t score) {
  state::GameState game;
  game.players[0].name = name;
  game.players[0].highScore = score;
  state::HighScoreTable table;
  try {
    state::updateHighScores(game, table, files);
  } catch (const platform::ProgramExit& e) {
    return e.status;
  }
  return 0;
}

std::vector<std::uint8_t> contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Games ending at the same moment in one folder, each through its own file layer: every one
// merges into the list the one before it wrote.
TEST(FolderFaults, GamesEndingAtOnceAllKeepTheirEntries) {
  constexpr int games = 4;
  for (int round = 0; round < 10; ++round) {
    scripted::TemporaryFolder folder;
    std::latch start(games);
    std::vector<int> status(games, -1);
    std::vector<std::thread> threads;
    for (int g = 0; g < games; ++g) {
      threads.emplace_back([&, g] {
        host::DosFiles files(folder.path());
        start.arrive_and_wait();
        status[static_cast<std::size_t>(g)] =
            update(files, "Game" + std::to_string(g), static_cast<std::uint8_t>(10 + g));
      });
    }
    for (auto& t : threads) t.join();
    for (const int s : status) EXPECT_EQ(s, 0);
    const auto list = state::decodeHighScores(contentsOf(folder.path() / "HighScore.Lst"));
    ASSERT_TRUE(list.has_value());
    for (int g = 0; g < games; ++g) {
      const std::string name = "Game" + std::to_string(g);
      EXPECT_NE(std::find(list->names.begin(), list->names.end(), name), list->names.end())
          << name << " lost in round " << round;
    }
    EXPECT_EQ(list->scores[0], 10 + games - 1);
  }
}

TEST(FolderFaults, AListLockedTooLongIsARunTimeErrorAndStaysAsItWas) {
  scripted::TemporaryFolder folder;
  host::DosFiles holder(folder.path());
  const auto previous = state::encodeHighScores(earlierList());
  ASSERT_EQ(holder.replace("HighScore.Lst", previous), 0);
  ASSERT_EQ(holder.lock("HighScore.Lst"), 0);
  host::DosFiles waiting(folder.path(), std::chrono::milliseconds(100));
  EXPECT_EQ(update(waiting, "Late", 200), platform::dosError::lockViolation);
  holder.unlock("HighScore.Lst");
  const auto after = contentsOf(folder.path() / "HighScore.Lst");
  EXPECT_TRUE(std::equal(after.begin(), after.end(), previous.begin(), previous.end()));
  EXPECT_EQ(update(waiting, "Late", 200), 0) << "free again";
}

// With the file size limit at its default action a write past it would end the process by
// SIGXFSZ half-way; instead the write fails, the temporary goes and the run-time error is 101.
TEST(FolderFaults, AFileSizeLimitIsRunTimeError101WithTheListKept) {
  scripted::TemporaryFolder folder;
  host::DosFiles files(folder.path());
  const auto previous = state::encodeHighScores(earlierList());
  ASSERT_EQ(files.replace("HighScore.Lst", previous), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{60, 60};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(90);
    host::DosFiles limited(folder.path());
    _exit(update(limited, "Big", 200));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), platform::dosError::writeFailed);
  const auto after = contentsOf(folder.path() / "HighScore.Lst");
  EXPECT_TRUE(std::equal(after.begin(), after.end(), previous.begin(), previous.end()));
  for (const auto& entry : fs::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename(), "HighScore.Lst") << "no temporary is left";
}

// A FIFO in place of a game file would block its open for good: it fails at once instead.
TEST(FolderFaults, AFifoAsTheArchiveIsRunTimeError5) {
  GameRig rig;
  fs::remove(rig.pc.files.folder() / "Ansi.dat");
  ASSERT_EQ(::mkfifo((rig.pc.files.folder() / "Ansi.dat").c_str(), 0644), 0);
  const auto result = rig.run();
  EXPECT_EQ(result.status, platform::dosError::accessDenied) << result.report;
  EXPECT_NE(result.report.find("opening Ansi.dat"), std::string::npos) << result.report;
  EXPECT_TRUE(rig.listUnchanged());
}

TEST(FolderFaults, AFifoAsASongLeavesItSilent) {
  GameRig rig;
  fs::remove(rig.pc.files.folder() / "dizzy2.amd");
  ASSERT_EQ(::mkfifo((rig.pc.files.folder() / "dizzy2.amd").c_str(), 0644), 0);
  const auto result = rig.run();
  EXPECT_EQ(result.status, 0) << result.report;
  EXPECT_EQ(rig.handlersSet(), 2) << "the in-game and closing songs play";
  EXPECT_TRUE(rig.pc.logged("read dizzy2.amd: error 5"));
}

}  // namespace
}  // namespace bravik::hardening
