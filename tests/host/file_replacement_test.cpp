// The one safe replace of every file the project writes, and the folder lock its writers hold.
#include "host/file_replacement.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/folder_lock.h"
#include "scripted/devices.h"

namespace bravik::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives the text as the bytes that write and replaceFile take, one per character and with no
// terminating zero.
std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& path, std::string_view contents) { std::ofstream(path, std::ios::binary) << contents; }

// Uses lstat, so a link is described as itself and not as the file it leads to; a link still in
// the target's place would therefore fail the S_ISREG check. If the call fails, the expectation
// reports it and the caller gets a zeroed struct.
struct stat statOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Counts names that begin with a dot too, while the iterator leaves out "." and "..", so a
// temporary left behind makes the count 2 where 1 is expected.
std::size_t entriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileReplacement, APlantedLinkAtTheTemporarysNameIsNeverFollowed) {
  scripted::TemporaryFolder folder;
  const fs::path target = folder.path() / "bravik.cfg";
  const fs::path victim = folder.path() / "victim";
  put(victim, "precious");
  // The link stands at the name made from the first suffix drawn: a dot, the file's name, ".new-"
  // and the suffix.
  fs::create_symlink(victim, folder.path() / ".bravik.cfg.new-AAAAAA");
  // The generator holds just two suffixes, so the test relies on one collision and one success; a
  // third draw would read past the end of the vector.
  const std::vector<std::string> names = {"AAAAAA", "BBBBBB"};
  std::size_t next = 0;
  FileReplacement replacement(target, [&] { return names[next++]; });
  ASSERT_EQ(replacement.error(), 0);
  EXPECT_EQ(replacement.temporary().filename(), ".bravik.cfg.new-BBBBBB") << "the next name was drawn";
  ASSERT_TRUE(replacement.write(bytesOf("new settings")));
  ASSERT_EQ(replacement.commit(), 0);
  EXPECT_EQ(contentsOf(target), "new settings");
  EXPECT_EQ(contentsOf(victim), "precious");
  // The link in the way is stepped around and not deleted, so it must still be there after the
  // commit.
  EXPECT_TRUE(fs::is_symlink(folder.path() / ".bravik.cfg.new-AAAAAA"));
}

TEST(FileReplacement, NamesAreUnpredictableAndOfOurPattern) {
  const std::string a = randomTemporarySuffix();
  const std::string b = randomTemporarySuffix();
  EXPECT_EQ(a.size(), temporarySuffixLength);
  EXPECT_NE(a, b);
  EXPECT_TRUE(isTemporaryOf(".HighScore.Lst.new-" + a, "HighScore.Lst"));
  EXPECT_TRUE(isTemporaryOf(".HighScore.Lst.new17", "HighScore.Lst")) << "an earlier version's";
  // Each of these names breaks the pattern in one way: the file itself, a suffix of three
  // characters, six characters of which three are punctuation, no suffix at all, another file's
  // temporary, and a name without the leading dot.
  for (const char* other : {"HighScore.Lst", ".HighScore.Lst.new-abc", ".HighScore.Lst.new-abc$%&",
                            ".HighScore.Lst.new", ".bravik.cfg.new-abcdef", "HighScore.Lst.new-abcdef"})
    EXPECT_FALSE(isTemporaryOf(other, "HighScore.Lst")) << other;
}

// The old file's permission bits stay; the set-user-ID, set-group-ID and sticky bits never do.
TEST(FileReplacement, TheModeIsKeptWithoutSetIdBits) {
  struct Case {
    mode_t before;
    mode_t after;
  };
  // Only the low nine bits survive, so 06755 becomes 0755 and 01777 becomes 0777. 0444 shows that
  // a file closed even to its owner's writes is replaced and stays closed.
  for (const Case c :
       {Case{0600, 0600}, Case{0444, 0444}, Case{0664, 0664}, Case{06755, 0755}, Case{01777, 0777}}) {
    scripted::TemporaryFolder folder;
    const fs::path target = folder.path() / "HighScore.Lst";
    put(target, "old");
    // The mode is set after the file is made, because the mode at creation depends on the umask.
    ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
    ASSERT_EQ(replaceFile(target, bytesOf("new")), 0);
    // The mask 07777 takes in the set-ID and sticky bits, so one that was carried over would show;
    // 0777 would hide it.
    EXPECT_EQ(statOf(target).st_mode & 07777, c.after) << std::oct << c.before;
    EXPECT_EQ(contentsOf(target), "new");
    EXPECT_EQ(entriesIn(folder.path()), 1u) << "nothing but the file is left";
  }
}

// A link planted as the file is replaced by a file of the process's own, with the mode a new
// file gets, narrowed to the mode of the file the link led to (what was read through it must not
// come back readable by more users): the target lends it no wider mode and (as root) no owner.
TEST(FileReplacement, ALinkInTheFilesPlaceIsReplacedAsAMissingFile) {
  for (const mode_t victimMode : {0604u, 0666u, 0600u, 0640u}) {
    scripted::TemporaryFolder folder;
    const fs::path target = folder.path() / "HighScore.Lst";
    const fs::path victim = folder.path() / "victim";
    put(victim, "precious");
    ASSERT_EQ(::chmod(victim.c_str(), victimMode), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
      // These ids differ from root's own, so an owner or group taken over from the link's target
      // would be noticed below.
      ASSERT_EQ(::chown(victim.c_str(), 1000, 2000), 0);
    }
    fs::create_symlink(victim, target);
    // The umask can be read only by setting it, so it is changed and put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_EQ(replaceFile(target, bytesOf("new")), 0);
    const struct stat after = statOf(target);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    // With a umask of 022 a new file gets 0644, so the four targets give 0604, 0644, 0600 and
    // 0640: a bit must be allowed by both the umask and the target's mode.
    EXPECT_EQ(after.st_mode & 07777, 0666u & ~mask & victimMode) << std::oct << victimMode;
    EXPECT_EQ(after.st_uid, ::geteuid());
    if (root) {
      EXPECT_NE(after.st_gid, 2000u);
    }
    EXPECT_EQ(contentsOf(target), "new");
    EXPECT_EQ(contentsOf(victim), "precious");
    EXPECT_EQ(statOf(victim).st_mode & 07777, victimMode);
  }
}

TEST(FileReplacement, RootKeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  scripted::TemporaryFolder folder;
  const fs::path target = folder.path() / "HighScore.Lst";
  put(target, "old");
  ASSERT_EQ(::chown(target.c_str(), 1000, 2000), 0);
  // The mode is set after the owner, since chown may clear the set-ID bits that this test needs on
  // the old file.
  ASSERT_EQ(::chmod(target.c_str(), 06755), 0);
  ASSERT_EQ(replaceFile(target, bytesOf("new")), 0);
  const struct stat after = statOf(target);
  EXPECT_EQ(after.st_uid, 1000u);
  EXPECT_EQ(after.st_gid, 2000u);
  EXPECT_EQ(after.st_mode & 07777, 0755u);
}

// A list shared by a group (1000:2000, 0664), written by another member of the group: the group
// stays, so the owner can still read and write it.
TEST(FileReplacement, AMemberOfTheGroupKeepsTheGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to play two users";
  // The folder is opened to everybody, because the child writes as user 1001 and has to create its
  // temporary there.
  scripted::TemporaryFolder folder;
  ::chmod(folder.path().c_str(), 0777);
  const fs::path target = folder.path() / "HighScore.Lst";
  put(target, "old");
  ASSERT_EQ(::chown(target.c_str(), 1000, 2000), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
  const pid_t child = ::fork();
  // The child leaves through _exit on both paths, so the rest of the test and the folder's
  // destructor run only in the parent. Status 90 means that the change of user failed, 91 that the
  // replace did.
  if (child == 0) {
    // Group 2000 is only a supplementary group of the child and 1001 its main one, so a new file
    // would normally get group 1001; keeping 2000 takes a deliberate change of group.
    const gid_t groups[] = {2000};
    // The groups are changed before the user, since after setuid the process no longer has the
    // right to change them.
    if (::setgroups(1, groups) != 0 || ::setgid(1001) != 0 || ::setuid(1001) != 0) _exit(90);
    _exit(replaceFile(target, bytesOf("new")) == 0 ? 0 : 91);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const struct stat after = statOf(target);
  EXPECT_EQ(after.st_uid, 1001u) << "the writer cannot give the file away";
  EXPECT_EQ(after.st_gid, 2000u);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
}

TEST(FileReplacement, AFailedWriteKeepsTheFileAndLeavesNoTemporary) {
  scripted::TemporaryFolder folder;
  const fs::path target = folder.path() / "HighScore.Lst";
  put(target, "old");
  {
    // The inner block ends the object's life without a commit, and its destructor has to remove
    // the temporary before the folder is counted.
    FileReplacement replacement(target);
    ASSERT_EQ(replacement.error(), 0);
    ASSERT_TRUE(fs::exists(replacement.temporary()));
    EXPECT_EQ(statOf(replacement.temporary()).st_mode & 0777, 0600u) << "the owner's alone until it has the mode";
    replacement.write(bytesOf("half"));
    // Never committed: dropped.
  }
  EXPECT_EQ(contentsOf(target), "old");
  EXPECT_EQ(entriesIn(folder.path()), 1u);
  // A missing parent folder is not created: the error number comes back as the result.
  EXPECT_EQ(replaceFile(folder.path() / "missing" / "x", bytesOf("new")), ENOENT);
}

TEST(FileReplacement, StaleTemporariesOfTheFileAreCleared) {
  scripted::TemporaryFolder folder;
  const fs::path target = folder.path() / "HighScore.Lst";
  put(folder.path() / ".HighScore.Lst.new-k3Xq9Z", "left by a killed run");
  put(folder.path() / ".HighScore.Lst.new999", "left by an earlier version");
  // What follows the dash is ten characters with a hyphen among them, so it does not fit the
  // pattern although the name starts like a temporary.
  put(folder.path() / ".HighScore.Lst.new-other-file", "not ours");
  put(folder.path() / ".bravik.cfg.new-k3Xq9Z", "another file's");
  put(folder.path() / "victim", "precious");
  // "Link00" fits the pattern, so the name alone would condemn this entry; only its being a link
  // spares it.
  fs::create_symlink(folder.path() / "victim", folder.path() / ".HighScore.Lst.new-Link00");
  clearStaleTemporaries(target);
  EXPECT_FALSE(fs::exists(folder.path() / ".HighScore.Lst.new-k3Xq9Z"));
  EXPECT_FALSE(fs::exists(folder.path() / ".HighScore.Lst.new999"));
  EXPECT_TRUE(fs::exists(folder.path() / ".HighScore.Lst.new-other-file"));
  EXPECT_TRUE(fs::exists(folder.path() / ".bravik.cfg.new-k3Xq9Z"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / ".HighScore.Lst.new-Link00")) << "a link is not ours to remove";
  EXPECT_EQ(contentsOf(folder.path() / "victim"), "precious");
}

TEST(FolderLock, ASecondWriterWaitsThenGivesUpOrGetsIt) {
  scripted::TemporaryFolder folder;
  FolderLock first;
  ASSERT_EQ(first.acquire(folder.path()), FolderLock::Outcome::held);
  FolderLock second;
  // Both locks belong to this one process and still exclude each other. The same object then
  // succeeds after the release, so a failed attempt leaves it fit for another.
  EXPECT_EQ(second.acquire(folder.path(), 50ms), FolderLock::Outcome::busy);
  EXPECT_FALSE(second.held());
  first.release();
  EXPECT_EQ(second.acquire(folder.path(), 50ms), FolderLock::Outcome::held);
  EXPECT_EQ(second.folder(), folder.path());
  // A folder that does not exist is told apart from one that is in use: waiting would not help, so
  // the outcome is not busy.
  FolderLock nowhere;
  EXPECT_EQ(nowhere.acquire(folder.path() / "missing", 50ms), FolderLock::Outcome::unsupported);
}

}  // namespace
}  // namespace bravik::host
