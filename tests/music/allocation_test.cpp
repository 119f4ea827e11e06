// The tick allocates nothing: every allocation of this test program is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "music/player_fixture.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
  chip.writes.reserve(100000);
  const long reserved = allocations.load();
  player.tick();
  for (int i = 0; i < 2000; ++i) player.tick();
  EXPECT_EQ(allocations.load() - reserved, 0);
  EXPECT_EQ(reserved - before, 1);
  EXPECT_GT(chip.writes.size(), 1000u);
}

}  // namespace
}  // namespace bravik::music
