#include "opl2/tables.h"

#include <cmath>
#include <numbers>

namespace bravik::opl2 {
namespace {

void buildRoms(Tables& t) {
  for (int i = 0; i < 256; ++i) {
    const double s = std::sin((i + 0.5) * std::numbers::pi / 512.0);
    t.logSin[i] = static_cast<std::uint16_t>(std::lround(-std::log2(s) * 256.0));
    t.expRom[i] = static_cast<std::uint16_t>(std::lround((std::exp2(i / 256.0) - 1.0) * 1024.0));
  }
}

// Quarter q of the period, index i within it: the ROM read forwards (quarters 0, 2) or mirrored
// (1, 3), and the sign or silence each waveform gives that quarter.
void buildWaves(Tables& t) {
  for (int p = 0; p < 1024; ++p) {
    const int quarter = p >> 8;
    const std::uint16_t forward = t.logSin[p & 255];
    const std::uint16_t mirrored = t.logSin[255 - (p & 255)];
    const std::uint16_t odd = (quarter & 1) ? mirrored : forward;
    const bool secondHalf = quarter >= 2;
    t.wave[0][p] = secondHalf ? static_cast<std::uint16_t>(odd | waveNegative) : odd;
    t.wave[1][p] = secondHalf ? waveSilent : odd;
    t.wave[2][p] = odd;
    t.wave[3][p] = (quarter & 1) ? waveSilent : forward;
  }
}

// Every level a waveform entry plus an attenuation can reach (up to 4095 + 8 * 511) through
// the exponent ROM, and its one's complement for the negative half.
void buildOutput(Tables& t) {
  for (int level = 0; level < 8192; ++level) {
    const int magnitude = ((1024 + t.expRom[static_cast<std::size_t>(255 - (level & 255))]) * 2) >> (level >> 8);
    t.output[static_cast<std::size_t>(level)] = static_cast<std::int16_t>(magnitude);
    t.output[static_cast<std::size_t>(level + waveNegative)] = static_cast<std::int16_t>(~magnitude);
  }
}

// Rates 4-47 step once on odd samples whose clock value has the right number of trailing
// zeros; rates 48-63 step by up to 4 units on any sample, with the extra steps of rate_lo
// spread over the clock's low two bits.
std::uint8_t stepSize(bool odd, int a, int lo, int rate) {
  const int hi = rate >> 2;
  const int rlo = rate & 3;
  if (hi == 0) return 0;
  if (hi < 12) {
    if (!odd) return 0;
    const int sum = hi + a;
    const bool step = sum == 12 || (sum == 13 && (rlo & 2) != 0) || (sum == 14 && (rlo & 1) != 0);
    return step ? 1 : 0;
  }
  // Row rate_lo, column Lo: the extra step of the fast rates.
  static constexpr std::uint8_t extra[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}};
  int s = hi - 12 + extra[rlo][lo];
  if (s > 3) s = 3;
  if (s == 0) s = odd ? 1 : 0;
  return static_cast<std::uint8_t>(s);
}

void buildEnvelopeSteps(Tables& t) {
  for (int parity = 0; parity < 2; ++parity)
    for (int a = 0; a < 14; ++a)
      for (int lo = 0; lo < 4; ++lo)
        for (int rate = 0; rate < 64; ++rate) t.egStep[parity][a][lo][rate] = stepSize(parity == 1, a, lo, rate);
}

Tables build() {
  Tables t;
  buildRoms(t);
  buildWaves(t);
  buildOutput(t);
  buildEnvelopeSteps(t);
  return t;
}

}  // namespace

const Tables& tables() {
  static const Tables built = build();
  return built;
}

}  // namespace bravik::opl2
