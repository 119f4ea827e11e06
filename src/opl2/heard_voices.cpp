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
// Fresh: the first voices of the block, which start the sum rather than add to it.
template <std::size_t G, bool Constant, Feedback F, bool Finished, bool Fresh>
void voices(Voice* out, const std::int16_t* level, std::int32_t* sum, std::size_t from, std::size_t to,
            Finish* finish) {
  std::array<Voice, G> v;
  std::copy(out, out + G, v.begin());
  std::int32_t silent = Finished ? finish->silentSoFar : 0;
  for (std::size_t i = from; i < to; ++i) {
    std::int32_t s = Fresh ? 0 : sum[i];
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
    if constexpr (Finished) {
      silent += finish->silent[i];
      finish->out[i] = finishedSample(s + silent, finish->dac);
    } else {
      sum[i] = s;
    }
  }
  if constexpr (Finished) finish->silentSoFar = silent;
  std::copy(v.begin(), v.end(), out);
}

bool constant(const Voice& x) { return x.modConstant && x.carConstant; }

template <std::size_t G, bool Constant, Feedback F>
void voices(Voice* out, const std::int16_t* level, std::int32_t* sum, std::size_t from, std::size_t to, bool fresh,
            Finish* finish) {
  if (finish != nullptr) {
    if (fresh) voices<G, Constant, F, true, true>(out, level, sum, from, to, finish);
    else voices<G, Constant, F, true, false>(out, level, sum, from, to, finish);
  } else {
    if (fresh) voices<G, Constant, F, false, true>(out, level, sum, from, to, finish);
    else voices<G, Constant, F, false, false>(out, level, sum, from, to, finish);
  }
}

template <std::size_t G, bool Constant>
void voices(Voice* out, const std::int16_t* level, std::int32_t* sum, std::size_t from, std::size_t to, bool fresh,
            Finish* finish) {
  const auto fed =
      static_cast<std::size_t>(std::count_if(out, out + G, [](const Voice& x) { return x.fbMask != 0; }));
  if (fed == G) voices<G, Constant, Feedback::all>(out, level, sum, from, to, fresh, finish);
  else if (fed == 0) voices<G, Constant, Feedback::none>(out, level, sum, from, to, fresh, finish);
  else voices<G, Constant, Feedback::some>(out, level, sum, from, to, fresh, finish);
}

// A voice alone whose attenuations change only a few times: from change to change, each
// stretch with the attenuations held.
void betweenChanges(Voice* x, const std::int16_t* level, std::int32_t* sum, std::size_t from, std::size_t to,
                    bool fresh, Finish* finish) {
  const Voice whole = *x;
  std::size_t m = 0, c = 0;
  for (std::size_t i = from; i < to;) {
    while (m < whole.modChangeCount && whole.modChanges[m] <= i) ++m;
    while (c < whole.carChangeCount && whole.carChanges[c] <= i) ++c;
    std::size_t end = to;
    if (m < whole.modChangeCount) end = std::min<std::size_t>(end, whole.modChanges[m]);
    if (c < whole.carChangeCount) end = std::min<std::size_t>(end, whole.carChanges[c]);
    x->modLevel = whole.modConstant ? whole.modLevel : level + whole.modAtt[i];
    x->carLevel = whole.carConstant ? whole.carLevel : level + whole.carAtt[i];
    voices<1, true>(x, level, sum, i, end, fresh, finish);
    i = end;
  }
}

template <std::size_t G>
void voices(Voice* out, const std::int16_t* level, std::int32_t* sum, std::size_t from, std::size_t to, bool fresh,
            Finish* finish) {
  if (std::all_of(out, out + G, constant)) {
    voices<G, true>(out, level, sum, from, to, fresh, finish);
    return;
  }
  if constexpr (G == 1) {
    if ((out->modConstant || out->modChanges != nullptr) && (out->carConstant || out->carChanges != nullptr)) {
      betweenChanges(out, level, sum, from, to, fresh, finish);
      return;
    }
  }
  for (std::size_t g = 0; g < G; ++g) {
    Voice& x = out[g];
    if (x.modConstant) std::fill(x.modAtt + from, x.modAtt + to, static_cast<std::int16_t>(x.modLevel - level));
    if (x.carConstant) std::fill(x.carAtt + from, x.carAtt + to, static_cast<std::int16_t>(x.carLevel - level));
  }
  voices<G, false>(out, level, sum, from, to, fresh, finish);
}

}  // namespace

void heardVoices(Voice* all, std::size_t count, const std::int16_t* level, std::int32_t* sum, std::size_t from,
                 std::size_t to, Finish* finish) {
  // Those whose attenuation holds together, so that whole groups can take the shorter path;
  // the first group starts the sum, the last finishes the samples.
  std::partition(all, all + count, constant);
  std::size_t k = 0;
  const auto last = [&](std::size_t group) { return k + group == count ? finish : nullptr; };
  for (; k + 3 <= count; k += 3) voices<3>(all + k, level, sum, from, to, k == 0, last(3));
  if (count - k == 2) voices<2>(all + k, level, sum, from, to, k == 0, last(2));
  if (count - k == 1) voices<1>(all + k, level, sum, from, to, k == 0, last(1));
}

}  // namespace bravik::opl2::block
