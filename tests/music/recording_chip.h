#pragma once
// A synthesiser and a timer for tests: every register write and divisor is recorded, the
// status reads as set, and the timer's lock state is tracked.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/opl2.h"
#include "platform/timer.h"

namespace bravik::music::testing {

struct RegisterWrite {
  std::uint8_t reg;
  std::uint8_t value;
  bool operator==(const RegisterWrite&) const = default;
};

class RecordingChip final : public platform::Timer, public platform::Opl2 {
 public:
  std::uint8_t statusValue = 0x00;  // a present chip; FFh for an absent card
  std::vector<RegisterWrite> writes;
  std::vector<std::uint16_t> divisors;
  std::map<int, int> registers;  // the last value written to each register
  platform::TickHandler* handler = nullptr;
  int locks = 0;
  bool locked = false;
  bool wroteHandlerWhileUnlocked = false;

  void write(std::uint8_t reg, std::uint8_t value) override {
    writes.push_back({reg, value});
    registers[reg] = value;
  }
  std::uint8_t status() override { return statusValue; }
  void setDivisor(std::uint16_t divisor) override { divisors.push_back(divisor); }
  platform::TickHandler* setHandler(platform::TickHandler* h) override {
    if (!locked) wroteHandlerWhileUnlocked = true;
    platform::TickHandler* previous = handler;
    handler = h;
    return previous;
  }
  void lock() override {
    locked = true;
    ++locks;
  }
  void unlock() override { locked = false; }

  // Runs n timer interrupts through the installed handler.
  void runTicks(int n) {
    for (int i = 0; i < n; ++i)
      if (handler != nullptr) handler->tick();
  }
  void clear() {
    writes.clear();
    divisors.clear();
  }
};

}  // namespace bravik::music::testing
