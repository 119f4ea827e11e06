// Rendering allocates nothing (the sound runs in an audio thread, on the web in the browser's
// audio callback): every allocation of this test program is counted.
#include <gtest/gtest.h>

#include <vector>

#include "opl2/chip.h"
#include "opl2/reference_compare.h"
#include "support/counted_allocations.h"

using bravik::test_support::allocations;

namespace bravik::opl2 {
namespace {

// Notes on every channel that sound and rest, then rhythm mode, then CSM with timer 1: every
// way the chip renders (heard and silent channels, one-sample rules) in one stream.
TEST(Opl2Allocation, RenderingAllocatesNothing) {
  Lcg rng{7};
  Stream s;
  s.at(0, 0x01, 0x20);
  s.at(0, 0xBD, 0xC0);
  for (std::uint64_t t = 0; t < 60000; t += 1500) {
    const int c = static_cast<int>(rng.next() % 9);
    const int o = (c / 3) * 8 + c % 3;
    for (int reg : {0x20, 0x23, 0x40, 0x43, 0x60, 0x63, 0x80, 0x83, 0xE0, 0xE3})
      s.at(t, reg + o, static_cast<int>(rng.next() & 0xFF) & (reg == 0x43 ? 0x0F : 0xFF));
    s.at(t, 0xC0 + c, static_cast<int>(rng.next() & 0x0F));
    s.at(t, 0xA0 + c, static_cast<int>(rng.next() & 0xFF));
    s.at(t, 0xB0 + c, static_cast<int>(rng.next() & 0x1F) | (rng.next() % 3 != 0 ? 0x20 : 0));
  }
  s.at(60000, 0xBD, 0xFF);
  s.at(70000, 0xBD, 0xC0);
  s.at(70001, 0x02, 0xF0);
  s.at(70002, 0x04, 0x01);
  s.at(70003, 0x08, 0x80);
  s.at(75000, 0x08, 0x00);
  Chip chip;
  std::vector<std::int16_t> out(80000);
  const long before = allocations.load();
  renderAsTheCard(chip, s.writes, out);
  EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
}  // namespace bravik::opl2
