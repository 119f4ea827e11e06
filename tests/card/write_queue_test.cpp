// Writes through the queue reach the chip one sample apart, so a key-off followed at once by a
// key-on restarts the note, as on the card.
#include "card/write_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "opl2/chip.h"

namespace bravik::card {
namespace {

using opl2::Chip;
using opl2::EgState;

// Channel 0 carrier alone: instant attack, decay to sustain level 4 (64 units) and hold.
void setUpHeldNote(WriteQueue& queue) {
  for (auto [reg, value] : {std::pair<int, int>{0x01, 0x20},
                            {0x23, 0x21},
                            {0x43, 0x00},
                            {0x63, 0xF8},
                            {0x83, 0x45},
                            {0x40, 0x3F},
                            {0xA0, 0x57},
                            {0xB0, 0x31}})
    queue.push(static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
}

TEST(WriteQueue, AppliesOneWritePerSampleInOrder) {
  Chip chip;
  WriteQueue queue;
  queue.push(0xA0, 0x11);
  queue.push(0xA0, 0x22);
  queue.push(0xA0, 0x33);
  std::vector<std::int16_t> out(1);
  queue.render(chip, out);
  EXPECT_EQ(chip.registerValue(0xA0), 0x11);
  queue.render(chip, out);
  EXPECT_EQ(chip.registerValue(0xA0), 0x22);
  queue.render(chip, out);
  EXPECT_EQ(chip.registerValue(0xA0), 0x33);
  EXPECT_EQ(queue.pending(), 0u);
  EXPECT_EQ(queue.position(), 3u);
}

TEST(WriteQueue, TimedWritesWaitForTheirSample) {
  Chip chip;
  WriteQueue queue;
  queue.pushAt(100, 0xA0, 0x01);
  queue.pushAt(100, 0xA1, 0x02);  // same boundary: goes one sample later
  std::vector<std::int16_t> out(100);
  queue.render(chip, out);
  EXPECT_EQ(chip.registerValue(0xA0), 0);
  out.resize(1);
  queue.render(chip, out);
  EXPECT_EQ(chip.registerValue(0xA0), 1);
  EXPECT_EQ(chip.registerValue(0xA1), 0);
  queue.render(chip, out);
  EXPECT_EQ(chip.registerValue(0xA1), 2);
  EXPECT_EQ(chip.samplePosition(), 102u);
}

TEST(WriteQueue, KeyOffThenKeyOnRestartsTheEnvelopeAndPhase) {
  Chip chip;
  WriteQueue queue;
  setUpHeldNote(queue);
  std::vector<std::int16_t> out(2000);
  queue.render(chip, out);
  ASSERT_EQ(chip.envelopeState(3), EgState::sustain);
  ASSERT_EQ(chip.envelope(3), 64);

  // What a note start writes: key off, then key on, back to back.
  Chip direct = chip;
  direct.writeRegister(0xB0, 0x11);
  direct.writeRegister(0xB0, 0x31);
  std::vector<std::int16_t> ignored(3);
  direct.generate(ignored);
  EXPECT_EQ(direct.envelope(3), 64) << "applied at one instant, the key-off is never seen";

  queue.push(0xB0, 0x11);
  queue.push(0xB0, 0x31);
  std::vector<std::int16_t> restart(8);
  queue.render(chip, restart);
  EXPECT_EQ(chip.envelopeState(3), EgState::decay);
  // Instant attack from the restart: loud again, and the phase started over from 0, so the
  // samples after the key-on edge are those of a fresh note (vector of a carrier at F 343,
  // block 4 from phase 0).
  EXPECT_EQ(restart[2], 137);
  EXPECT_EQ(restart[3], 263);
}

}  // namespace
}  // namespace bravik::card
