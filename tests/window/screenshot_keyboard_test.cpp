/*
 * Checks how a keyboard wrapper saves the video state as a picture while the program waits for
 * keys. The fixture scripts the keystrokes and owns the screen and a scratch folder; one test
 * counts the pictures across reads and a screen change, the other reads a key when the picture has
 * nowhere to go.
 */
#include "window/screenshot_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/exit.h"
#include "scripted/input.h"
#include "window_fixture.h"

namespace bravik::window {
namespace {

class Screenshots : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(folder); }
  // The process id in the name keeps test programs that run side by side out of each other's
  // folder.
  std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("bravik-shots-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  // Declared before `keys`, which is built with it: members are initialised in this order.
  scripted::ScriptedClock clock;
  scripted::ScriptedKeyboard keys{clock};
  platform::VideoState video;
};

TEST_F(Screenshots, TheScreenIsWrittenAtEachKeyWaitWhenItChanged) {
  const auto file = folder / "screen.png";
  ScreenshotKeyboard keyboard(keys, video, testing::testFonts(), file);
  keys.text("abc");
  EXPECT_EQ(keyboard.readKey(), 'a');
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(keyboard.picturesWritten(), 1);
  // Asking or waiting for a key does not take it: 'b' is still there for the read that follows.
  EXPECT_TRUE(keyboard.keyPressed());
  EXPECT_TRUE(keyboard.waitForKey(10));
  EXPECT_EQ(keyboard.readKey(), 'b');
  EXPECT_EQ(keyboard.picturesWritten(), 1) << "an unchanged screen is not written again";
  video.putCell(1, 1, 'X', 0x1F);
  EXPECT_EQ(keyboard.readKey(), 'c');
  EXPECT_EQ(keyboard.picturesWritten(), 2);
}

TEST_F(Screenshots, AFileThatCannotBeWrittenEndsTheProgramWithTheReason) {
  // The "missing" folder is never created, so the picture cannot be opened for writing.
  ScreenshotKeyboard keyboard(keys, video, testing::testFonts(), folder / "missing" / "screen.png");
  keys.text("a");
  try {
    keyboard.readKey();
    FAIL() << "no exit";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
    EXPECT_NE(exit.report.find("cannot write"), std::string::npos) << exit.report;
  }
}

}  // namespace
}  // namespace bravik::window
