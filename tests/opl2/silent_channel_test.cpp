// A channel whose operators are both silent through a block: its output over the block, worked
// out only where the signs can change, against the sample rules applied one sample after
// another (the modulator with its feedback from its last two outputs, the carrier modulated by
// or summed with the modulator of the sample before).
#include "opl2/silent_channel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "opl2/block_clock.h"
#include "opl2/reference_compare.h"
#include "opl2/tables.h"

namespace bravik::opl2 {
namespace {

struct Case {
  block::SignOperator modulator, carrier;
  std::uint32_t fbShift;
  bool additive;
  sample::Channel history;
  std::size_t length;
};

// What each sample gives by the rules, for the silent operators' bare signs.
std::vector<std::int32_t> bySample(Case c) {
  const auto phase = [](const block::SignOperator& op, std::size_t k) {
    return static_cast<std::uint32_t>((op.phase + k * static_cast<std::uint64_t>(op.inc)) >> 9) & 1023;
  };
  const auto sign = [](const block::SignOperator& op, std::uint32_t p) {
    return (op.wave[p & 1023] & waveNegative) != 0 ? -1 : 0;
  };
  std::vector<std::int32_t> out(c.length);
  std::int32_t m1 = c.history.m1, m2 = c.history.m2;
  for (std::size_t k = 0; k < c.length; ++k) {
    const std::int32_t feedback = c.fbShift == 0 ? 0 : (m1 + m2) >> c.fbShift;
    const std::int32_t m = sign(c.modulator, phase(c.modulator, k) + static_cast<std::uint32_t>(feedback));
    out[k] = c.additive ? m1 + sign(c.carrier, phase(c.carrier, k))
                        : sign(c.carrier, phase(c.carrier, k) + static_cast<std::uint32_t>(m1));
    m2 = m1;
    m1 = m;
  }
  out.push_back(m1);
  out.push_back(m2);
  return out;
}

std::vector<std::int32_t> byBlock(Case c) {
  std::vector<std::int32_t> diff(c.length + 1, 0);
  block::silentChannel(c.modulator, c.carrier, c.fbShift, c.additive, c.history, c.length, diff.data());
  std::vector<std::int32_t> out(c.length);
  std::int32_t run = 0;
  for (std::size_t k = 0; k < c.length; ++k) out[k] = run += diff[k];
  out.push_back(c.history.m1);
  out.push_back(c.history.m2);
  return out;
}

// Random phases, increments from standing still to several half periods a sample, every
// waveform, feedback or none, both connections, a history of signs or of loud outputs, and
// blocks of every length; now and then a phase standing exactly on 0 or 512.
TEST(Opl2SilentChannel, EqualsTheSampleRules) {
  const Tables& t = tables();
  Lcg rng{99};
  for (int n = 0; n < 40000; ++n) {
    const auto op = [&]() {
      static constexpr std::uint32_t ranges[] = {1u << 20, 1u << 18, 1u << 14, 600, 8};
      const std::uint32_t waveform = rng.next() % 2 == 0 ? 0 : rng.next() % 4;
      std::uint32_t inc = rng.next() % ranges[rng.next() % 5];
      std::uint32_t phase = rng.next() % (1u << 19);
      if (rng.next() % 10 == 0) {
        inc = 0;
        phase = (rng.next() % 2) << 18 | (rng.next() % 512);
      }
      return block::SignOperator{phase, inc, t.wave[waveform].data(), waveform == 0};
    };
    const auto history = [&]() {
      return rng.next() % 3 == 0 ? static_cast<std::int32_t>(rng.next() % 8170) - 4085
                                 : -static_cast<std::int32_t>(rng.next() % 2);
    };
    Case c{op(),
           op(),
           rng.next() % 2 == 0 ? 0 : 2 + rng.next() % 7,
           rng.next() % 2 == 0,
           {history(), history()},
           1 + rng.next() % block::maxLength};
    ASSERT_EQ(byBlock(c), bySample(c)) << "case " << n << ": increments " << c.modulator.inc << ", "
                                       << c.carrier.inc << ", length " << c.length;
  }
}

}  // namespace
}  // namespace bravik::opl2
