// The tick allocates nothing: every allocation of this test program is counted.
#include <gtest/gtest.h>

#include "music/player_fixture.h"
#include "support/counted_allocations.h"

using bravik::test_support::allocations;

namespace bravik::music {
namespace {

using namespace testing;

TEST_F(PlayerTest, TicksAllocateNothing) {
  ModuleDescription m = oneInstrument();
  m.orderList = {0, 0};
  m.patterns = {allChannels(0)};
  m.tracks = {{0,
               {note(C, 4, 1, 0, 47), note(D, 4, 1, 1, 5), note(E, 4, 1, 8, 9), effectOnly(9, 25),
                note(F, 4, 1, 7, 3), effectOnly(6, 10), skip(58)}}};
  start(m);
  const long before = allocations.load();
  // Growing the recorder's own vector during the ticks would count as allocations, so its room is
  // taken up front.
  chip.writes.reserve(100000);
  const long reserved = allocations.load();
  player.tick();
  for (int i = 0; i < 2000; ++i) player.tick();
  EXPECT_EQ(allocations.load() - reserved, 0);
  // Exactly one allocation for the reserve proves that the counter moves, so the zero above means
  // something.
  EXPECT_EQ(reserved - before, 1);
  // Shows that the song really played through those ticks.
  EXPECT_GT(chip.writes.size(), 1000u);
}

}  // namespace
}  // namespace bravik::music
