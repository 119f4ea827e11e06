#pragma once
// Turns the bytes a terminal sends into the key codes of the PC keyboard queue: cursor and
// function keys become 0 plus their scan code, typed characters their byte in the chosen code
// page. Pure: fed bytes and the time they arrived, it never reads or sleeps itself.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/code_page.h"
#include "platform/key_queue.h"

namespace bravik::terminal {

struct DecodedInput {
  std::vector<platform::KeyStroke> keys;
  bool interrupt = false;  // Ctrl-C: the program is to end at once
};

class KeyDecoder {
 public:
  explicit KeyDecoder(platform::CodePage codePage = platform::CodePage::cp437()) : codePage_(codePage) {}

  // How long a lone Esc (or an unfinished UTF-8 character) waits for the rest of a sequence.
  static constexpr std::uint64_t escapeTimeoutMs = 40;

  // Decodes the bytes read at `nowMs` (any steady millisecond count) as far as they go; an
  // unfinished tail is kept for the next call.
  void feed(std::span<const std::uint8_t> bytes, std::uint64_t nowMs, DecodedInput& out);
  // Settles a tail that has waited for the timeout: a lone Esc becomes the Esc key.
  void expire(std::uint64_t nowMs, DecodedInput& out);
  // When expire() must next be called, or nothing when no tail is waiting.
  std::optional<std::uint64_t> deadline() const;

 private:
  void decode(std::uint64_t nowMs, bool force, DecodedInput& out);

  platform::CodePage codePage_;
  std::vector<std::uint8_t> pending_;
  std::uint64_t pendingSince_ = 0;
  bool waiting_ = false;
};

}  // namespace bravik::terminal
