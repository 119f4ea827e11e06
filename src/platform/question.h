#pragma once
// What the game asks, handed to the PC before every wait for a key, so that the PC can offer
// just the answers (the page's touch buttons) or, with several keyboards, know whose key and
// which keys the game is waiting for. The game's read loops end on the first code of these
// same `keys`, so the question and the game cannot disagree.
//
// How the game reads. The BIOS queue gives one code per read; an extended key (the arrows,
// the function keys) queues two codes, 0 and then its scan code. A question holds from the
// call that hands it until the next one, and the game hands it once per wait, however many
// reads the wait makes:
//  - Wait::takes: the game reads codes until one of `keys` comes; each code outside `keys` is
//    taken and ignored, and the game goes on reading under the same question. Where every
//    code answers (`keys` is all of them), the first code read ends the wait.
//  - Wait::looks: the wait ends as soon as a code is waiting (or, for the timed waits, after
//    their time), and takes nothing: the code stays for the next read, under the question
//    asked then. Every code ends such a wait, so it asks for any key and `keys` is all of
//    them. An Enter that ends the logo's wait is then read by the gallery, and takes its
//    first picture.
//  - Extended::twoCodes: the 0 and the scan code are read one by one, each under the rule
//    above. In a read loop the 0 is ignored (unless 0 is itself one of `keys`, as a menu key
//    of 0 would be) and the scan code answers when it is one of `keys`: Up (0, 72) answers the
//    gallery as the capital H (72) does, and the game keeps that on purpose. Where every code
//    answers, the 0 alone answers and the scan code stays queued for the next question: an
//    arrow that goes on after a result leaves its scan code as the next guess.
//  - Extended::dropped (the name): a 0 takes the code after it along and both are ignored,
//    whatever that code is; no extended key answers.
//
// Slots. Players are named, not numbered: the turn holder is a copy of a name and nothing
// keeps names unique. A question of the turn names the first slot (1 up to the player count)
// whose name equals the turn holder's exactly, the slot the booking of a lost pot reaches
// first; a namesake in a later slot shares every turn with it (each drinks the pot, the status
// screen shows each), so that slot stands for all of them. The hand-on counts its holder from
// the top instead (the offered digits leave out the last namesake's), and `offered` says
// exactly which digits answer. During registration the slot is the one being registered.
#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace bravik::platform {

// A set of the codes a read can give, 0 to 255, as the game compares them (raw: no case
// folding but where a question lists both cases).
class KeyCodes {
 public:
  KeyCodes() = default;
  KeyCodes(std::initializer_list<std::uint8_t> codes) {
    for (const std::uint8_t code : codes) add(code);
  }
  static KeyCodes all() {
    KeyCodes every;
    every.codes_.set();
    return every;
  }

  KeyCodes& add(std::uint8_t code) {
    codes_.set(code);
    return *this;
  }
  KeyCodes& addRange(std::uint8_t first, std::uint8_t last) {
    for (unsigned code = first; code <= last; ++code) codes_.set(code);
    return *this;
  }
  bool contains(std::uint8_t code) const { return codes_.test(code); }
  bool isAll() const { return codes_.all(); }
  bool operator==(const KeyCodes&) const = default;

 private:
  std::bitset<256> codes_;
};

// What the game waits for; the keys of each are the game's own codes.
enum class Asked : std::uint8_t {
  // Any key goes on: the notices, the logo, a result, the status screen (looked at while it
  // is redrawn, then taken), the high scores, the credits. Every code answers.
  anyKey,
  // The avatar gallery: 72 previous, 80 next (the arrows' scan codes, or H and P), 13 takes
  // the picture.
  gallery,
  // A name is typed: 32..255 are characters (ignored once the line is full), 8 rubs out the
  // last one, 13 ends the name; an empty name ends the registration.
  name,
  // The board: 72 higher, 80 lower (the arrows' scan codes, or H and P), 27 the end,
  // `menuKey` the status screen. A menu key of 72, 80 or 27 takes that key over: it then
  // opens the status screen instead.
  guess,
  // A question with [Y/N]. "Are you sure?" after Esc: Y or y ends the game, N or n plays on;
  // no other code answers. "Would you pass it on?" after a third right guess: Y or y hands
  // the turn on (with two players to the other one at once, with more players the question
  // of the player follows), and every other code answers no.
  yesNo,
  // "Wich Player?": the digit of one of the `offered` slots takes the turn.
  player,
};

enum class Wait : std::uint8_t { takes, looks };
enum class Extended : std::uint8_t { twoCodes, dropped };

struct Question {
  Asked asked = Asked::anyKey;
  // The player the game addresses, 1..4 (see Slots above); 0 where it addresses no one in
  // particular: the notices, the logo, the high scores, the credits.
  int slot = 0;
  // Asked::player: bit n-1 set for each slot n whose digit answers (keys holds the digits).
  std::uint8_t offered = 0;
  // Asked::guess: the settings' menu key, one of `keys`; 0 for the other questions.
  std::uint8_t menuKey = 0;
  // The codes that answer (see How the game reads).
  KeyCodes keys = KeyCodes::all();
  Wait wait = Wait::takes;
  Extended extended = Extended::twoCodes;

  bool offers(int playerSlot) const {
    return playerSlot >= 1 && playerSlot <= 4 && ((offered >> (playerSlot - 1)) & 1) != 0;
  }
  bool operator==(const Question&) const = default;
};

// The PC's side: told each question before the wait it describes.
class Questions {
 public:
  virtual ~Questions() = default;
  virtual void ask(const Question& question) = 0;
};

}  // namespace bravik::platform
