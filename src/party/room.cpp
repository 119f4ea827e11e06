/*
 * Keeps the list of phones in the order they joined and decides who comes back, who is new and who
 * gets a seat. A phone is recognised by its token; its id and seat live in the same record, so
 * they survive a lost connection. The functions before it draw codes and tokens, turn typed names
 * into code page bytes and count down rate limits. The pointers handed out point into the vector,
 * so they hold only until a phone is added or erased, and only under the party's lock.
 */
#include "party/room.h"

#include <party/protocol_limits.h>  // made from protocol.json

#include <algorithm>

#include "platform/utf8.h"

namespace bravik::party {
namespace {

// The next code point of well-formed UTF-8, or nothing (and `at` left anywhere) when it is not.
std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& at) {
  // `at` must be inside the string. C3 B8 reads as lead 3 and one more byte: (3 << 6) | 0x38 =
  // 0xF8, the letter ø.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned lead = byte(at);
  int more = 0;
  char32_t cp = 0;
  if (lead < 0x80) cp = lead, more = 0;
  else if ((lead & 0xE0) == 0xC0) cp = lead & 0x1F, more = 1;
  else if ((lead & 0xF0) == 0xE0) cp = lead & 0x0F, more = 2;
  else if ((lead & 0xF8) == 0xF0) cp = lead & 0x07, more = 3;
  else return std::nullopt;
  if (s.size() - at - 1 < static_cast<std::size_t>(more)) return std::nullopt;
  for (int k = 1; k <= more; ++k) {
    const unsigned b = byte(at + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest value for each length refuses overlong forms: C0 80 would decode to 0, below
  // 0x80.
  constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < smallest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  at += static_cast<std::size_t>(more) + 1;
  return cp;
}

}  // namespace

// The first call only sets the clock, as last_ starts at -1. A time earlier than the last one adds
// nothing. At 0.1 per second an empty bucket allows its next take after 10 seconds.
void TokenBucket::refill(double now) {
  if (last_ >= 0 && now > last_) tokens_ = std::min(capacity_, tokens_ + (now - last_) * perSecond_);
  last_ = std::max(last_, now);
}

bool TokenBucket::take(double now) {
  refill(now);
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

bool TokenBucket::full(double now) {
  refill(now);
  return tokens_ >= capacity_;
}

// Looks without taking, so a caller can ask first and charge only for a failure.
bool TokenBucket::empty(double now) {
  refill(now);
  return tokens_ < 1;
}

std::string newRoomCode(std::random_device& random) {
  std::uniform_int_distribution<std::size_t> pick(0, protocol::codeAlphabet.size() - 1);
  std::string code;
  for (int i = 0; i < protocol::codeLength; ++i) code.push_back(protocol::codeAlphabet[pick(random)]);
  return code;
}

std::string newToken(std::random_device& random) {
  constexpr std::string_view hex = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 4; ++i) {
    // Four words of eight hex digits make 32 characters, the longest token the server accepts in a
    // hello.
    const std::uint32_t word = random();
    for (int nibble = 0; nibble < 8; ++nibble) token.push_back(hex[(word >> (4 * nibble)) & 0xF]);
  }
  return token;
}

std::optional<std::vector<std::uint8_t>> encodeName(std::string_view utf8, const platform::CodePage& codePage) {
  std::vector<std::uint8_t> name;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto cp = nextCodePoint(utf8, at);
    if (!cp) return std::nullopt;
    const int byte = codePage.typed(*cp);
    if (byte < 0x20) continue;  // no form in this code page, or a control character
    // Past the capacity the loop still reads on, so a malformed tail refuses the whole name
    // instead of being cut off unseen.
    if (name.size() < static_cast<std::size_t>(protocol::nameCharacters))
      name.push_back(static_cast<std::uint8_t>(byte));
  }
  return name;
}

std::string shownName(const std::vector<std::uint8_t>& name, const platform::CodePage& codePage) {
  std::string text;
  for (const std::uint8_t byte : name) platform::appendUtf8(text, codePage.glyph(byte));
  return text;
}

// An unknown token is not taken over: that phone joins as new and gets a token of its own.
PhoneRecord* Room::join(const std::optional<std::string>& token, std::random_device& random) {
  if (token) {
    const auto it =
        std::find_if(phones_.begin(), phones_.end(), [&](const PhoneRecord& p) { return p.token == *token; });
    if (it != phones_.end()) {
      it->connected = true;
      return &*it;
    }
  }
  if (phones_.size() >= static_cast<std::size_t>(protocol::phonesPerRoom)) {
    // A phone gone for good makes room for a new one; a seated one keeps its place.
    const auto gone = std::find_if(phones_.begin(), phones_.end(),
                                   [](const PhoneRecord& p) { return !p.connected && p.seat == 0; });
    if (gone == phones_.end()) return nullptr;
    phones_.erase(gone);
  }
  PhoneRecord phone;
  // Ids are not used again, so a late remove() cannot hit a newer phone.
  phone.id = nextId_++;
  phone.token = newToken(random);
  phone.connected = true;
  phones_.push_back(std::move(phone));
  return &phones_.back();
}

PhoneRecord* Room::find(int id) {
  const auto it = std::find_if(phones_.begin(), phones_.end(), [&](const PhoneRecord& p) { return p.id == id; });
  return it == phones_.end() ? nullptr : &*it;
}

bool Room::knows(const std::string& token) const {
  return std::any_of(phones_.begin(), phones_.end(), [&](const PhoneRecord& p) { return p.token == token; });
}

// Ask for seat 1 or higher: 0 would match a phone without a seat.
const PhoneRecord* Room::seated(int seat) const {
  const auto it =
      std::find_if(phones_.begin(), phones_.end(), [&](const PhoneRecord& p) { return p.seat == seat; });
  return it == phones_.end() ? nullptr : &*it;
}

void Room::remove(int id) {
  std::erase_if(phones_, [&](const PhoneRecord& p) { return p.id == id; });
}

bool Room::giveSeat(const platform::Question& question) {
  using platform::Asked;
  if (question.asked != Asked::gallery && question.asked != Asked::name) return false;
  // A slot whose holder is disconnected still counts as taken, so the seat waits for that phone.
  if (question.slot < 1 || question.slot > 4 || seated(question.slot) != nullptr) return false;
  const auto it = std::find_if(phones_.begin(), phones_.end(),
                               [](const PhoneRecord& p) { return p.connected && p.seat == 0; });
  if (it == phones_.end()) return false;
  it->seat = question.slot;
  return true;
}

void Room::clearSeats() {
  for (PhoneRecord& phone : phones_) phone.seat = 0;
}

std::vector<Phone> Room::phones() const {
  std::vector<Phone> list;
  for (const PhoneRecord& p : phones_) list.push_back({p.id, p.seat, p.name, p.connected});
  return list;
}

}  // namespace bravik::party
