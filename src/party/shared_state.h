#pragma once
// What the game's thread and the server's thread share, under one lock: the room, the question
// the game asks now, the phones' keys not read yet, the screen as the game last showed it.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "party/key_gate_rules.h"
#include "party/party.h"
#include "party/room.h"
#include "party/screen_frames.h"
#include "platform/question.h"

namespace bravik::party {

// A phone's answer as it came, checked only when the game reads.
struct PhoneAnswer {
  int phone = 0;
  std::uint64_t ask = 0;  // the question it answers
  bool isName = false;
  PhoneKey key = PhoneKey::go;
  std::vector<std::uint8_t> name;  // in the code page
};

struct SharedState {
  explicit SharedState(PartyOptions partyOptions) : options(std::move(partyOptions)) {}

  const PartyOptions options;
  mutable std::mutex mutex;
  std::random_device random;
  Room room;
  std::string code;
  std::string previousCode;  // the last game's: only for a phone of the room coming back
  platform::Question question;
  std::uint64_t askId = 0;  // 0: nothing asked yet
  std::deque<PhoneAnswer> answers;
  ScreenCopy screen;
  std::uint64_t screenVersion = 0;
  std::vector<std::function<void()>> listeners;
  std::function<std::vector<std::vector<std::uint8_t>>()> musicFirst;
  std::function<void()> wakeGame;  // set while the game plays: ends its wait for a key
};

}  // namespace bravik::party
