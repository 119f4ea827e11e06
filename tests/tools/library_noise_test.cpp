// What the audio libraries print when no sound card answers never reaches the user: bravik-music
// play, run on a terminal or with standard error in a file, says only its own message.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "music/module_builder.h"
#include "support/pty_session.h"

namespace bravik::music {
namespace {

namespace fs = std::filesystem;
using namespace testing;

TEST(LibraryNoise, NeverReachesTheTerminal) {
  const fs::path tool =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "bravik-music" / "bravik-music";
  const fs::path song = fs::path(::testing::TempDir()) / ("noise_" + std::to_string(getpid()) + ".amd");
  ModuleDescription m;
  m.patterns = {Pattern{0, 0, 0, 0, 0, 0, 0, 0, 0}};
  m.tracks = {{0, {skip(64)}}};
  const auto bytes = buildModule(m);
  std::ofstream(song, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // ALSA, the driver that complains the most when there is no card; stdin is not the terminal,
  // so the tool plays without its live view.
  test_support::PtySession session(
      [&] {
        ::setenv("SDL_AUDIODRIVER", "alsa", 1);
        ::freopen("/dev/null", "r", stdin);
        ::execl(tool.c_str(), tool.c_str(), "play", song.c_str(), "--seconds", "0.1", static_cast<char*>(nullptr));
        return 127;
      },
      80, 25);
  const int status = session.finish();
  fs::remove(song);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(session.output().find("ALSA"), std::string::npos) << session.output();
  if (WEXITSTATUS(status) != 0) {  // no card here: the tool's own message, and nothing else
    EXPECT_EQ(session.output(), "bravik-music play: no sound device could be opened\r\n");
  }
}

// Standard error sent to a file is kept for the tool's own messages, and ALSA's lines are not
// among them.
TEST(LibraryNoise, NeverReachesARedirectedStandardError) {
  const fs::path tool =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "bravik-music" / "bravik-music";
  const fs::path dir = fs::path(::testing::TempDir()) / ("noise_file_" + std::to_string(getpid()));
  fs::create_directories(dir);
  ModuleDescription m;
  m.patterns = {Pattern{0, 0, 0, 0, 0, 0, 0, 0, 0}};
  m.tracks = {{0, {skip(64)}}};
  const auto bytes = buildModule(m);
  std::ofstream(dir / "song.amd", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string command = "cd '" + dir.string() + "' && SDL_AUDIODRIVER=alsa '" + tool.string() +
                              "' play song.amd --seconds 0.1 </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  std::ifstream in(dir / "err.txt");
  const std::string err{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
  if (WEXITSTATUS(status) != 0) {
    EXPECT_EQ(err, "bravik-music play: no sound device could be opened\n");
  }
}

}  // namespace
}  // namespace bravik::music
