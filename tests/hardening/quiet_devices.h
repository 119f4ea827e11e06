#pragma once
// The PC timer, the synthesiser and the questions for long runs: like the scripted ones, but
// they keep no logs, so that what a soak measures is the game's and the player's memory alone.
#include "platform/opl2.h"
#include "platform/question.h"
#include "platform/timer.h"

namespace bravik::hardening {

class QuietTimer : public platform::Timer {
 public:
  void setDivisor(std::uint16_t value) override { divisor = value; }
  platform::TickHandler* setHandler(platform::TickHandler* next) override {
    platform::TickHandler* previous = handler;
    handler = next;
    return previous;
  }
  void lock() override { ++depth; }
  void unlock() override { --depth; }
  void fire(int ticks) {
    for (int i = 0; i < ticks; ++i)
      if (handler != nullptr && depth == 0) handler->tick();
  }

  platform::TickHandler* handler = nullptr;
  std::uint16_t divisor = 0;
  int depth = 0;
};

// A card that passes the presence test and forgets what it is told.
class QuietChip : public platform::Opl2 {
 public:
  void write(std::uint8_t, std::uint8_t) override { ++writes; }
  std::uint8_t status() override { return 0x00; }
  std::uint64_t writes = 0;
};

// Keeps the last question only.
class QuietQuestions : public platform::Questions {
 public:
  void ask(const platform::Question& question) override { last = question; }
  platform::Question last;
};

}  // namespace bravik::hardening
