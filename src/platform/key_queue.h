#pragma once
// The BIOS keyboard buffer: 15 keystrokes (further keys are dropped, as on the PC, which also
// bounds the lag of a held-down key). A read of an extended key gives 0 and keeps its scan
// code for the next read.
#include <cstdint>
#include <deque>

namespace bravik::platform {

// One keystroke as the BIOS queues it. `code` 0 means an extended key: a read gives 0 and the
// next read gives `scan`.
struct KeyStroke {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  bool operator==(const KeyStroke&) const = default;
};

class KeyQueue {
 public:
  static constexpr std::size_t capacity = 15;

  void push(KeyStroke key) {
    if (keys_.size() < capacity) keys_.push_back(key);
  }
  bool empty() const { return !hasScan_ && keys_.empty(); }
  // The next code; 0 when the queue is empty (callers test empty() first).
  std::uint8_t take() {
    if (hasScan_) {
      hasScan_ = false;
      return scan_;
    }
    if (keys_.empty()) return 0;
    const KeyStroke key = keys_.front();
    keys_.pop_front();
    if (key.code == 0) {
      scan_ = key.scan;
      hasScan_ = true;
    }
    return key.code;
  }
  void clear() {
    keys_.clear();
    hasScan_ = false;
  }

 private:
  std::deque<KeyStroke> keys_;
  std::uint8_t scan_ = 0;  // the second code of an extended key half read
  bool hasScan_ = false;
};

}  // namespace bravik::platform
