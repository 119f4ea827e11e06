#include "opl2/silent_channel.h"

#include <algorithm>

namespace bravik::opl2::block {

namespace {

constexpr std::uint32_t half = 1u << 18;  // half a period of the 19-bit accumulator

// Where a silent operator's output can change. Its sign is bit 9 of the 10-bit phase plus
// its input; the input of a silent channel's operators is 0 or -1 once the history holds
// only signs, which moves that bit only where the phase is 0 or 512. So the samples that
// need working out are those whose phase is 0 or 512, or has just crossed a half period:
// those whose accumulator lies less than max(inc, 512) past a multiple of half a period.
class SignCursor {
 public:
  explicit SignCursor(const SignOperator& op)
      : acc_(op.phase), inc_(op.inc), wave_(op.wave), window_(std::max(op.inc, 512u)),
        moves_(op.negativeHalf && op.inc != 0) {}

  std::uint32_t phase(std::size_t k) const { return static_cast<std::uint32_t>((acc_ + k * inc_) >> 9) & 1023; }
  // 0 or -1: the output at phase p with no magnitude.
  std::int32_t sign(std::uint32_t p) const { return -static_cast<std::int32_t>(wave_[p & 1023] >> 15); }

  bool changesAt(std::size_t k) const { return moves_ && offset(k) < window_; }
  // The first sample from k on at which the output can change, or `end`.
  std::size_t nextChange(std::size_t k, std::size_t end) const {
    if (!moves_) return end;
    const std::uint32_t r = offset(k);
    if (r < window_) return k;
    return std::min<std::size_t>(end, k + (half - r + inc_ - 1) / inc_);
  }

 private:
  std::uint32_t offset(std::size_t k) const { return static_cast<std::uint32_t>((acc_ + k * inc_) & (half - 1)); }

  std::uint64_t acc_;
  std::uint32_t inc_;
  const std::uint16_t* wave_;
  std::uint32_t window_;
  bool moves_;  // an operator without a negative half, or standing still, never changes
};

}  // namespace

void silentChannel(const SignOperator& modulator, const SignOperator& carrier, std::uint32_t fbShift,
                   bool additive, sample::Channel& history, std::size_t length, std::int32_t* diff) {
  const SignCursor mod(modulator);
  const SignCursor car(carrier);
  std::int32_t m1 = history.m1, m2 = history.m2;
  const auto add = [diff](std::size_t from, std::size_t to, std::int32_t v) {
    if (v == 0) return;
    diff[from] += v;
    diff[to] -= v;
  };
  std::size_t k = 0;
  while (k < length) {
    // One sample by the rules, from any history (the first two may still hold the last
    // block's audible outputs): the modulator with its feedback, the carrier one sample
    // behind it.
    const std::int32_t feedback = fbShift == 0 ? 0 : (m1 + m2) >> fbShift;
    const std::int32_t m = mod.sign(mod.phase(k) + static_cast<std::uint32_t>(feedback));
    const std::uint32_t cp = car.phase(k);
    const std::int32_t out = additive ? m1 + car.sign(cp) : car.sign(cp + static_cast<std::uint32_t>(m1));
    add(k, k + 1, out);
    // When the history repeats the output and neither phase is near a half period, every
    // sample up to the next one that is gives the same again.
    const bool steady = m == m1 && m1 == m2 && !mod.changesAt(k) && !car.changesAt(k);
    m2 = m1;
    m1 = m;
    ++k;
    if (steady && k < length) {
      const std::size_t end = std::min(mod.nextChange(k, length), car.nextChange(k, length));
      add(k, end, out);
      k = end;
    }
  }
  history.m1 = m1;
  history.m2 = m2;
}

}  // namespace bravik::opl2::block
