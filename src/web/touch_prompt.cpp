/*
 * Turns the question the game asks into what the page needs for its buttons, filling only the
 * field that question uses, and maps the kind of question to a number.
 */
#include "web/touch_prompt.h"

namespace bravik::web {

TouchPrompt touchPrompt(const platform::Question& question) {
  TouchPrompt prompt{question.asked, {}, 0};
  if (question.asked == platform::Asked::player)
    for (int n = 1; n <= 4; ++n)
      if (question.offers(n)) prompt.players.push_back(static_cast<char>('0' + n));
  if (question.asked == platform::Asked::guess) prompt.menuKey = question.menuKey;
  return prompt;
}

int pageAskCode(platform::Asked ask) {
  switch (ask) {
    case platform::Asked::anyKey: return 0;
    case platform::Asked::gallery: return 1;
    case platform::Asked::name: return 2;
    case platform::Asked::guess: return 3;
    case platform::Asked::yesNo: return 4;
    case platform::Asked::player: return 5;
  }
  // A value outside the enumerators counts as anyKey.
  return 0;
}

}  // namespace bravik::web
