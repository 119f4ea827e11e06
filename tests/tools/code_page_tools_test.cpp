// The tools in either code page: bravik-cfg takes and shows a Danish credit name as the game
// stores it, ansidat draws a picture's letters as the game's terminal does. The code page
// comes from --codepage, else from the locale.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bravik::tools {
namespace {

namespace fs = std::filesystem;

// Runs the built bravik-cfg and ansidat through the shell and compares exit status, output and
// stored bytes. Each run leaves its stdout and stderr in files in the test's folder, which are
// read back into out and err, so these hold the latest run only. The tests vary --codepage and
// LANG and look for the byte 9Bh or EDh on the stored side and for UTF-8 on the shown side.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened reads as empty, which creditNameBytes relies on.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CodePageTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests' binary sits one folder below the build root, and the tools are found from that
    // root. The process id in the folder name keeps tests running at the same time apart.
    build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    dir = fs::path(::testing::TempDir()) / ("bravik_codepage_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the tool in the folder with LANG set and the other locale variables unset.
  int run(const std::string& tool, const std::string& args, const std::string& lang = "C.UTF-8") {
    // LC_ALL and LC_CTYPE take precedence over LANG, so either one left set would decide in its
    // place. args goes to the shell unquoted and is split into words there.
    const std::string command = "cd '" + dir.string() + "' && env -u LC_ALL -u LC_CTYPE LANG=" + lang + " '" +
                                (build / "tools" / tool / tool).string() + "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    out = readText(dir / "out.txt");
    err = readText(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string creditNameBytes() {
    const std::string cfg = readText(dir / "bravik.cfg");
    // The file begins with a length byte and then the name. The cast keeps a length of 80h or more
    // from turning negative.
    return cfg.empty() ? "" : cfg.substr(1, static_cast<unsigned char>(cfg[0]));
  }

  fs::path build, dir;
  std::string out, err;
};

TEST_F(CodePageTools, BravikCfgStoresAndShowsTheNameAsTheGameDoes) {
  struct Case {
    std::string options, lang;
    std::string stored, shown;
  };
  for (const Case& c : std::vector<Case>{
           {"--codepage 865", "C.UTF-8", "S\x9Bren", "S\xc3\xb8ren"},
           {"--codepage=437", "da_DK.UTF-8", "S\xEDren", "S\xcf\x86ren"},  // the option wins; ø's look-alike
           {"", "da_DK.UTF-8", "S\x9Bren", "S\xc3\xb8ren"},
           {"", "nb_NO.UTF-8", "S\x9Bren", "S\xc3\xb8ren"},
           {"", "en_GB.UTF-8", "S\xEDren", "S\xcf\x86ren"},
       }) {
    SCOPED_TRACE(c.options + " LANG=" + c.lang);
    // Each case starts without a file, so a name left by the case before cannot pass for this
    // one's.
    fs::remove(dir / "bravik.cfg");
    ASSERT_EQ(run("bravik-cfg", c.options + " set creditName=S\xc3\xb8ren", c.lang), 0) << err;
    EXPECT_EQ(creditNameBytes(), c.stored);
    // The option stands after the command here and before it in the set above; both places must
    // work.
    ASSERT_EQ(run("bravik-cfg", "show " + c.options, c.lang), 0) << err;
    EXPECT_NE(out.find("creditName  = \"" + c.shown + "\""), std::string::npos) << out;
  }
  // ¤ exists only in 865; ¢ only in 437.
  EXPECT_EQ(run("bravik-cfg", "--codepage 865 set creditName=\xc2\xa4"), 0) << err;
  EXPECT_EQ(creditNameBytes(), "\xAF");
  // A letter that the code page lacks gives status 1, a code page that the tool does not know
  // gives 2.
  EXPECT_EQ(run("bravik-cfg", "--codepage 865 set creditName=\xc2\xa2"), 1);
  EXPECT_NE(err.find("code page 865 lacks"), std::string::npos) << err;
  EXPECT_EQ(run("bravik-cfg", "--codepage 850 show"), 2);
  EXPECT_NE(err.find("bravik-cfg: --codepage takes 437 or 865"), std::string::npos) << err;
}

TEST_F(CodePageTools, AnsidatDrawsThePicturesLettersInTheCodePage) {
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // ansidat runs.
  std::ofstream(dir / "name.ans", std::ios::binary) << "S\x9Bren \xED";
  ASSERT_EQ(run("ansidat", "pack Ansi.dat NAME=name.ans"), 0) << err;
  // The file was packed without the option under C.UTF-8, yet 9Bh still comes out as ø: the code
  // page is applied when dumping, not when packing.
  ASSERT_EQ(run("ansidat", "dump Ansi.dat NAME --text --codepage 865"), 0) << err;
  EXPECT_NE(out.find("S\xc3\xb8ren \xcf\x86"), std::string::npos) << out;
  ASSERT_EQ(run("ansidat", "dump Ansi.dat NAME --text", "da_DK.UTF-8"), 0) << err;
  EXPECT_NE(out.find("S\xc3\xb8ren"), std::string::npos) << out;
  ASSERT_EQ(run("ansidat", "dump Ansi.dat NAME --text"), 0) << err;
  EXPECT_NE(out.find("S\xc2\xa2ren"), std::string::npos) << "437: 9Bh is the cent sign\n" << out;
}

}  // namespace
}  // namespace bravik::tools
