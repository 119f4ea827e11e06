// The card as a program sees it through its ports: presence tests on the timers, which run in
// the writer's own time, and the queued writes reaching the chip as it renders.
#include "card/card.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bravik::card {
namespace {

TEST(Card, PassesTheClassicTestWaitingByStatusReads) {
  Card card;
  card.write(0x04, 0x60);
  card.write(0x04, 0x80);
  const std::uint8_t first = card.status();
  card.write(0x02, 0xFF);
  card.write(0x04, 0x21);
  for (int i = 0; i < 100; ++i) card.status();  // about 100 us
  const std::uint8_t second = card.status();
  card.write(0x04, 0x60);
  card.write(0x04, 0x80);
  EXPECT_EQ(first & 0xE0, 0x00);
  EXPECT_EQ(second & 0xE0, 0xC0);
  EXPECT_EQ(card.status() & 0xE0, 0x00);
}

TEST(Card, PassesTheQuickTest) {
  // Timer 1 preset written, nothing started: bit 6 must read clear at once.
  Card card;
  card.write(0x02, 0x01);
  EXPECT_EQ(card.status() & 0x40, 0);
}

TEST(Card, RendersItsQueuedWrites) {
  Card card;
  card.write(0x01, 0x20);
  card.write(0x23, 0x21);
  card.write(0x63, 0xF0);
  card.write(0x40, 0x3F);
  card.write(0xA0, 0x57);
  card.write(0xB0, 0x31);
  EXPECT_EQ(card.pendingWrites(), 6u);
  std::vector<std::int16_t> out(16);
  card.render(out);
  EXPECT_EQ(card.pendingWrites(), 0u);
  EXPECT_EQ(card.position(), 16u);
  // The key-on reached the chip before sample 5; sample 6 is the first at full level.
  EXPECT_EQ(out[5], 0);
  EXPECT_EQ(out[6], 137);
}

}  // namespace
}  // namespace bravik::card
