#include "opl2/heard_voices.h"

#include <algorithm>
#include <array>
#include <bit>

namespace bravik::opl2::block {

namespace {

// Whether the voices of a group all have feedback, none has, or some have.
enum class Feedback { some, all, none };

// G voices side by side over [from, to): per sample, each modulator with its feedback, then
// its carrier modulated by (or summed with) the modulator's output of the sample before.
template <std::size_t G, bool Constant, Feedback F, bool Finished>
void voices(Voice* out, const std::int16_t* level, std::int32_t* sum, std::size_t from, std::size_t to,
            const Finish* finish) {
  std::array<Voice, G> v;
  std::copy(out, out + G, v.begin());
  for (std::size_t i = from; i < to; ++i) {
    std::int32_t s = sum[i];
    for (std::size_t g = 0; g < G; ++g) {
      Voice& x = v[g];
      const std::int16_t* modLevel = Constant ? x.modLevel : level + x.modAtt[i];
      const std::int16_t* carLevel = Constant ? x.carLevel : level + x.carAtt[i];
      std::uint32_t feedback = 0;
      if constexpr (F == Feedback::all) feedback = static_cast<std::uint32_t>((x.m1 + x.m2) >> x.fbShift);
      if constexpr (F == Feedback::some)
        feedback = static_cast<std::uint32_t>(((x.m1 + x.m2) >> x.fbShift) & x.fbMask);
      const std::int32_t m = modLevel[x.modWave[((x.modPhase >> 9) + feedback) & 1023]];
      const std::uint32_t input = static_cast<std::uint32_t>(x.m1 & x.fmMask);
      s += carLevel[x.carWave[((x.carPhase >> 9) + input) & 1023]] + (x.m1 & x.addMask);
      x.m2 = x.m1;
      x.m1 = m;
      x.modPhase += x.modInc;
      x.carPhase += x.carInc;
    }
    if constexpr (Finished) finish->out[i] = finishedSample(s + finish->silent[i], finish->dac);
    else sum[i] = s;
  }
  std::copy(v.begin(), v.end(), out);
}

bool constant(const Voice& x) { return x.modConstant && x.carConstant; }

template <std::size_t G, bool Constant, Feedback F>
void voices(Voice* out, const std::int16_t* level, std::int32_t* sum, std::size_t from, std::size_t to,
            const Finish* finish) {
  if (finish != nullptr) voices<G, Constant, F, true>(out, level, sum, from, to, finish);
  else voices<G, Constant, F, false>(out, level, sum, from, to, finish);
}

template <std::size_t G, bool Constant>
void voices(Voice* out, const std::int16_t* level, std::int32_t* sum, std::size_t from, std::size_t to,
            const Finish* finish) {
  const std::size_t fed = static_cast<std::size_t>(std::count_if(out, out + G, [](const Voice& x) { return x.fbMask != 0; }));
  if (fed == G) voices<G, Constant, Feedback::all>(out, level, sum, from, to, finish);
  else if (fed == 0) voices<G, Constant, Feedback::none>(out, level, sum, from, to, finish);
  else voices<G, Constant, Feedback::some>(out, level, sum, from, to, finish);
}

template <std::size_t G>
void voices(Voice* out, const std::int16_t* level, std::int32_t* sum, std::size_t from, std::size_t to,
            const Finish* finish) {
  if (std::all_of(out, out + G, constant)) {
    voices<G, true>(out, level, sum, from, to, finish);
    return;
  }
  for (std::size_t g = 0; g < G; ++g) {
    Voice& x = out[g];
    if (x.modConstant) std::fill(x.modAtt + from, x.modAtt + to, static_cast<std::int16_t>(x.modLevel - level));
    if (x.carConstant) std::fill(x.carAtt + from, x.carAtt + to, static_cast<std::int16_t>(x.carLevel - level));
  }
  voices<G, false>(out, level, sum, from, to, finish);
}

}  // namespace

void heardVoices(Voice* all, std::size_t count, const std::int16_t* level, std::int32_t* sum, std::size_t from,
                 std::size_t to, const Finish* finish) {
  // Those whose attenuation holds together, so that whole groups can take the shorter path;
  // the last group finishes the samples.
  std::partition(all, all + count, constant);
  std::size_t k = 0;
  const auto last = [&](std::size_t group) { return k + group == count ? finish : nullptr; };
  for (; k + 3 <= count; k += 3) voices<3>(all + k, level, sum, from, to, last(3));
  if (count - k == 2) voices<2>(all + k, level, sum, from, to, last(2));
  if (count - k == 1) voices<1>(all + k, level, sum, from, to, last(1));
}

}  // namespace bravik::opl2::block
