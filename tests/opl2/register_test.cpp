// The register file as a whole: the two ports, the holes that ignore writes, reset, the
// determinism of the model and the DAC's output format.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "opl2/chip.h"
#include "opl2/test_voice.h"

namespace bravik::opl2 {
namespace {

using namespace test_voice;

TEST(Opl2Registers, AddressAndDataPortsWriteTheLatchedRegister) {
  Chip chip;
  chip.writeAddress(0xA3);
  chip.writeData(0x57);
  chip.writeData(0x58);  // the latch holds: same register again
  EXPECT_EQ(chip.registerValue(0xA3), 0x58);
}

TEST(Opl2Registers, WritesToMissingRegistersChangeNothing) {
  Chip plain;
  Chip poked;
  keyOn(plain, Voice{});
  keyOn(poked, Voice{});
  for (int reg : {0x00, 0x05, 0x06, 0x07, 0x09, 0x1F, 0x26, 0x27, 0x2E, 0x2F, 0x36, 0x3F, 0x46, 0x56, 0x67,
                  0x7F, 0x8E, 0x9F, 0xA9, 0xAF, 0xB9, 0xBC, 0xBE, 0xBF, 0xC9, 0xDF, 0xE6, 0xF6, 0xFF}) {
    poked.writeRegister(static_cast<std::uint8_t>(reg), 0xFF);
    EXPECT_EQ(poked.registerValue(static_cast<std::uint8_t>(reg)), 0) << std::hex << reg;
  }
  EXPECT_EQ(render(poked, 3000), render(plain, 3000));
}

TEST(Opl2Registers, ResetReturnsToPowerOn) {
  Chip chip;
  chip.writeRegister(0xBD, 0xE0);
  chip.writeRegister(0x02, 0xFF);
  chip.writeRegister(0x04, 0x01);
  keyOn(chip, Voice{});
  render(chip, 777);
  chip.reset();
  EXPECT_EQ(chip.samplePosition(), 0u);
  EXPECT_EQ(chip.readStatus(), 0x06);
  Chip fresh;
  keyOn(chip, Voice{});
  keyOn(fresh, Voice{});
  EXPECT_EQ(render(chip, 5000), render(fresh, 5000));
}

TEST(Opl2Registers, SameWritesGiveTheSameSamples) {
  Chip a;
  Voice v;
  v.vib = v.am = true;
  v.dr = 5;
  v.sl = 6;
  v.egt = false;
  a.writeRegister(0xBD, 0xC0);
  keyOn(a, v);
  render(a, 1234);
  Chip b = a;  // a copy goes on exactly as the original
  EXPECT_EQ(render(a, 20000), render(b, 20000));
}

TEST(Opl2Registers, DacKeepsTenSignificantBits) {
  Chip linear;
  Chip dac;
  dac.setDacTruncation(true);
  Voice v;
  v.fnum = 512;
  v.block = 1;  // one phase step a sample: every level from 12 to 4084 and back
  keyOn(linear, v);
  keyOn(dac, v);
  const auto exact = render(linear, 2048);
  const auto coarse = render(dac, 2048);
  for (std::size_t n = 0; n < exact.size(); ++n) {
    const int x = exact[n];
    const int step = (x >= 2048 || x < -2048) ? 8 : (x >= 1024 || x < -1024) ? 4 : (x >= 512 || x < -512) ? 2 : 1;
    const int expected = x >= 0 ? x - x % step : -((-x + step - 1) / step) * step;  // towards minus infinity
    ASSERT_EQ(coarse[n], expected) << "sample " << n << " of " << x;
  }
  dac.reset();
  EXPECT_TRUE(dac.dacTruncation());
}

}  // namespace
}  // namespace bravik::opl2
