#pragma once
// A keyboard that lets an observer look at the machine each time the game reads, tests or
// waits for a key, and then passes the call on: screenshots, the scripted photographer and
// the front-end tests all hook in here.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/keyboard.h"

namespace bravik::platform {

class WatchedKeyboard : public Keyboard {
 public:
  enum class Call { read, test, wait };

  WatchedKeyboard(Keyboard& keys, std::function<void(Call)> watch) : keys_(keys), watch_(std::move(watch)) {}

  std::uint8_t readKey() override {
    watch_(Call::read);
    return keys_.readKey();
  }
  bool keyPressed() override {
    watch_(Call::test);
    return keys_.keyPressed();
  }
  bool waitForKey(std::uint32_t milliseconds) override {
    watch_(Call::wait);
    return keys_.waitForKey(milliseconds);
  }

 private:
  Keyboard& keys_;
  std::function<void(Call)> watch_;
};

}  // namespace bravik::platform
