/*
 * Writes PNG files through writeScreenshot and writePng and reads them back with libpng to compare
 * size and pixels. Each test works in a temporary folder that the fixture makes and removes, so
 * the tests can also check which files are left behind.
 */
#include "window/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace bravik::window {
namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgba> pixels;
};

Picture readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
  EXPECT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
  // Set between the two read calls: libpng then converts whatever the file holds to four bytes a
  // pixel, the layout that the Rgba vector is filled with directly.
  image.format = PNG_FORMAT_RGBA;
  Picture p{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  p.pixels.resize(static_cast<std::size_t>(p.width * p.height));
  EXPECT_NE(png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr), 0) << image.message;
  return p;
}

class PngFile : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(folder); }
  // Made anew for each test. The process id keeps parallel runs apart, but tests of one process
  // share the name, so TearDown must empty it for the next.
  std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("bravik-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
};

TEST_F(PngFile, AScreenshotHoldsTheRenderersPixels) {
  platform::VideoState v;
  v.setCursorShape(platform::cursorHidden);
  v.putCell(1, 1, 'B', 0x1E);
  v.putCell(80, 25, 'A', 0x8C);  // blinking: the picture shows the visible phase
  writeScreenshot(folder / "shot.png", v, testing::testFonts());
  // The reference has both phases on, matching the visible phase expected of the screenshot.
  FrameRenderer r(testing::testFonts());
  r.render(v, true, true);
  const Picture p = readPng(folder / "shot.png");
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 400);
  EXPECT_TRUE(std::equal(p.pixels.begin(), p.pixels.end(), r.pixels().begin(), r.pixels().end()));
  EXPECT_FALSE(std::filesystem::exists(folder / "shot.png.part"));

  v.setMode(platform::modeGraphics);
  writeScreenshot(folder / "shot.png", v, testing::testFonts());
  EXPECT_EQ(readPng(folder / "shot.png").width, 320) << "the file is replaced";
}

// A fixed temporary name beside the screenshot would let another user plant a link there and
// have the game overwrite whatever file the player may write.
TEST_F(PngFile, ALinkPlantedBesideTheScreenshotIsNeverFollowed) {
  const std::filesystem::path victim = folder / "victim";
  { std::ofstream(victim) << "keep me"; }
  // The link takes the name that the first test expects to be absent after a screenshot.
  std::filesystem::create_symlink(victim, folder / "shot.png.part");
  writePng(folder / "shot.png", std::vector<Rgba>(4), 2, 2);
  std::ifstream in(victim);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "keep me");
  // The picture must still be written, not given up because of the link.
  EXPECT_EQ(readPng(folder / "shot.png").width, 2);
}

TEST_F(PngFile, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
  const std::vector<Rgba> pixels(4);
  EXPECT_THROW(writePng(folder / "missing" / "x.png", pixels, 2, 2), PngError);
  // 3 by 2 needs six pixels and only four are given.
  EXPECT_THROW(writePng(folder / "x.png", pixels, 3, 2), PngError) << "size and pixels disagree";
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace bravik::window
