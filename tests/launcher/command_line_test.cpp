#include "platform/window/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/viewport.h"

namespace bravik::platform {
namespace {

CommandLine parse(std::vector<const char*> arguments) { return parseCommandLine(arguments); }

TEST(CommandLine, OptionsChooseTheFrontEndAndScreenshots) {
  EXPECT_EQ(parse({}).frontEnd, FrontEnd::automatic);
  EXPECT_EQ(parse({"--window"}).frontEnd, FrontEnd::window);
  EXPECT_EQ(parse({"-t"}).frontEnd, FrontEnd::terminal);
  const CommandLine all = parse({"-w", "--integer-scaling", "--full-screen", "--screenshot", "a b.png"});
  EXPECT_TRUE(all.error.empty()) << all.error;
  EXPECT_TRUE(all.integerScaling);
  EXPECT_TRUE(all.fullScreen);
  EXPECT_EQ(all.screenshot, std::filesystem::path("a b.png"));
  EXPECT_EQ(parse({"--screenshot=x.png"}).screenshot, std::filesystem::path("x.png"));
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"-V"}).version);
}

TEST(CommandLine, MistakesAreReported) {
  for (const auto& arguments : std::vector<std::vector<const char*>>{
           {"--bogus"}, {"--screenshot"}, {"--screenshot="}, {"--window", "--terminal"}, {"game.cfg"}})
    EXPECT_FALSE(parse(arguments).error.empty()) << arguments.front();
}

TEST(CommandLine, HelpAndVersionTexts) {
  EXPECT_EQ(versionText().rfind("bravik 4.2", 0), 0u) << versionText();
  for (const char* option : {"--window", "--terminal", "--screenshot", "--integer-scaling", "--help", "--version"})
    EXPECT_NE(usageText().find(option), std::string::npos) << option;
}

TEST(Viewport, TheFrameFillsTheWindowAt4To3CentredOrAtWholeLineMultiples) {
  struct Case {
    int width, height, frameHeight;
    bool integer;
    Viewport expected;
  };
  const std::vector<Case> table{
      {960, 720, 400, false, {0, 0, 960, 720}},      {1920, 1080, 400, false, {240, 0, 1440, 1080}},
      {800, 1000, 400, false, {0, 200, 800, 600}},   {1920, 1080, 400, true, {427, 140, 1066, 800}},
      {1920, 1080, 200, true, {293, 40, 1333, 1000}}, {640, 300, 400, true, {120, 0, 400, 300}},
      {0, 0, 400, false, {}},
  };
  for (const Case& c : table)
    EXPECT_EQ(fitFrame(c.width, c.height, c.frameHeight, c.integer), c.expected)
        << c.width << "x" << c.height << " frame " << c.frameHeight << (c.integer ? " integer" : "");
}

}  // namespace
}  // namespace bravik::platform
