#pragma once
// The room: its code, the phones that joined it (each with the token that brings it back) and
// their seats, and the rate limits of the door. Not locked itself: the party's lock guards it.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "party/party.h"
#include "platform/code_page.h"
#include "platform/question.h"

namespace bravik::party {

// A bucket of `capacity` tokens refilled at `perSecond`: take() is false when it is empty.
class TokenBucket {
 public:
  TokenBucket(double capacity, double perSecond) : capacity_(capacity), perSecond_(perSecond), tokens_(capacity) {}
  bool take(double nowSeconds);
  bool empty(double nowSeconds);
  bool full(double nowSeconds);

 private:
  void refill(double nowSeconds);
  double capacity_;
  double perSecond_;
  double tokens_;
  double last_ = -1;
};

// A room code: protocol::codeLength characters of protocol::codeAlphabet (no look-alikes).
std::string newRoomCode(std::random_device& random);
// A phone's token: 128 random bits in hex.
std::string newToken(std::random_device& random);

// A name typed on a phone in the code page: UTF-8 in, the code page's bytes out; characters
// the code page has no form for and control characters are dropped, at most the name's
// capacity kept. Malformed UTF-8 gives nothing.
std::optional<std::vector<std::uint8_t>> encodeName(std::string_view utf8, const platform::CodePage& codePage);
// The name as the host shows it, in UTF-8 (ø typed under 437 is its look-alike φ).
std::string shownName(const std::vector<std::uint8_t>& name, const platform::CodePage& codePage);

struct PhoneRecord {
  int id = 0;
  std::string token;
  int seat = 0;
  std::string name;  // as the host shows it
  bool connected = false;
};

class Room {
 public:
  // The phone with this token (connected again), or a new phone; nothing when the room is full.
  PhoneRecord* join(const std::optional<std::string>& token, std::random_device& random);
  PhoneRecord* find(int id);
  bool knows(const std::string& token) const;
  const PhoneRecord* seated(int seat) const;
  void remove(int id);
  // During the registration the slot asked goes to the oldest connected phone without a seat;
  // true when a seat was given.
  bool giveSeat(const platform::Question& question);
  // A new game: no seats yet, the same phones.
  void clearSeats();
  std::vector<Phone> phones() const;

 private:
  std::vector<PhoneRecord> phones_;  // in the order they joined
  int nextId_ = 1;
};

}  // namespace bravik::party
