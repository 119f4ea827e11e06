#pragma once
// FROZEN YARDSTICK for bench/opl2_chip.cpp only: the chip's sample loop as it was before
// the work on skipping silence, kept unchanged so that every benchmark run measures today's
// chip against it. Not shipped, not tested, never to be improved; it renders with the live
// register file and tables of src/opl2, and the waveform tables of its day (tables.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "baseline/counters.h"
#include "baseline/tables.h"
#include "opl2/registers.h"
#include "opl2/tables.h"

namespace bravik::opl2::baseline {

class Chip {
 public:
  static constexpr int sampleRate = opl2::sampleRate;
  void writeRegister(std::uint8_t reg, std::uint8_t value) { registers_.write(reg, value); }
  void generate(std::span<std::int16_t> out);
  std::int16_t generateOne();

 private:
  static constexpr std::size_t blockSize = 64;
  void generateBlock(std::span<std::int16_t> out);
  void advanceTimers(std::size_t length);
  void advanceVibrato();

  const Tables* tables_ = &tables();
  const WaveTables* waves_ = &waveTables();
  Registers registers_;
  std::array<sample::Operator, 18> ops_;
  std::array<sample::Channel, 9> channels_;
  sample::Counters counters_;
  bool dac_ = false;
};

}  // namespace bravik::opl2::baseline
