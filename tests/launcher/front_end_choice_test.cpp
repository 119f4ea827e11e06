/*
 * Checks the rules that pick the terminal or the window from what the user asked for and what the
 * surroundings offer. The surroundings are passed in as plain values, and the environment as a
 * map, so the results do not depend on the machine that runs the tests. The first test takes the
 * presence of a display as given; the second checks how that is worked out from the variables.
 */
#include "launcher/front_end_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/environment.h"

namespace bravik::launcher {
namespace {

// One row of the table: the request, the surroundings and both parts of the answer.
struct ChoiceCase {
  FrontEnd asked;
  Surroundings around;  // window built, terminal, display
  FrontEnd expected;
  const char* notice;  // a part of the notice, or "" for none
};

// Builds with and without the window, with and without a terminal and a display.
TEST(FrontEndChoice, TheTableOfCases) {
  const FrontEnd automatic = FrontEnd::automatic, terminal = FrontEnd::terminal, window = FrontEnd::window;
  // Left to itself, the choice takes the terminal if there is one, and the window only if it is
  // built, there is a display and there is no terminal. A window that cannot be had gives the
  // terminal and a notice; with neither window nor display, the notice names the build. A request
  // for the terminal is obeyed even where there is none.
  const std::vector<ChoiceCase> cases{
      {automatic, {true, true, true}, terminal, ""},
      {automatic, {true, false, true}, window, ""},
      {automatic, {true, false, false}, terminal, ""},  // the terminal then says it must be one
      {automatic, {false, false, true}, terminal, ""},
      {automatic, {false, true, false}, terminal, ""},
      {window, {true, true, true}, window, ""},
      {window, {true, false, true}, window, ""},
      {window, {true, true, false}, terminal, "no display"},
      {window, {true, false, false}, terminal, "no display"},
      {window, {false, true, true}, terminal, "this build has no window"},
      {window, {false, false, false}, terminal, "this build has no window"},
      {terminal, {true, false, true}, terminal, ""},
      {terminal, {false, true, false}, terminal, ""},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "asked " << static_cast<int>(c.asked) << ", window built "
                                    << c.around.windowBuilt << ", terminal " << c.around.terminal << ", display "
                                    << c.around.display);
    const FrontEndChoice choice = chooseFrontEnd(c.asked, c.around);
    EXPECT_EQ(choice.frontEnd, c.expected);
    // An expected empty notice is compared exactly, because searching for "" succeeds in every
    // string and would let an unwanted notice pass.
    if (*c.notice == 0) EXPECT_EQ(choice.notice, "");
    else EXPECT_NE(choice.notice.find(c.notice), std::string::npos) << choice.notice;
  }
}

// A headless driver is a display only when the user names it.
TEST(FrontEndChoice, ADisplayIsOneTheEnvironmentNames) {
  // A variable set to an empty value counts as not set, and a runtime folder or a terminal type is
  // no sign of a display.
  const std::vector<std::pair<std::map<std::string, std::string>, bool>> cases{
      {{}, false},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
      {{{"DISPLAY", ":0"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{{"SDL_VIDEODRIVER", "offscreen"}}, true},
      {{{"SDL_VIDEODRIVER", "dummy"}}, true},
      {{{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"TERM", "xterm"}}, false},
  };
  for (const auto& [environment, expected] : cases) {
    const bool named = displayNamed(test_support::lookupIn(environment));
    EXPECT_EQ(named, expected) << environment.size() << " variables, the first "
                               << (environment.empty() ? "" : environment.begin()->first);
  }
}

}  // namespace
}  // namespace bravik::launcher
