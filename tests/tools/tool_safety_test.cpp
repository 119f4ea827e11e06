// The three tools as a careless host and a hostile user meet them: exit statuses and messages,
// names and file bytes never sent raw to a terminal, standard output that cannot be written,
// bravik-cfg's safe replace under many writers at once, and render's length limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "music/module_builder.h"
#include "state/settings.h"

namespace bravik::tools {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

fs::path toolPath(const std::string& name) {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / name / name;
}

// A song of one note, for the commands that need a module.
Bytes oneNoteSong() {
  using namespace music::testing;
  ModuleDescription m;
  m.instruments[0].bytes = {0x01, 0x10, 0xF2, 0x54, 0x00, 0x01, 0x00, 0xF3, 0x56, 0x00, 0x06};
  m.patterns = {Pattern{0, 1, 1, 1, 1, 1, 1, 1, 1}};
  m.tracks = {{0, {note(C, 4, 1), skip(63)}}, {1, {skip(64)}}};
  return buildModule(m);
}

class ToolSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("bravik_tool_safety_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeBytes(dir / "song.amd", oneNoteSong());
  }
  void TearDown() override { fs::remove_all(dir); }

  // Starts TOOL ARGS... in the folder, its standard output into `output`; returns its pid.
  pid_t start(const std::string& tool, const std::vector<std::string>& args, const std::string& output = "out.txt",
              const std::string& errors = "err.txt") const {
    const fs::path program = toolPath(tool);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(97);
      const int input = open("/dev/null", O_RDONLY);
      const int output_ = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errors_ = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (input < 0 || output_ < 0 || errors_ < 0) _exit(98);
      dup2(input, 0), dup2(output_, 1), dup2(errors_, 2);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(99);
    }
    return pid;
  }
  static int statusOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Runs it to its end; the exit status, with `out` and `err` read.
  int run(const std::string& tool, const std::vector<std::string>& args, const std::string& output = "out.txt") {
    const int status = statusOf(start(tool, args, output));
    out = output == "out.txt" ? readText(dir / "out.txt") : "";
    err = readText(dir / "err.txt");
    return status;
  }

  fs::path dir;
  std::string out, err;
};

// Help and --version answer with 0, a mistake on the command line names itself with 2, and
// every message starts with the tool's own name.
TEST_F(ToolSafety, ExitStatusesAndMessages) {
  fs::create_directory(dir / "folder");
  std::ofstream(dir / "passwd") << "root:x:0:0:root:/root:/bin/bash\n";
  std::ofstream(dir / "a.ans") << "picture";
  std::ofstream(dir / "a.vgm") << "Vgm " << std::string(60, '\0');
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    int status;
    const char* says;  // in stderr, after "TOOL: " (or in stdout for status 0)
  };
  const Case cases[] = {
      {"bravik-cfg", {"--help"}, 0, "usage: bravik-cfg"},
      {"bravik-cfg", {}, 2, "usage: bravik-cfg"},
      {"bravik-cfg", {"bogus"}, 2, "bravik-cfg: unknown command 'bogus'"},
      {"bravik-cfg", {"show", "--bogus"}, 2, "bravik-cfg: unknown option '--bogus'"},
      {"bravik-cfg", {"show", "a", "b"}, 2, "bravik-cfg: show takes one FILE"},
      {"bravik-cfg", {"show", "folder"}, 1, "bravik-cfg: folder is not a regular file"},
      {"bravik-cfg", {"show", "/dev/zero"}, 1, "bravik-cfg: /dev/zero is not a regular file"},
      {"bravik-cfg", {"set", "/dev/zero", "beerLimit=7"}, 1, "bravik-cfg: /dev/zero is not a regular file"},
      {"ansidat", {"--help"}, 0, "usage: ansidat"},
      {"ansidat", {"list", "--help"}, 0, "usage: ansidat"},
      {"ansidat", {"list", "-x"}, 2, "ansidat: unknown option '-x'"},
      {"ansidat", {}, 2, "usage: ansidat"},
      {"ansidat", {"bogus"}, 2, "ansidat: unknown command 'bogus'"},
      {"ansidat", {"dump", "x.dat", "LOGO", "--bogus"}, 2, "ansidat: unknown option '--bogus'"},
      {"ansidat", {"show", "x.dat", "LOGO"}, 1, "ansidat: show draws on a terminal"},
      {"ansidat", {"list", "passwd"}, 1, "ansidat: passwd is not a screen archive"},
      {"ansidat", {"list", "/dev/zero"}, 1, "ansidat: /dev/zero is not a regular file"},
      {"ansidat",
       {"pack", "o.dat", "VERYLONGNAME=a.ans"},
       2,
       "ansidat: 'VERYLONGNAME' is longer than the 8 characters"},
      {"ansidat", {"pack", "o.dat", "=a.ans"}, 2, "ansidat: '=a.ans': an empty record name"},
      {"ansidat", {"pack", "o.dat", "LOGO="}, 2, "ansidat: 'LOGO=': no file named"},
      {"bravik-music", {"--help"}, 0, "usage: bravik-music"},
      {"bravik-music", {}, 2, "usage: bravik-music"},
      {"bravik-music", {"bogus"}, 2, "bravik-music: unknown command 'bogus'"},
      {"bravik-music", {"info", "--bogus", "song.amd"}, 2, "bravik-music info: unknown option --bogus"},
      {"bravik-music",
       {"render", "song.amd", "x.wav", "--seconds", "x"},
       2,
       "bravik-music render: --seconds wants"},
      {"bravik-music",
       {"info", "a.vgm"},
       1,
       "bravik-music info: a.vgm: a VGM file; info reads modules (.amd) only"},
      {"bravik-music", {"vgm", "a.vgm", "b.vgm"}, 1, "bravik-music vgm: a.vgm: a VGM file; vgm reads modules"},
      {"bravik-cfg", {"--version"}, 0, "bravik-cfg 4.2\n"},
      {"ansidat", {"-V"}, 0, "ansidat 4.2\n"},
      {"bravik-music", {"--version"}, 0, "bravik-music 4.2\n"},
      {"bravik-fonts", {"--version"}, 0, "bravik-fonts 4.2\n"},
  };
  for (const Case& c : cases) {
    std::string line = c.tool;
    for (const auto& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    EXPECT_EQ(run(c.tool, c.args), c.status);
    if (c.status == 0) {
      EXPECT_EQ(out.find(c.says), 0u) << out;
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err.find(c.says), 0u) << err;
    }
  }
  EXPECT_FALSE(fs::exists(dir / "o.dat"));
}

// A lost listing is never a success: /dev/full takes nothing.
TEST_F(ToolSafety, AFailedWriteOfStandardOutputIsStatusOne) {
  std::ofstream(dir / "a.ans") << "\x1b[2Jpicture";
  ASSERT_EQ(run("ansidat", {"pack", "t.dat", "LOGO=a.ans"}), 0) << err;
  ASSERT_EQ(run("bravik-cfg", {"defaults"}), 0) << err;
  struct Case {
    const char* tool;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"bravik-cfg", {"show"}},
      {"bravik-cfg", {"set", "beerLimit=7"}},
      {"bravik-music", {"info", "song.amd"}},
      {"bravik-music", {"dump", "song.amd"}},
      {"bravik-music", {"log", "song.amd", "--ticks", "10"}},
      {"ansidat", {"list", "t.dat"}},
      {"ansidat", {"dump", "t.dat", "LOGO", "--text"}},
      {"ansidat", {"extract", "t.dat", "LOGO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args[0]);
    EXPECT_EQ(run(c.tool, c.args, "/dev/full"), 1);
    EXPECT_NE(err.find(std::string(c.tool) + ": cannot write the standard output"), std::string::npos) << err;
  }
}

// A file name or a file holding an escape sequence (here one that would set the clipboard) is
// shown as text, on standard output and standard error alike.
TEST_F(ToolSafety, NamesAndFileBytesAreShownAsText) {
  const std::string osc = "\x1b]52;c;SGVsbG8=\x07";
  const std::string name = "song" + osc + ".amd";
  writeBytes(dir / name, oneNoteSong());
  EXPECT_EQ(run("bravik-music", {"info", name}), 0) << err;
  EXPECT_NE(out.find("song\\x1B]52;c;SGVsbG8=\\x07.amd: "), std::string::npos) << out;
  std::vector<std::string> printed = {out, err};
  std::ofstream(dir / "bad.bsong") << "title \"x\"\n" << osc << "\n";
  EXPECT_EQ(run("bravik-music", {"build", "bad.bsong", "bad.amd"}), 1);
  EXPECT_NE(err.find("found '\\x1B]52"), std::string::npos) << err;
  printed.push_back(err);
  EXPECT_EQ(run("bravik-music", {"render", "missing" + osc, "x.wav"}), 1);
  printed.push_back(err);
  EXPECT_EQ(run("bravik-cfg", {"show", "cfg" + osc}), 1);
  printed.push_back(err);
  EXPECT_EQ(run("ansidat", {"list", "dat" + osc}), 1);
  printed.push_back(err);
  for (const std::string& text : printed) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
  }
  EXPECT_NE(err.find("dat\\x1B]52"), std::string::npos) << err;
  // Letters outside ASCII in a name stay readable.
  writeBytes(dir / "S\xC3\xB8ren.amd", oneNoteSong());
  EXPECT_EQ(run("bravik-music", {"info", "S\xC3\xB8ren.amd"}), 0);
  EXPECT_EQ(out.find("S\xC3\xB8ren.amd: "), 0u) << out;
}

// The settings are replaced as the high-score list is: a link planted where the old tool wrote
// its temporary is never followed, the mode stays, and a FILE may hold '=' after "--".
TEST_F(ToolSafety, BravikCfgReplacesTheFileSafely) {
  std::ofstream(dir / "victim") << "precious";
  fs::create_symlink(dir / "victim", dir / "bravik.cfg.new");
  fs::create_symlink(dir / "victim", dir / ".bravik.cfg.new0");
  ASSERT_EQ(run("bravik-cfg", {"set", "beerLimit=7"}), 0) << err;
  EXPECT_EQ(readText(dir / "victim"), "precious");
  for (const mode_t mode : {mode_t{0600}, mode_t{0444}}) {
    ::chmod((dir / "bravik.cfg").c_str(), mode);
    ASSERT_EQ(run("bravik-cfg", {"set", "sipsPerBeer=9"}), 0) << err;
    struct stat info {};
    ::stat((dir / "bravik.cfg").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
  EXPECT_NE(err.find("read-only"), std::string::npos) << "a 0444 file is still one the game cannot open";
  EXPECT_EQ(fs::file_size(dir / "bravik.cfg"), state::settingsRecordSize);
  ASSERT_EQ(run("bravik-cfg", {"set", "a=b.cfg", "--", "beerLimit=3"}), 0) << err;
  EXPECT_EQ(fs::file_size(dir / "a=b.cfg"), state::settingsRecordSize);
  EXPECT_NE(out.find("beerLimit   = 3"), std::string::npos) << out;
}

// Many bravik-cfg set runs at once, each changing one of three fields, while a reader looks at
// the file all the time: it is never missing or short, no run fails, and no change is lost.
TEST_F(ToolSafety, ConcurrentSetsNeverLeaveAShortFileOrLoseAChange) {
  ASSERT_EQ(run("bravik-cfg", {"defaults"}), 0) << err;
  const std::vector<std::string> changes = {"beerLimit=7", "sipsPerBeer=9", "creditName=Race"};
  std::vector<pid_t> runs;
  for (int i = 0; i < 45; ++i) {
    const std::string log = "run" + std::to_string(i);
    runs.push_back(
        start("bravik-cfg", {"set", changes[static_cast<std::size_t>(i) % changes.size()]}, "/dev/null", log));
  }
  std::vector<int> status(runs.size(), -1);
  for (std::size_t running = runs.size(); running > 0;) {
    std::error_code ec;
    const auto size = fs::file_size(dir / "bravik.cfg", ec);
    ASSERT_FALSE(ec) << "missing while being replaced";
    ASSERT_EQ(size, state::settingsRecordSize);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      int wait = 0;
      if (status[i] == -1 && waitpid(runs[i], &wait, WNOHANG) == runs[i]) {
        status[i] = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128;
        --running;
      }
    }
  }
  for (std::size_t i = 0; i < runs.size(); ++i)
    EXPECT_EQ(status[i], 0) << readText(dir / ("run" + std::to_string(i)));
  ASSERT_EQ(run("bravik-cfg", {"show"}), 0);
  for (const char* kept : {"beerLimit   = 7", "sipsPerBeer = 9", "creditName  = \"Race\""})
    EXPECT_NE(out.find(kept), std::string::npos) << out;
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
}

// A VGM file of YM3812 writes: one write, then `waits` waits of 65535 samples, then the end.
Bytes longVgm(std::size_t waits) {
  Bytes b(0x100, 0);
  b[0] = 'V', b[1] = 'g', b[2] = 'm', b[3] = ' ';
  b[0x08] = 0x51, b[0x09] = 0x01;
  b[0x34] = 0xCC;
  b[0x50] = 0x99, b[0x51] = 0x9E, b[0x52] = 0x36;  // 3579545 Hz
  b.insert(b.end(), {0x5A, 0xB0, 0x31});
  for (std::size_t i = 0; i < waits; ++i) b.insert(b.end(), {0x61, 0xFF, 0xFF});
  b.push_back(0x66);
  return b;
}

// One length limit for every input, and never a WAV file larger than its sizes describe: such a
// render is refused before anything is written.
TEST_F(ToolSafety, RenderRefusesWhatAWavFileCannotHold) {
  writeBytes(dir / "long.vgm", longVgm(16'000));  // about 6.6 hours of waits
  EXPECT_EQ(run("bravik-music", {"render", "long.vgm", "long.wav"}), 1);
  EXPECT_NE(err.find("long.vgm plays 6.6 hours; a render is at most 6.0 hours long"), std::string::npos) << err;
  EXPECT_EQ(run("bravik-music", {"render", "song.amd", "big.wav", "--seconds", "21600", "--rate", "192000"}), 1);
  EXPECT_NE(err.find("more samples than a WAV file can hold (3.1 hours at this rate)"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "long.wav"));
  EXPECT_FALSE(fs::exists(dir / "big.wav"));
  // A render that fails on the way keeps the file that was there and leaves nothing else.
  std::ofstream(dir / "kept.wav") << "old";
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(run("bravik-music", {"render", "song.amd", "kept.wav", "--seconds", "1"}));
  }
  EXPECT_EQ(statusOf(pid), 1);
  EXPECT_EQ(readText(dir / "kept.wav"), "old");
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace bravik::tools
