#pragma once
// The BIOS keyboard queue: one byte code per read. An extended key puts 0 and then its scan
// code into the queue (Up 0,72; Down 0,80; ...), so a read can take the 0 alone.
#include <cstdint>

namespace bravik::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Takes the next code from the queue, waiting for a key when it is empty.
  virtual std::uint8_t readKey() = 0;
  // True when a code is waiting; takes nothing from the queue.
  virtual bool keyPressed() = 0;
  // Waits until a code is waiting or about `milliseconds` have passed; takes nothing.
  // Returns keyPressed() at the end. Uses no CPU while it waits.
  virtual bool waitForKey(std::uint32_t milliseconds) = 0;
};

}  // namespace bravik::platform
