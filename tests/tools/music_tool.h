#pragma once
// bravik-music run as a user runs it: the program built beside the tests, started by the shell
// in a folder of its own that goes when the test ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bravik::music::testing {

inline std::string readFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MusicToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "bravik-music" /
           "bravik-music";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    dir = std::filesystem::path(::testing::TempDir()) / ("bravik_music_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs `bravik-music ARGS` in the folder; the exit status, and stdout and stderr in out, err.
  int run(const std::string& args) {
    const std::string command = "cd '" + dir.string() + "' && SDL_AUDIODRIVER=dummy '" + tool.string() + "' " +
                                args + " >out.txt 2>err.txt </dev/null";
    const int status = std::system(command.c_str());
    out = readFileText(dir / "out.txt");
    err = readFileText(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path tool, dir;
  std::string out, err;
};

}  // namespace bravik::music::testing
