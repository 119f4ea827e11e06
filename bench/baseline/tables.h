#pragma once
// FROZEN YARDSTICK for bench/opl2_chip.cpp only: the waveform and level tables the yardstick's
// sample loop read, as the chip had them then (the sign at bit 15 of a waveform entry, the
// magnitude of every level apart), made from the live chip's tables.
#include <array>
#include <cstdint>

namespace bravik::opl2::baseline {

struct WaveTables {
  std::array<std::array<std::uint16_t, 1024>, 4> wave{};
  std::array<std::int16_t, 8192> magnitude{};
};

const WaveTables& waveTables();

}  // namespace bravik::opl2::baseline
