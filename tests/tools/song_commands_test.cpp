// bravik-music build and dump as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music_tools/song_module.h"
#include "music_tools/song_source.h"
#include "tools/music_tool.h"
#include "tools/song_scramble.h"

namespace bravik::music {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Runs the built bravik-music program through the shell and checks its exit status, messages and
// output files for build, dump and log. Sources go through build into a module, through dump back
// to text, and through build again, and the results are compared byte for byte or by the register
// log they give. Every run replaces out and err, so a test must check or copy them before the next
// one.
std::string readText(const fs::path& path) { return testing::readFileText(path); }

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class SongCommands : public testing::MusicToolTest {
 protected:
  // Found from this source file's own path, which has to be absolute: run changes to the test's
  // folder before the tool opens a song.
  fs::path songs = fs::path(__FILE__).parent_path() / ".." / ".." / "data" / "songs";
};

TEST_F(SongCommands, HelpAndMissingFiles) {
  for (const std::string command : {"build", "dump"}) {
    EXPECT_EQ(run(command + " --help"), 0);
    EXPECT_NE(out.find("usage: bravik-music " + command), std::string::npos) << out;
    EXPECT_EQ(run(command), 2);
    EXPECT_EQ(run(command + " missing x.amd"), 1);
    EXPECT_EQ(err, "bravik-music " + command + ": missing: cannot open the file (No such file or directory)\n");
  }
}

TEST_F(SongCommands, BuildNamesTheFileLineAndColumnOfAMistake) {
  std::string text = readText(songs / "tuvlo.bsong");
  const std::size_t at = text.find("\n00 | ");
  ASSERT_NE(at, std::string::npos);
  const std::size_t line =
      static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 2;
  // Overwrites 11 characters with 11, so the rest of the row stays put; the 27 starts at column
  // 10.
  text.replace(at + 1, 11, "00 | C-4 27");
  writeText(dir / "bad.bsong", text);
  EXPECT_EQ(run("build bad.bsong bad.amd"), 1);
  EXPECT_EQ(
      err, "bravik-music build: bad.bsong:" + std::to_string(line) + ":10: an instrument is 01..26, found '27'\n");
  EXPECT_FALSE(fs::exists(dir / "bad.amd"));
}

TEST_F(SongCommands, DumpThenBuildGivesTheSameBytes) {
  ASSERT_EQ(run("build '" + (songs / "nosober.bsong").string() + "' a.amd"), 0) << err;
  ASSERT_EQ(run("dump a.amd a.bsong"), 0) << err;
  ASSERT_EQ(run("build a.bsong b.amd"), 0) << err;
  EXPECT_EQ(readText(dir / "a.amd"), readText(dir / "b.amd"));
  // Without a second name, dump writes the source to standard output.
  ASSERT_EQ(run("dump b.amd"), 0);
  EXPECT_EQ(out, readText(dir / "a.bsong"));
}

TEST_F(SongCommands, AnOddModuleRebuiltLogsTheSameWrites) {
  const Song song = parseSongSource(readText(songs / "dizzy2.bsong"));
  const Bytes odd = testing::scrambledModule(song, 9);
  writeText(dir / "odd.amd", std::string(odd.begin(), odd.end()));
  ASSERT_EQ(run("dump odd.amd odd.bsong"), 0) << err;
  ASSERT_EQ(run("build odd.bsong rebuilt.amd"), 0) << err;
  // If the bytes were equal, matching logs would prove nothing about the rebuild.
  EXPECT_NE(readText(dir / "odd.amd"), readText(dir / "rebuilt.amd"));
  ASSERT_EQ(run("log odd.amd --ticks 4000"), 0) << err;
  const std::string oddLog = out;
  ASSERT_EQ(run("log rebuilt.amd --ticks 4000"), 0) << err;
  // Keeps two empty or very short logs from passing as equal.
  EXPECT_GT(out.size(), 10000u);
  EXPECT_EQ(out, oddLog);
  writeText(dir / "short.amd", std::string(odd.begin(), odd.begin() + 0x440));
  EXPECT_EQ(run("dump short.amd"), 1);
  EXPECT_EQ(err, "bravik-music dump: short.amd: not a valid module: the file ends inside the pattern table\n");
}

}  // namespace
}  // namespace bravik::music
