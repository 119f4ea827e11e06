// FROZEN YARDSTICK for bench/opl2_chip.cpp only: see tables.h.
#include "baseline/tables.h"

#include "opl2/tables.h"

namespace bravik::opl2::baseline {
namespace {

// The live tables with the sign moved to bit 15, and their outputs' positive half.
WaveTables build() {
  const Tables& t = tables();
  WaveTables w;
  for (std::size_t k = 0; k < 4; ++k)
    for (std::size_t p = 0; p < 1024; ++p) {
      const std::uint16_t e = t.wave[k][p];
      w.wave[k][p] = static_cast<std::uint16_t>((e & (waveNegative - 1)) | ((e & waveNegative) != 0 ? 0x8000 : 0));
    }
  for (std::size_t level = 0; level < w.magnitude.size(); ++level) w.magnitude[level] = t.output[level];
  return w;
}

}  // namespace

const WaveTables& waveTables() {
  static const WaveTables built = build();
  return built;
}

}  // namespace bravik::opl2::baseline
