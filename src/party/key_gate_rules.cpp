/*
 * Turns a phone's key press or typed name into the key codes the game would read from a keyboard,
 * or refuses it. For a key, codesForKey first checks that the seat may answer the question, then
 * looks up the codes for that kind of question, and last checks the result against the codes the
 * question takes. A name goes through codesForName, which has its own checks. The button list and
 * the start check are built on codesForKey, so what a phone is offered and what is accepted follow
 * one rule. Nothing is kept between calls.
 */
#include "party/key_gate_rules.h"

#include <array>

namespace bravik::party {
namespace {

// Indexed by PhoneKey's value in both directions, so the order must match the enum: "1" stands at
// index 7, as PhoneKey::one does. A key added to one must be added at the same place in the other.
constexpr std::array<std::string_view, 13> keyNames = {"up", "down", "enter", "esc", "menu", "yes",  "no",
                                                       "1",  "2",    "3",     "4",   "go",   "start"};

// The line editor takes 127 characters: as many rub-outs empty it whatever was typed before.
constexpr int lineCapacity = 127;
constexpr std::uint8_t enter = 13;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t escape = 27;
constexpr std::uint8_t scanUp = 72;
constexpr std::uint8_t scanDown = 80;

// A three-letter name becomes 127 rub-outs, the three letters and Enter: 131 codes.
std::vector<std::uint8_t> emptiedLineThen(const std::vector<std::uint8_t>& text) {
  std::vector<std::uint8_t> codes;
  codes.reserve(lineCapacity + text.size() + 1);
  codes.resize(lineCapacity, backspace);
  for (const std::uint8_t c : text) codes.push_back(c);  // (GCC 12 misreads an insert here)
  codes.push_back(enter);
  return codes;
}

// The codes of a key for the question's kind, before asking whether they answer it.
std::optional<std::vector<std::uint8_t>> rawCodes(const platform::Question& q, PhoneKey key) {
  using platform::Asked;
  switch (q.asked) {
    case Asked::anyKey:
      if (key == PhoneKey::go) return std::vector<std::uint8_t>{enter};
      break;
    case Asked::gallery:
      // An arrow is two codes, a 0 and then the scan code, as a PC keyboard gives its extended
      // keys.
      if (key == PhoneKey::up) return std::vector<std::uint8_t>{0, scanUp};
      if (key == PhoneKey::down) return std::vector<std::uint8_t>{0, scanDown};
      if (key == PhoneKey::enter) return std::vector<std::uint8_t>{enter};
      if (key == PhoneKey::start) return std::vector<std::uint8_t>{enter};  // then the empty name
      break;
    case Asked::name:
      if (key == PhoneKey::start) return emptiedLineThen({});
      break;
    case Asked::guess:
      if (key == PhoneKey::up) return std::vector<std::uint8_t>{0, scanUp};
      if (key == PhoneKey::down) return std::vector<std::uint8_t>{0, scanDown};
      if (key == PhoneKey::esc) return std::vector<std::uint8_t>{escape};
      if (key == PhoneKey::menu) return std::vector<std::uint8_t>{q.menuKey};
      break;
    case Asked::yesNo:
      if (key == PhoneKey::yes) return std::vector<std::uint8_t>{'Y'};
      if (key == PhoneKey::no) return std::vector<std::uint8_t>{'N'};
      break;
    case Asked::player: {
      // PhoneKey::three is 9 and PhoneKey::one is 7, so the digit is 3. Keys before "1" give 0 or
      // less and "go" gives 5, which the range check turns away.
      const int digit = static_cast<int>(key) - static_cast<int>(PhoneKey::one) + 1;
      if (digit >= 1 && digit <= 4 && q.offers(digit))
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>('0' + digit)};
      break;
    }
  }
  return std::nullopt;
}

// Whose question it is: the shared waits are every seated phone's, "start" too.
bool mayAnswer(const platform::Question& q, int seat, PhoneKey key) {
  if (seat < 1 || seat > 4) return false;
  if (q.asked == platform::Asked::anyKey) return true;
  // Tested before the slot's owner, so that seat 1 can start while slot 3 is being registered.
  if (key == PhoneKey::start)
    return (q.asked == platform::Asked::name || q.asked == platform::Asked::gallery) && q.slot >= 3;
  return seat == q.slot;
}

}  // namespace

std::optional<PhoneKey> phoneKeyNamed(std::string_view name) {
  for (std::size_t i = 0; i < keyNames.size(); ++i)
    if (keyNames[i] == name) return static_cast<PhoneKey>(i);
  return std::nullopt;
}

std::string_view phoneKeyName(PhoneKey key) { return keyNames[static_cast<std::size_t>(key)]; }

std::string_view askedName(platform::Asked asked) {
  constexpr std::array<std::string_view, 6> names = {"anyKey", "gallery", "name", "guess", "yesNo", "player"};
  return names[static_cast<std::size_t>(asked)];
}

std::optional<std::vector<std::uint8_t>> codesForKey(const platform::Question& question, int seat, PhoneKey key) {
  if (!mayAnswer(question, seat, key)) return std::nullopt;
  auto codes = rawCodes(question, key);
  // The game reads the last code as the answer (an arrow's 0 is passed over): it must be one
  // the game takes, or the key would be read as nothing, or as something else.
  if (!codes || codes->empty() || !question.keys.contains(codes->back())) return std::nullopt;
  return codes;
}

std::optional<std::vector<std::uint8_t>> codesForName(const platform::Question& question, int seat,
                                                      const std::vector<std::uint8_t>& name) {
  if (question.asked != platform::Asked::name || seat < 1 || seat != question.slot || name.empty())
    return std::nullopt;
  // Control codes are refused even if the question takes them: a 13 inside the name would end the
  // line early, and an 8 would rub out a letter.
  for (const std::uint8_t c : name)
    if (c < 0x20 || !question.keys.contains(c)) return std::nullopt;
  return emptiedLineThen(name);
}

std::vector<std::uint8_t> emptyNameCodes() { return emptiedLineThen({}); }

std::vector<PhoneKey> keysFor(const platform::Question& question, int seat) {
  std::vector<PhoneKey> keys;
  // Tries each key through codesForKey, so the list comes out in PhoneKey order.
  for (std::size_t i = 0; i < keyNames.size(); ++i)
    if (codesForKey(question, seat, static_cast<PhoneKey>(i))) keys.push_back(static_cast<PhoneKey>(i));
  return keys;
}

bool canStart(const platform::Question& question, int seat) {
  return codesForKey(question, seat, PhoneKey::start).has_value();
}

}  // namespace bravik::party
