/*
 * Checks how the program's arguments become a CommandLine, and what the help and version texts
 * promise. Parsing does not stop the program or print anything the tests wait for: a mistake comes
 * back as text in the error field, which stays empty when the arguments are good. The two texts
 * take a flag for a build with a window, so both kinds are checked in one build.
 */
#include "launcher/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace bravik::launcher {
namespace {

// The list holds only what follows the program's name, so an empty list is a plain start without
// options.
CommandLine parse(std::vector<const char*> arguments) { return parseCommandLine(arguments); }

TEST(CommandLine, OptionsChooseTheFrontEndAndScreenshots) {
  EXPECT_EQ(parse({}).frontEnd, FrontEnd::automatic);
  EXPECT_EQ(parse({"--window"}).frontEnd, FrontEnd::window);
  EXPECT_EQ(parse({"-t"}).frontEnd, FrontEnd::terminal);
  // The options combine in one call, and the space in the file name must survive, as each argument
  // is taken whole.
  const CommandLine all = parse({"-w", "--integer-scaling", "--full-screen", "--screenshot", "a b.png"});
  EXPECT_TRUE(all.error.empty()) << all.error;
  EXPECT_TRUE(all.integerScaling);
  EXPECT_TRUE(all.fullScreen);
  EXPECT_EQ(all.screenshot, std::filesystem::path("a b.png"));
  EXPECT_EQ(parse({"--screenshot=x.png"}).screenshot, std::filesystem::path("x.png"));
  EXPECT_EQ(parse({}).codePage, std::nullopt) << "the locale decides";
  EXPECT_EQ(parse({"--codepage", "865"}).codePage, platform::CodePage::cp865());
  EXPECT_EQ(parse({"--codepage=437"}).codePage, platform::CodePage::cp437());
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"-V"}).version);
}

TEST(CommandLine, MistakesAreReported) {
  // The value-taking options fail both without a value and with an empty one after "=". Two front
  // ends contradict each other, a bare word is no option, and 850 is not one of the two code pages
  // accepted above. No row is empty, which front() below relies on.
  for (const auto& arguments : std::vector<std::vector<const char*>>{{"--bogus"},
                                                                     {"--screenshot"},
                                                                     {"--screenshot="},
                                                                     {"--window", "--terminal"},
                                                                     {"game.cfg"},
                                                                     {"--codepage"},
                                                                     {"--codepage", "850"},
                                                                     {"--codepage="}})
    EXPECT_FALSE(parse(arguments).error.empty()) << arguments.front();
}

TEST(CommandLine, HelpAndVersionTextsInBuildsWithAndWithoutTheWindow) {
  for (const bool window : {true, false}) {
    // rfind from position 0 can match only at the very start, so the result 0 means that the text
    // begins with these words.
    EXPECT_EQ(versionText(window).rfind("bravik 4.2", 0), 0u) << versionText(window);
    for (const char* option :
         {"--window", "--terminal", "--screenshot", "--integer-scaling", "--codepage", "--help", "--version"})
      EXPECT_NE(usageText(window).find(option), std::string::npos) << option;
    // Compares two truths: with a window the phrase must be absent, without one it must be
    // present.
    EXPECT_EQ(usageText(window).find("has no window") == std::string::npos, window);
    EXPECT_NE(usageText(window).find("~/.local/share/bravik-player"), std::string::npos) << "the game folder";
  }
}

}  // namespace
}  // namespace bravik::launcher
