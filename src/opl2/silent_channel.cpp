#include "opl2/silent_channel.h"

#include <algorithm>
#include <array>

#include "opl2/block_clock.h"
#include "opl2/tables.h"

namespace bravik::opl2::block {

namespace {

constexpr std::uint32_t half = 1u << 18;  // half a period of the 19-bit accumulator
// A phase 0 or 512 (the accumulator less than this past a half period) is where an input of
// -1 moves the sign.
constexpr std::uint32_t edge = 512;

// 0 or -1: a silent operator's output at phase p (an entry holds nothing above its sign).
inline std::int32_t signAt(const std::uint16_t* wave, std::uint32_t p) {
  return -static_cast<std::int32_t>(wave[p & 1023] / waveNegative);
}

// One silent operator through the block: its phase and its half of the period at any sample.
struct Wave {
  explicit Wave(const SignOperator& op) : acc(op.phase), inc(op.inc), table(op.wave), sine(op.negativeHalf) {}

  std::uint64_t at(std::size_t k) const { return acc + k * inc; }
  std::uint32_t phase(std::size_t k) const { return static_cast<std::uint32_t>(at(k) >> 9) & 1023; }
  std::uint32_t offset(std::size_t k) const { return static_cast<std::uint32_t>(at(k) & (half - 1)); }
  // The bare sign with no input: -1 in the sine's negative half.
  std::int32_t base(std::size_t k) const { return sine ? -static_cast<std::int32_t>((at(k) >> 18) & 1) : 0; }
  std::int32_t sign(std::uint32_t p) const { return signAt(table, p); }

  std::uint64_t acc;
  std::uint32_t inc;
  const std::uint16_t* table;
  bool sine;
};

// The samples from `from` on at which a phase crosses a half period, one after another with no
// division past the first: from one crossing to the next is q or q + 1 samples, 2^18 = q inc + s.
class Crossings {
 public:
  Crossings(const Wave& w, std::size_t from) : inc_(w.inc) {
    if (inc_ == 0) return;
    q_ = half / inc_;
    s_ = half % inc_;
    const std::uint32_t r = w.offset(from);
    const std::uint32_t steps = (half - r + inc_ - 1) / inc_;
    next_ = from + steps;
    offset_ = r + steps * inc_ - half;
  }
  // The next crossing (or a sample past any block), and how far its accumulator lies past
  // the half period.
  std::size_t next() const { return next_; }
  std::uint32_t offset() const { return offset_; }
  void advance() {
    const bool longer = offset_ < s_;
    next_ += longer ? q_ + 1 : q_;
    offset_ = longer ? offset_ + inc_ - s_ : offset_ - s_;
  }

 private:
  std::uint32_t inc_;
  std::uint32_t q_ = 0, s_ = 0;
  std::size_t next_ = maxLength + 1;
  std::uint32_t offset_ = 0;
};

// The differences of a run of values.
struct Diff {
  std::int32_t* d;
  void run(std::size_t from, std::size_t to, std::int32_t v) const {
    d[from] += v;
    d[to] -= v;
  }
};

// Adds w's bare sign over [from, to), moved `shift` samples later, as differences.
void addBase(const Wave& w, std::size_t from, std::size_t to, std::size_t shift, const Diff& diff) {
  if (!w.sine || from >= to) return;
  std::int32_t v = w.base(from);
  diff.d[from + shift] += v;
  for (Crossings c(w, from); c.next() < to; c.advance()) {
    diff.d[c.next() + shift] += -1 - 2 * v;  // 0 -> -1 or -1 -> 0
    v = -1 - v;
  }
  diff.d[to + shift] -= v;
}

// Calls f(k) for every sample k in [from, to) whose phase is 0 or 512, in order.
template <class F>
void forEachEdge(const Wave& w, std::size_t from, std::size_t to, F&& f) {
  if (!w.sine || from >= to) return;
  const auto run = [&](std::size_t k, std::uint32_t offset) {
    for (; k < to && offset < edge; ++k, offset += w.inc) f(k);
  };
  // A run under way at the start, or starting there.
  if (w.offset(from) < edge) run(from, w.offset(from));
  for (Crossings c(w, from); c.next() < to; c.advance()) run(c.next(), c.offset());
}

// The modulator's outputs where they differ from its bare sign: the first two samples (whose
// history may be the last block's audible outputs) and, with feedback, samples on the edge,
// where the -1 fed back moves the sign. Sorted by sample.
class ModulatorFixes {
 public:
  ModulatorFixes(const Wave& m, std::uint32_t fbShift, std::int32_t m1, std::int32_t m2, std::size_t length)
      : m_(m) {
    const auto feedback = [fbShift](std::int32_t a, std::int32_t b) {
      return fbShift == 0 ? 0 : (a + b) >> fbShift;
    };
    const std::int32_t first = m.sign(m.phase(0) + static_cast<std::uint32_t>(feedback(m1, m2)));
    const std::int32_t second = m.sign(m.phase(1) + static_cast<std::uint32_t>(feedback(first, m1)));
    note(0, first);
    note(1, second);
    if (fbShift == 0) return;  // no input: the bare sign
    forEachEdge(m, 2, length, [&](std::size_t k) {
      note(k, m.sign(m.phase(k) + static_cast<std::uint32_t>(feedback(value(k - 1), value(k - 2)))));
    });
  }

  // The modulator's output at sample k.
  std::int32_t value(std::size_t k) const {
    const Fix* f = std::lower_bound(begin(), end(), k, [](const Fix& a, std::size_t b) { return a.k < b; });
    return f != end() && f->k == k ? f->v : m_.base(k);
  }
  struct Fix {
    std::uint16_t k;
    std::int16_t v;  // the output
  };
  const Fix* begin() const { return fixes_.data(); }
  const Fix* end() const { return fixes_.data() + count_; }

 private:
  void note(std::size_t k, std::int32_t v) {
    if (v != m_.base(k)) fixes_[count_++] = {static_cast<std::uint16_t>(k), static_cast<std::int16_t>(v)};
  }
  const Wave& m_;
  std::array<Fix, maxLength> fixes_;
  std::size_t count_ = 0;
};

// The rules sample by sample from any history, taking whole the stretches over which
// neither the history nor either phase's half can change.
void stepwise(const Wave& mod, const Wave& car, std::uint32_t fbShift, bool additive, sample::Channel& history,
              std::size_t length, const Diff& diff) {
  // The samples near a half period: on the edge, or just past a crossing.
  const auto changesAt = [](const Wave& w, std::size_t k) {
    return w.sine && w.inc != 0 && w.offset(k) < std::max(w.inc, edge);
  };
  const auto nextChange = [](const Wave& w, std::size_t k, std::size_t end) -> std::size_t {
    if (!w.sine || w.inc == 0) return end;
    const std::uint32_t r = w.offset(k);
    if (r < std::max(w.inc, edge)) return k;
    return std::min<std::size_t>(end, k + (half - r + w.inc - 1) / w.inc);
  };
  std::int32_t m1 = history.m1, m2 = history.m2;
  std::size_t k = 0;
  while (k < length) {
    const std::int32_t feedback = fbShift == 0 ? 0 : (m1 + m2) >> fbShift;
    const std::int32_t m = mod.sign(mod.phase(k) + static_cast<std::uint32_t>(feedback));
    const std::uint32_t cp = car.phase(k);
    const std::int32_t out = additive ? m1 + car.sign(cp) : car.sign(cp + static_cast<std::uint32_t>(m1));
    if (out != 0) diff.run(k, k + 1, out);
    // When the history repeats the output and neither phase is near a half period, every
    // sample up to the next one that is gives the same again.
    const bool steady = m == m1 && m1 == m2 && !changesAt(mod, k) && !changesAt(car, k);
    m2 = m1;
    m1 = m;
    ++k;
    if (steady && k < length) {
      const std::size_t end = std::min(nextChange(mod, k, length), nextChange(car, k, length));
      if (out != 0) diff.run(k, end, out);
      k = end;
    }
  }
  history.m1 = m1;
  history.m2 = m2;
}

// Both ways below give the rules' output exactly; following the crossings costs what there
// are of them and of samples on the edge, so a phase standing on the edge (every sample is
// one; at power-on all are) goes sample by sample instead, where the steady history takes
// the rest of the block at once. (A phase that crosses more than one half period in a sample
// has crossings q = 0 samples apart, which the same steps take in turn.)
bool followable(const Wave& w) { return !w.sine || w.inc != 0 || w.offset(0) >= edge; }

}  // namespace

// Once the history holds only signs, the modulator's output is its bare sign but on the edge
// (where the feedback's -1 can move it), and so is the carrier's but on its edge where the
// modulator fed in is -1; in the additive connection the carrier's input is nothing and the
// modulator is heard one sample late. So the output is the bare signs' square waves, worked
// out only at their crossings, plus a few samples put right.
void silentChannel(const SignOperator& modulator, const SignOperator& carrier, std::uint32_t fbShift,
                   bool additive, sample::Channel& history, std::size_t length, std::int32_t* diff) {
  const Wave mod(modulator);
  const Wave car(carrier);
  const Diff d{diff};
  if (length < 4 || !followable(mod) || !followable(car)) {
    stepwise(mod, car, fbShift, additive, history, length, d);
    return;
  }
  const std::int32_t m1 = history.m1;
  const ModulatorFixes fixes(mod, fbShift, m1, history.m2, length);
  if (additive) {
    // The modulator one sample late, the carrier's bare sign.
    if (m1 != 0) d.run(0, 1, m1);
    addBase(mod, 0, length - 1, 1, d);
    for (const auto& f : fixes) {
      const std::size_t k = f.k;
      if (k + 1 < length) d.run(k + 1, k + 2, f.v - mod.base(k));
    }
    addBase(car, 0, length, 0, d);
  } else if (car.sine) {
    addBase(car, 0, length, 0, d);
    const auto putRight = [&](std::size_t k, std::int32_t input) {
      const std::int32_t out = car.sign(car.phase(k) + static_cast<std::uint32_t>(input));
      if (out != car.base(k)) d.run(k, k + 1, out - car.base(k));
    };
    putRight(0, m1);
    forEachEdge(car, 1, length, [&](std::size_t k) { putRight(k, fixes.value(k - 1)); });
  }
  history.m1 = fixes.value(length - 1);
  history.m2 = fixes.value(length - 2);
}

}  // namespace bravik::opl2::block
