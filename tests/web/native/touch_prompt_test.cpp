// The on-screen buttons follow the question the game hands, and nothing else of it: a new
// slot or a looked-at key brings no new buttons.
#include "web/touch_prompt.h"

#include <gtest/gtest.h>

namespace bravik::web {
namespace {

using platform::Asked;
using platform::Question;

TEST(TouchPrompt, TakesWhatEachQuestionAsks) {
  struct Case {
    Question question;
    TouchPrompt prompt;
  };
  const Case cases[] = {
      {{.wait = platform::Wait::looks}, {Asked::anyKey, "", 0}},
      {{.slot = 3}, {Asked::anyKey, "", 0}},
      {{.asked = Asked::gallery, .slot = 2, .keys = {13, 72, 80}}, {Asked::gallery, "", 0}},
      {{.asked = Asked::name, .slot = 4, .extended = platform::Extended::dropped}, {Asked::name, "", 0}},
      {{.asked = Asked::guess, .slot = 1, .menuKey = 'm', .keys = {27, 72, 80, 'm'}}, {Asked::guess, "", 'm'}},
      {{.asked = Asked::guess, .slot = 1, .menuKey = 27, .keys = {27, 72, 80}}, {Asked::guess, "", 27}},
      {{.asked = Asked::yesNo, .slot = 2, .keys = {'Y', 'y', 'N', 'n'}}, {Asked::yesNo, "", 0}},
      {{.asked = Asked::player, .slot = 2, .offered = 0b1101, .keys = {'1', '3', '4'}}, {Asked::player, "134", 0}},
      {{.asked = Asked::player, .slot = 3, .offered = 0b0011, .keys = {'1', '2'}}, {Asked::player, "12", 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(touchPrompt(c.question), c.prompt) << static_cast<int>(c.question.asked);
}

}  // namespace
}  // namespace bravik::web
