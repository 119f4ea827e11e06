/*
 * Turns a Chip's running state into a flat run of bytes and back. The format has no tags or
 * lengths: a field is known only by its place and width, so saveState and restoreState must list
 * the same fields in the same order. Reading collects everything into locals, with the reader
 * remembering any failure, and the chip's members change only once the whole input has passed.
 */
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "opl2/chip.h"

namespace bravik::opl2 {

namespace {

class StateWriter {
 public:
  explicit StateWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void put(std::uint64_t value, int bytes) {
    // Lowest byte first whatever the host's byte order: put(0x1234, 2) appends 0x34, then 0x12.
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// Reads what StateWriter wrote; every read is bounded by the bytes given.
class StateReader {
 public:
  explicit StateReader(std::span<const std::uint8_t> in) : in_(in) {}
  std::uint64_t get(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      if (at_ >= in_.size()) {
        // The failure sticks, so callers can read on through a short input and ask ok() once at
        // the end.
        ok_ = false;
        return 0;
      }
      // Widened before the shift, which reaches 56 bits for an eight-byte field.
      value |= static_cast<std::uint64_t>(in_[at_++]) << (8 * i);
    }
    return value;
  }
  // A field that must lie in [low, high].
  std::uint64_t get(int bytes, std::uint64_t high) {
    const std::uint64_t value = get(bytes);
    // The value is returned even when out of range, so nothing read may be used before ok() is
    // checked.
    if (value > high) ok_ = false;
    return value;
  }
  std::int32_t getSigned(std::int32_t most) {
    // Undoes the writer's cast to 32 unsigned bits: -1 is stored as four 0xFF bytes and comes back
    // as -1.
    const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(get(4)));
    if (value > most || value < -most) ok_ = false;
    return value;
  }
  // Leftover bytes fail too: the input must be used up exactly.
  bool ok() const { return ok_ && at_ == in_.size(); }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Far beyond any operator's output (13 bits and a sign), well short of an overflow.
constexpr std::int32_t mostOutput = 1 << 16;

}  // namespace

std::vector<std::uint8_t> Chip::saveState() const {
  std::vector<std::uint8_t> out;
  out.reserve(stateBytes);
  StateWriter w(out);
  w.put(stateVersion, 1);
  // The counter is an int because an eight-bit one would wrap from 255 to 0 and never end the
  // loop.
  for (int reg = 0; reg < 256; ++reg) w.put(registers_.value(static_cast<std::uint8_t>(reg)), 1);
  w.put(static_cast<std::uint64_t>(registers_.vibratoStep()), 1);
  w.put(registers_.csmPulse() ? 1 : 0, 1);
  for (const std::uint8_t byte : registers_.timers().saved()) w.put(byte, 1);
  for (const sample::Operator& op : ops_) {
    w.put(op.phase, 4);
    w.put(static_cast<std::uint64_t>(op.env), 2);
    w.put(static_cast<std::uint64_t>(op.state), 1);
  }
  for (const sample::Channel& ch : channels_) {
    w.put(static_cast<std::uint32_t>(ch.m1), 4);
    w.put(static_cast<std::uint32_t>(ch.m2), 4);
  }
  w.put(clocks_.position, 8);
  w.put(static_cast<std::uint64_t>(clocks_.tremoloPos), 1);
  w.put(static_cast<std::uint32_t>(clocks_.tremolo), 4);
  w.put(clocks_.noise, 4);
  w.put(address_, 1);
  w.put(dac_ ? 1 : 0, 1);
  return out;
}

bool Chip::restoreState(std::span<const std::uint8_t> bytes) {
  StateReader r(bytes);
  if (r.get(1) != stateVersion) return false;
  std::array<std::uint8_t, 256> values{};
  for (std::uint8_t& value : values) value = static_cast<std::uint8_t>(r.get(1));
  const auto vibrato = static_cast<int>(r.get(1, 7));
  const bool csmPulse = r.get(1, 1) != 0;
  std::array<std::uint8_t, 7> timerBytes{};
  for (std::uint8_t& byte : timerBytes) byte = static_cast<std::uint8_t>(r.get(1));
  std::array<sample::Operator, 18> ops;
  for (sample::Operator& op : ops) {
    op.phase = static_cast<std::uint32_t>(r.get(4, sample::phaseMask));
    op.env = static_cast<std::int32_t>(r.get(2, 511));
    // Accepts the states numbered up to release, so release must stay the highest.
    op.state = static_cast<EgState>(r.get(1, static_cast<std::uint64_t>(EgState::release)));
  }
  std::array<sample::Channel, 9> channels;
  for (sample::Channel& ch : channels) {
    ch.m1 = r.getSigned(mostOutput);
    ch.m2 = r.getSigned(mostOutput);
  }
  block::Clocks clocks;
  clocks.position = r.get(8);
  clocks.tremoloPos = static_cast<int>(r.get(1, 209));
  clocks.tremolo = static_cast<std::int32_t>(r.get(4, 105));
  clocks.noise = static_cast<std::uint32_t>(r.get(4, (1u << 23) - 1));
  const auto address = static_cast<std::uint8_t>(r.get(1));
  const bool dac = r.get(1, 1) != 0;
  Timers timers;
  // The timers are tried only on complete input, and on a local copy, so a refusal here leaves the
  // chip as it was.
  if (!r.ok() || !timers.restore(timerBytes)) return false;
  registers_ = Registers::restored(values, vibrato, csmPulse, timers);
  ops_ = ops;
  channels_ = channels;
  clocks_ = clocks;
  address_ = address;
  dac_ = dac;
  return true;
}

}  // namespace bravik::opl2
