// FROZEN YARDSTICK for bench/opl2_chip.cpp only: see tables.h.
#include "baseline/tables.h"

#include "opl2/tables.h"

namespace bravik::opl2::baseline {
namespace {

WaveTables build() {
  const Tables& t = tables();
  WaveTables w;
  for (int p = 0; p < 1024; ++p) {
    const int quarter = p >> 8;
    const std::uint16_t forward = t.logSin[p & 255];
    const std::uint16_t mirrored = t.logSin[255 - (p & 255)];
    const std::uint16_t odd = (quarter & 1) ? mirrored : forward;
    const bool secondHalf = quarter >= 2;
    w.wave[0][p] = secondHalf ? static_cast<std::uint16_t>(odd | 0x8000) : odd;
    w.wave[1][p] = secondHalf ? waveSilent : odd;
    w.wave[2][p] = odd;
    w.wave[3][p] = (quarter & 1) ? waveSilent : forward;
  }
  for (int level = 0; level < 8192; ++level)
    w.magnitude[level] = static_cast<std::int16_t>(((1024 + t.expRom[255 - (level & 255)]) * 2) >> (level >> 8));
  return w;
}

}  // namespace

const WaveTables& waveTables() {
  static const WaveTables built = build();
  return built;
}

}  // namespace bravik::opl2::baseline
