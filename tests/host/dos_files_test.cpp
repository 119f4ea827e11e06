/*
 * Checks file access by DOS names against a real temporary folder: reads, replacements and the
 * lock are judged by the DOS error number returned and by what is then on disk. Tests lay out
 * files, links or special files with plain host calls, go through `DosFiles`, then look at the
 * folder again with host calls, so a result is not confirmed by the code that made it. Several
 * count the folder's entries at the end, which shows up a leftover temporary that contents alone
 * would hide. The ownership cases need root, and the name cases need a file system that tells
 * upper from lower case.
 */
#include "host/dos_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/exit.h"
#include "scripted/devices.h"

namespace bravik::host {
namespace {

namespace fs = std::filesystem;

// A literal converts up to its first zero byte, so expected contents must not hold one.
std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// GoogleTest builds the fixture anew for every test, so files, links and permissions from one test
// do not reach another.
class DosFilesTest : public ::testing::Test {
 protected:
  // Missing parent folders are made first, so a nested name such as "Music/Sub/Deep.Amd" works.
  // The temporary stream closes at the end of its statement, so the bytes are written out before
  // the next call reads them.
  void put(const fs::path& name, std::string_view contents) {
    fs::create_directories((folder.path() / name).parent_path());
    std::ofstream(folder.path() / name, std::ios::binary) << contents;
  }
  // Reads under the exact host name, with no DOS matching. A file that cannot be opened gives an
  // empty string, so an empty result alone does not prove that the file exists.
  std::string contentsOf(const fs::path& name) {
    std::ifstream in(folder.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Takes away the three write bits and leaves the others, so the file can still be read.
  void makeReadOnly(const fs::path& name) {
    fs::permissions(folder.path() / name,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  // Must stay declared before `files`, whose initializer takes its path; it is also destroyed
  // after it.
  scripted::TemporaryFolder folder;
  DosFiles files{folder.path()};
};

TEST_F(DosFilesTest, ReadsTheWholeFileOrItsStart) {
  put("bravik.cfg", "0123456789");
  const platform::FileRead all = files.read("bravik.cfg", platform::OpenMode::read, 1024);
  EXPECT_TRUE(all.opened);
  EXPECT_EQ(all.error, 0);
  EXPECT_EQ(all.length, 10u);
  EXPECT_EQ(all.bytes, bytesOf("0123456789"));
  // The length reported is that of the whole file even when the limit cuts the bytes: 10 with a
  // limit of 4.
  const platform::FileRead start = files.read("bravik.cfg", platform::OpenMode::readWrite, 4);
  EXPECT_EQ(start.length, 10u);
  EXPECT_EQ(start.bytes, bytesOf("0123"));
}

TEST_F(DosFilesTest, AReadFromAnOffsetTakesUpToTheLimit) {
  put("Ansi.dat", "0123456789");
  struct Case {
    std::uint64_t offset;
    std::size_t limit;
    const char* bytes;
  };
  // With ten bytes in the file, offset 8 and limit 5 leave just two to give. An offset at the end
  // (10) or past it (99) is no error: the file opens, the bytes are empty and the length is still
  // 10.
  for (const Case c : {Case{0, 3, "012"}, Case{4, 3, "456"}, Case{8, 5, "89"}, Case{10, 5, ""}, Case{99, 5, ""}}) {
    const platform::FileRead read = files.read("Ansi.dat", platform::OpenMode::read, c.limit, c.offset);
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.length, 10u);
    EXPECT_EQ(read.bytes, bytesOf(c.bytes)) << c.offset;
  }
}

// A FIFO would block the open (and a read) for good, a device may never end: every file that is
// not a regular one fails its open at once with 5, in both modes.
TEST_F(DosFilesTest, OnlyRegularFilesOpen) {
  ASSERT_EQ(::mkfifo((folder.path() / "Ansi.dat").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", folder.path() / "bravik.cfg");
  fs::create_directory(folder.path() / "HighScore.Lst");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder.path() / "tuvlo.amd").string();
  // Strictly less, because the copy below adds no terminator: the zeroed address must keep at
  // least one zero byte after the path. A very long temporary folder path stops the test here.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  // Binding is what makes the socket's entry in the folder, and closing the socket later does not
  // remove it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const char* name : {"Ansi.dat", "bravik.cfg", "HighScore.Lst", "tuvlo.amd"}) {
    for (const auto mode : {platform::OpenMode::read, platform::OpenMode::readWrite}) {
      const platform::FileRead read = files.read(name, mode, 1024);
      EXPECT_FALSE(read.opened) << name;
      EXPECT_EQ(read.error, platform::dosError::accessDenied) << name;
    }
    // The refusal covers replacing as well: putting a new file in place of the entry would not
    // need to open it, so a check made at open alone would miss this.
    EXPECT_EQ(files.replace(name, bytesOf("x")), platform::dosError::accessDenied) << name;
  }
  ::close(sock);
  EXPECT_EQ(fs::status(folder.path() / "Ansi.dat").type(), fs::file_type::fifo);
}

// A list planted as a link that points nowhere reads as missing, so the game makes a new one:
// a file of its own in the link's place, nothing made where the link pointed.
TEST_F(DosFilesTest, ALinkToNothingIsReplacedAsAMissingFileNeverFollowed) {
  fs::create_symlink(folder.path() / "elsewhere", folder.path() / "HighScore.Lst");
  EXPECT_EQ(files.read("HighScore.Lst", platform::OpenMode::read, 120).error, platform::dosError::fileNotFound);
  ASSERT_EQ(files.replace("HighScore.Lst", bytesOf("a new list")), 0);
  EXPECT_EQ(fs::symlink_status(folder.path() / "HighScore.Lst").type(), fs::file_type::regular);
  EXPECT_EQ(contentsOf("HighScore.Lst"), "a new list");
  // The status is taken without following links, so even a dangling link left at "elsewhere" would
  // count as something made there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path() / "elsewhere")));
}

// Stale temporaries are cleared by a replace made while the lock is held; without it they could
// belong to another game still writing. The first count is 3, the list and both leftovers; the
// second is 1, which also shows that the lock leaves no entry of its own.
TEST_F(DosFilesTest, UnderTheLockAReplaceClearsTheFilesStaleTemporaries) {
  put(".HighScore.Lst.new-Zz0123", "left by a killed game");
  put(".HighScore.Lst.new4", "left by an earlier version");
  ASSERT_EQ(files.replace("HighScore.Lst", bytesOf("without the lock")), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3)
      << "kept: not locked";
  ASSERT_EQ(files.lock("HighScore.Lst"), 0);
  ASSERT_EQ(files.replace("HighScore.Lst", bytesOf("under the lock")), 0);
  files.unlock("HighScore.Lst");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(contentsOf("HighScore.Lst"), "under the lock");
}

// Two objects in one process stand in for two games, so the lock has to hold between objects and
// not just between processes. The second one gets 30 ms of patience to keep the failing calls
// short.
TEST_F(DosFilesTest, ALockHeldElsewhereIsALockViolationAfterThePatience) {
  DosFiles other(folder.path(), std::chrono::milliseconds(30));
  ASSERT_EQ(files.lock("HighScore.Lst"), 0);
  EXPECT_EQ(other.lock("highscore.lst"), platform::dosError::lockViolation);
  EXPECT_EQ(other.lock("bravik.cfg"), platform::dosError::lockViolation) << "one lock for the folder";
  files.unlock("HighScore.Lst");
  EXPECT_EQ(other.lock("HighScore.Lst"), 0);
  other.unlock("HighScore.Lst");
  // A folder that does not exist has nothing to lock, and this is reported as success; the path
  // error comes from the file call made next.
  EXPECT_EQ(files.lock("nowhere\\HighScore.Lst"), 0) << "left to the read that follows";
}

// An exact match wins over one that differs in case. For "HIGHSCORE.LST" neither file is exact,
// and "HighScore.Lst" is taken because 'H' sorts before 'h' at the first letter. Both kinds of
// slash separate folders, "." steps are skipped, and folder names are matched without regard to
// case too.
TEST_F(DosFilesTest, NamesAreFoundAsDosFindsThem) {
  put("HighScore.Lst", "exact");
  put("highscore.lst", "other case");
  put("Ansi.dat", "archive");
  put("Music/Dizzy2.AMD", "song");
  put("Music/Sub/Deep.Amd", "deep");
  struct Case {
    const char* name;
    const char* contents;
  };
  for (const Case c : {Case{"HighScore.Lst", "exact"}, Case{"highscore.lst", "other case"},
                       Case{"HIGHSCORE.LST", "exact"},  // several matches: the first by name order
                       Case{"ANSI.DAT", "archive"}, Case{"music\\dizzy2.amd", "song"},
                       Case{"MUSIC/DIZZY2.AMD", "song"}, Case{".\\music\\.\\SUB\\deep.amd", "deep"}}) {
    const platform::FileRead read = files.read(c.name, platform::OpenMode::read, 1024);
    EXPECT_EQ(read.error, 0) << c.name;
    EXPECT_EQ(read.bytes, bytesOf(c.contents)) << c.name;
  }
}

TEST_F(DosFilesTest, ANamesLettersAboveAsciiAreThoseOfTheCodePage) {
  // The player typed "sjøv.amd" as the song: 9Bh is ø in code page 865, ¢ in 437.
  put("sj\u00F8v.amd", "nordic");
  // Both files exist at once, so the same DOS name picks a different one under each code page:
  // byte 9Bh finds this file with the default page and the other with 865.
  put("sj\u00A2v.amd", "us");
  const std::string name = "sj\x9Bv.amd";
  EXPECT_EQ(files.read(name, platform::OpenMode::read, 64).bytes, bytesOf("us"));
  DosFiles nordic(folder.path(), platform::CodePage::cp865());
  EXPECT_EQ(nordic.read(name, platform::OpenMode::read, 64).bytes, bytesOf("nordic"));
  // The conversion also holds for a file being created: 9Dh is Ø in code page 865, and the host
  // name is written in UTF-8.
  ASSERT_EQ(nordic.replace("\x9D.cfg", bytesOf("x")), 0);
  EXPECT_EQ(contentsOf("\u00D8.cfg"), "x");
}

TEST_F(DosFilesTest, FailuresGiveDosErrorNumbers) {
  put("plain.txt", "x");
  fs::create_directory(folder.path() / "folder");
  struct Case {
    const char* name;
    int error;
  };
  // A missing last part gives file not found, while a missing folder, or a plain file used as one,
  // gives path not found. An empty name counts as a missing file. Names with "..", a leading
  // slash, a drive letter or a control character are turned down as bad paths, even where, as with
  // "folder/../plain.txt", the target lies inside the folder.
  for (const Case c :
       {Case{"missing.amd", platform::dosError::fileNotFound}, Case{"", platform::dosError::fileNotFound},
        Case{"nowhere\\song.amd", platform::dosError::pathNotFound},
        Case{"plain.txt\\song.amd", platform::dosError::pathNotFound},
        Case{"folder", platform::dosError::accessDenied},
        // safe form: nothing outside the folder can be reached
        Case{"..\\plain.txt", platform::dosError::pathNotFound},
        Case{"folder/../plain.txt", platform::dosError::pathNotFound},
        Case{"/etc/passwd", platform::dosError::pathNotFound},
        Case{"C:\\CONFIG.SYS", platform::dosError::pathNotFound},
        Case{"bad\x01name", platform::dosError::pathNotFound}}) {
    const platform::FileRead read = files.read(c.name, platform::OpenMode::read, 1024);
    EXPECT_FALSE(read.opened) << c.name;
    EXPECT_EQ(read.error, c.error) << c.name;
  }
}

// Root may open a read-only file for writing as far as the system is concerned, so when the tests
// run as root the denial has to come from the file's mode bits. Plain reading still works, under a
// name in another case.
TEST_F(DosFilesTest, ReadWriteOnAReadOnlyFileIsDenied) {
  put("bravik.cfg", "settings");
  makeReadOnly("bravik.cfg");
  const platform::FileRead rw = files.read("bravik.cfg", platform::OpenMode::readWrite, 1024);
  EXPECT_FALSE(rw.opened);
  EXPECT_EQ(rw.error, platform::dosError::accessDenied);
  EXPECT_EQ(files.read("BRAVIK.CFG", platform::OpenMode::read, 1024).bytes, bytesOf("settings"));
}

// The second call differs in case and must land in the existing "HighScore.Lst"; creating a second
// file would leave two lists that both match. The final count of 2 also proves that "empty" was
// really made.
TEST_F(DosFilesTest, ReplaceCreatesOrReplacesUnderTheNameFound) {
  EXPECT_EQ(files.replace("HighScore.Lst", bytesOf("first")), 0);
  EXPECT_EQ(contentsOf("HighScore.Lst"), "first");
  EXPECT_EQ(files.replace("HIGHSCORE.LST", bytesOf("second")), 0);
  EXPECT_EQ(contentsOf("HighScore.Lst"), "second");
  EXPECT_FALSE(fs::exists(folder.path() / "HIGHSCORE.LST"));
  EXPECT_EQ(files.replace("empty", {}), 0);
  EXPECT_EQ(contentsOf("empty"), "");
  // Nothing but the files themselves is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

// The folder is writable here, so the file's own missing write bits must be what refuses the
// replacement. "DIR" finds the folder "dir" by the same matching as a read.
TEST_F(DosFilesTest, ReplaceFailuresKeepThePreviousFile) {
  put("locked.lst", "old");
  makeReadOnly("locked.lst");
  EXPECT_EQ(files.replace("locked.lst", bytesOf("new")), platform::dosError::accessDenied);
  EXPECT_EQ(contentsOf("locked.lst"), "old");
  EXPECT_EQ(files.replace("none\\x.lst", bytesOf("new")), platform::dosError::pathNotFound);
  EXPECT_EQ(files.replace("..\\x.lst", bytesOf("new")), platform::dosError::pathNotFound);
  fs::create_directory(folder.path() / "dir");
  EXPECT_EQ(files.replace("DIR", bytesOf("new")), platform::dosError::accessDenied);
}

// Going over the limit raises SIGXFSZ, which ends the process by default; with it ignored, the
// write returns an error instead. Of the 1000 bytes at most 64 fit.
TEST_F(DosFilesTest, AWriteThatFailsHalfwayKeepsThePreviousFile) {
  put("HighScore.Lst", "the old list");
  // A file size limit makes the write fail part of the way, as a full disk would.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // The soft limit alone is lowered; the hard one stays, so the saved value can be put back
  // without privileges.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int error = files.replace("HighScore.Lst", std::vector<std::uint8_t>(1000, 'x'));
  // Restored before the checks, since the limit holds for the whole process and would hit any file
  // the test run itself writes.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(error, platform::dosError::writeFailed);
  EXPECT_EQ(contentsOf("HighScore.Lst"), "the old list");
  // One entry means that the half-written temporary was removed as well.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// The new contents must take over the old file's mode, here 0600, and not the default of a newly
// made file, which could let others read the list.
TEST_F(DosFilesTest, ReplaceKeepsTheFilePermissions) {
  put("HighScore.Lst", "old");
  fs::permissions(folder.path() / "HighScore.Lst", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(files.replace("HighScore.Lst", bytesOf("new")), 0);
  EXPECT_EQ(fs::status(folder.path() / "HighScore.Lst").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

// In a folder others may write, a link planted as the list could hand another user's private
// file to the game, to be shown and written back. Making a file or a link of another user takes
// root; the tests run as root in CI.
TEST_F(DosFilesTest, ALinkIsFollowedOnlyWhenItAndItsTargetAreTheUsers) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  constexpr uid_t otherUser = 65534;
  put("mine", "my list");
  put("theirs", "their secret");
  ASSERT_EQ(::chown((folder.path() / "theirs").c_str(), otherUser, otherUser), 0);
  // Mode 0600 would not stop root, so the denial expected below has to come from comparing owners.
  fs::permissions(folder.path() / "theirs", fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    const char* what;
    const char* target;
    bool plantedByOther;
    int error;
  };
  const std::vector<Case> cases{
      {"the user's link to the user's file", "mine", false, 0},
      {"the user's link to another user's file", "theirs", false, platform::dosError::accessDenied},
      {"another user's link to the user's file", "mine", true, platform::dosError::accessDenied},
      {"another user's link to their file", "theirs", true, platform::dosError::accessDenied},
  };
  for (const Case& c : cases) {
    const fs::path link = folder.path() / "HighScore.Lst";
    // Removes the link itself and not its target, so "mine" and "theirs" last through all the
    // cases. On the first pass nothing is there, which is no error.
    fs::remove(link);
    fs::create_symlink(folder.path() / c.target, link);
    if (c.plantedByOther) {
      // Changes the owner of the link itself; a plain chown would follow it and give away the
      // target, turning this into a different case.
      ASSERT_EQ(::lchown(link.c_str(), otherUser, otherUser), 0);
    }
    for (const auto mode : {platform::OpenMode::read, platform::OpenMode::readWrite}) {
      const platform::FileRead got = files.read("highscore.lst", mode, 120);
      EXPECT_EQ(got.error, c.error) << c.what;
      EXPECT_EQ(got.opened, c.error == 0) << c.what;
      if (c.error != 0) {
        EXPECT_TRUE(got.bytes.empty()) << c.what;
      }
    }
  }
}

// The new list takes its mode from the file behind the link, 0600, and not from the link, whose
// own mode is usually wide open. Contents that were private at the target therefore stay private
// in the regular file that takes the link's place.
TEST_F(DosFilesTest, WhatWasReadThroughALinkIsWrittenBackNoWiderThanItsFile) {
  put("private", "old");
  fs::permissions(folder.path() / "private", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(folder.path() / "private", folder.path() / "HighScore.Lst");
  ASSERT_TRUE(files.read("HighScore.Lst", platform::OpenMode::readWrite, 120).opened);
  ASSERT_EQ(files.replace("HighScore.Lst", bytesOf("new")), 0);
  EXPECT_EQ(fs::symlink_status(folder.path() / "HighScore.Lst").type(), fs::file_type::regular);
  EXPECT_EQ(fs::status(folder.path() / "HighScore.Lst").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(contentsOf("private"), "old") << "the link is replaced, not followed";
}

}  // namespace
}  // namespace bravik::host
