// The table of waits: every kind of question against every seat and key.
#include "party/key_gate_rules.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace bravik::party {
namespace {

using platform::Asked;
using platform::KeyCodes;
using platform::Question;
using Codes = std::vector<std::uint8_t>;

// A board question whose accepted keys include the menu key itself, so a refusal in a test that
// uses it comes from the seat or the key pressed. With the default menu the keys are 27, 72, 80
// and 171.
Question guessOf(int slot, std::uint8_t menu = 171) {
  return {.asked = Asked::guess, .slot = slot, .menuKey = menu, .keys = KeyCodes{27, 72, 80, menu}};
}

// One row of the table: `seat` presses `key` while `question` is open. Seat 0 is a phone without a
// seat.
struct Case {
  const char* what;
  Question question;
  int seat;
  PhoneKey key;
  // No value means the key must be refused. An empty list is not a refusal: it marks an accepted
  // start at a name, whose codes are checked by shape instead.
  std::optional<Codes> codes;
};

TEST(KeyGateRules, EachQuestionTakesOnlyItsPhonesKeys) {
  const Question any{};  // the logo, a result, the status screen, the high scores, the credits
  // `keys` lists an arrow by its second byte alone, while the answer carries both: up is 72 here
  // and 0, 72 in the rows below.
  const Question gallery{.asked = Asked::gallery, .slot = 2, .keys = KeyCodes{13, 72, 80}};
  const Question yesNo{.asked = Asked::yesNo, .slot = 3, .keys = KeyCodes{'Y', 'y', 'N', 'n'}};
  // Bit n - 1 of `offered` stands for player n: 0b0110 offers 2 and 3, so two gives '2' and four
  // is refused.
  const Question player{.asked = Asked::player, .slot = 1, .offered = 0b0110, .keys = KeyCodes{'2', '3'}};
  // Differs from `gallery` only in its slot. From slot 3 on, start is accepted, and from seat 2 as
  // well, though the other gallery keys belong to the slot's own phone.
  const Question gallery3{.asked = Asked::gallery, .slot = 3, .keys = KeyCodes{13, 72, 80}};
  const Question name3{.asked = Asked::name, .slot = 3, .keys = platform::Console::lineKeys()};
  const Question name2{.asked = Asked::name, .slot = 2, .keys = platform::Console::lineKeys()};
  const std::vector<Case> cases = {
      {"a shared wait: any seated phone goes on", any, 4, PhoneKey::go, Codes{13}},
      {"a shared wait: not a phone without a seat", any, 0, PhoneKey::go, std::nullopt},
      {"a shared wait takes go only", any, 1, PhoneKey::up, std::nullopt},
      {"the gallery: its slot's phone steps", gallery, 2, PhoneKey::up, Codes{0, 72}},
      {"the gallery: next", gallery, 2, PhoneKey::down, Codes{0, 80}},
      {"the gallery: takes", gallery, 2, PhoneKey::enter, Codes{13}},
      {"the gallery: another seat is not asked", gallery, 1, PhoneKey::down, std::nullopt},
      {"the gallery: no yes there", gallery, 2, PhoneKey::yes, std::nullopt},
      {"the board: the turn holder guesses", guessOf(2), 2, PhoneKey::down, Codes{0, 80}},
      {"the board: the turn holder ends", guessOf(2), 2, PhoneKey::esc, Codes{27}},
      {"the board: the menu key", guessOf(2), 2, PhoneKey::menu, Codes{171}},
      {"the board: out of turn", guessOf(2), 1, PhoneKey::up, std::nullopt},
      {"the board: out of turn, the menu", guessOf(2), 3, PhoneKey::menu, std::nullopt},
      {"the board: no go", guessOf(2), 2, PhoneKey::go, std::nullopt},
      {"yes or no: its slot's yes", yesNo, 3, PhoneKey::yes, Codes{'Y'}},
      {"yes or no: its slot's no", yesNo, 3, PhoneKey::no, Codes{'N'}},
      {"yes or no: not another's", yesNo, 2, PhoneKey::yes, std::nullopt},
      {"the hand-on: an offered player", player, 1, PhoneKey::two, Codes{'2'}},
      {"the hand-on: not one that is not offered", player, 1, PhoneKey::four, std::nullopt},
      {"the hand-on: only the holder", player, 2, PhoneKey::three, std::nullopt},
      {"a name: start once two are in, any seated phone", name3, 1, PhoneKey::start, Codes{}},
      {"the third gallery: start takes the picture, the empty name follows", gallery3, 2, PhoneKey::start,
       Codes{13}},
      {"the second gallery: no start", gallery, 2, PhoneKey::start, std::nullopt},
      {"a name: no start before two are in", name2, 1, PhoneKey::start, std::nullopt},
      {"a name: no start without a seat", name3, 0, PhoneKey::start, std::nullopt},
      {"a name: no enter alone (an empty name)", name3, 3, PhoneKey::enter, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto codes = codesForKey(c.question, c.seat, c.key);
    if (!c.codes) {
      EXPECT_FALSE(codes) << c.what;
      continue;
    }
    ASSERT_TRUE(codes) << c.what;
    // How many backspaces come first is left open, so this row can't be compared code by code.
    // Start at the gallery has one exact answer, 13, and takes the other branch.
    if (c.key == PhoneKey::start && c.question.asked == Asked::name) {
      // The line emptied of whatever the keyboard typed, then the empty name's Enter.
      EXPECT_EQ(codes->back(), 13) << c.what;
      // Passes for a lone Enter too, since the range before it is then empty.
      EXPECT_TRUE(std::all_of(codes->begin(), codes->end() - 1, [](std::uint8_t b) { return b == 8; })) << c.what;
    } else {
      EXPECT_EQ(*codes, *c.codes) << c.what;
    }
  }
}

TEST(KeyGateRules, AMenuKeyTheGameDoesNotTakeIsNotSent) {
  // The codes must answer the question as the game reads it: a key it would not take is dropped.
  Question q = guessOf(1, 171);
  // `menuKey` stays 171 and seat 1 holds the turn, so only the missing entry in `keys` can cause
  // the refusal.
  q.keys = KeyCodes{27, 72, 80};
  EXPECT_FALSE(codesForKey(q, 1, PhoneKey::menu));
}

TEST(KeyGateRules, ANameIsTheSlotsAndNeverEmpty) {
  const Question name{.asked = Asked::name, .slot = 2, .keys = platform::Console::lineKeys()};
  // Code page bytes, one per letter: 0x9B is ø in 865.
  const Codes soren = {'S', 0x9B, 'r', 'e', 'n'};
  const auto codes = codesForName(name, 2, soren);
  ASSERT_TRUE(codes);
  // Compares the five letters and Enter at the end; whatever comes before them is not checked.
  // Stepping back six needs at least six codes.
  EXPECT_EQ(Codes(codes->end() - 6, codes->end()), (Codes{'S', 0x9B, 'r', 'e', 'n', 13}));
  EXPECT_FALSE(codesForName(name, 1, soren)) << "another seat";
  EXPECT_FALSE(codesForName(name, 2, {})) << "an empty name would end the registration";
  // Slot and seat agree here, so the kind of question alone must refuse the name.
  EXPECT_FALSE(codesForName(guessOf(2), 2, soren)) << "not asked for a name";
}

TEST(KeyGateRules, ButtonsAreTheKeysThatAnswer) {
  // The order counts as well, since vectors compare element by element.
  EXPECT_EQ(keysFor(guessOf(2), 2), (std::vector{PhoneKey::up, PhoneKey::down, PhoneKey::esc, PhoneKey::menu}));
  EXPECT_TRUE(keysFor(guessOf(2), 1).empty());
  EXPECT_EQ(phoneKeyNamed("3"), PhoneKey::three);
  EXPECT_FALSE(phoneKeyNamed("F1"));
}

}  // namespace
}  // namespace bravik::party
