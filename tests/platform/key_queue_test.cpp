// The BIOS keyboard buffer.
#include "platform/key_queue.h"

#include <gtest/gtest.h>

namespace bravik::platform {
namespace {

TEST(KeyQueue, ExtendedKeysGiveZeroThenTheScanCodeAndTheBufferHoldsFifteen) {
  KeyQueue queue;
  EXPECT_TRUE(queue.empty());
  // A character of zero marks an extended key, which takes two calls to read.
  queue.push({0, 72});
  queue.push({'a', 0});
  EXPECT_EQ(queue.take(), 0);
  EXPECT_FALSE(queue.empty());
  EXPECT_EQ(queue.take(), 72);
  EXPECT_EQ(queue.take(), 'a');
  EXPECT_TRUE(queue.empty());
  for (int i = 0; i < 20; ++i) queue.push({static_cast<std::uint8_t>('A' + i), 0});
  int taken = 0;
  while (!queue.empty()) {
    EXPECT_EQ(queue.take(), 'A' + taken);
    ++taken;
  }
  // Of the twenty keys pushed, the first fifteen survive, 'A' to 'O' in order; later ones are
  // dropped when the buffer is full.
  EXPECT_EQ(taken, 15);
}

}  // namespace
}  // namespace bravik::platform
