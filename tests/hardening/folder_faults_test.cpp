// The real file layer under faults the host makes: a folder that cannot be written (also when
// the tests run as root), a folder that is not there or vanishes during the game, and a write
// that the host cuts off half-way (a file size limit). The high-score list is never left
// truncated or half-written, and no temporary file is left behind.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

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
  platform::Machine m{rig.pc.video, rig.pc.keyboard, rig.pc.clock, rig.pc.random, gone,
                      rig.pc.standardOutput, rig.pc.programs, rig.pc.serial, rig.pc.timer, rig.pc.opl2};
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
    platform::FileRead read(std::string_view name, platform::OpenMode mode, std::size_t limit) override {
      if (name == "HighScore.Lst") fs::remove_all(rig.pc.files.folder());
      return rig.files.read(name, mode, limit);
    }
    int replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
      return rig.files.replace(name, bytes);
    }
    GameRig& rig;
  } vanishing(rig);
  platform::Machine m{rig.pc.video, rig.pc.keyboard, rig.pc.clock, rig.pc.random, vanishing,
                      rig.pc.standardOutput, rig.pc.programs, rig.pc.serial, rig.pc.timer, rig.pc.opl2};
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
  const auto after = files.read("HighScore.Lst", platform::OpenMode::read);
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

}  // namespace
}  // namespace bravik::hardening
