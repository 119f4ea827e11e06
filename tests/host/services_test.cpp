// The small services of the real machine that need no terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/posix/colour_depth.h"
#include "platform/posix/key_queue.h"
#include "platform/posix/stand_ins.h"
#include "platform/posix/system_clock.h"
#include "platform/posix/system_random.h"

namespace bravik::platform {
namespace {

TEST(KeyQueue, ExtendedKeysGiveZeroThenTheScanCodeAndTheBufferHoldsFifteen) {
  KeyQueue queue;
  EXPECT_TRUE(queue.empty());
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
  EXPECT_EQ(taken, 15);
}

TEST(ColourDepth, GuessedFromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  const std::vector<std::pair<Env, ColourDepth>> table{
      {{{"COLORTERM", "truecolor"}, {"TERM", "xterm-256color"}}, ColourDepth::trueColour},
      {{{"TERM", "xterm-256color"}}, ColourDepth::xterm256},
      {{{"TERM", "xterm-direct"}}, ColourDepth::trueColour},
      {{{"TERM", "xterm-256color"}, {"VTE_VERSION", "7200"}}, ColourDepth::trueColour},
      {{{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "Apple_Terminal"}}, ColourDepth::xterm256},
      {{{"TERM", "xterm"}, {"WT_SESSION", "x"}}, ColourDepth::trueColour},
      {{{"TERM", "xterm-kitty"}}, ColourDepth::trueColour},
      {{{"TERM", "linux"}}, ColourDepth::ansi16},
      {{{"TERM", "screen"}}, ColourDepth::ansi16},
      {{}, ColourDepth::ansi16},
      {{{"COLORTERM", "truecolor"}, {"BRAVIK_COLOURS", "16"}}, ColourDepth::ansi16},
      {{{"TERM", "linux"}, {"BRAVIK_COLOURS", "24bit"}}, ColourDepth::trueColour},
  };
  for (const auto& row : table) {
    const Env& env = row.first;
    const ColourDepth expected = row.second;
    const auto lookup = [&env](const char* name) -> const char* {
      const auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(detectColourDepth(lookup), expected) << testing::PrintToString(env);
  }
}

TEST(SystemRandom, UniformBelowTheBound) {
  SystemRandom random;
  random.seed(42);
  EXPECT_EQ(random.below(0), 0u);
  EXPECT_EQ(random.below(1), 0u);
  std::array<int, 99> counts{};
  for (int i = 0; i < 99'000; ++i) {
    const std::uint32_t r = random.below(99);
    ASSERT_LT(r, 99u);
    ++counts[r];
  }
  for (const int c : counts) EXPECT_NEAR(c, 1000, 150);
  SystemRandom a;
  SystemRandom b;
  a.randomize();
  b.seed(0);
  EXPECT_NE(a.below(1u << 31), b.below(1u << 31)) << "randomize changes the seed";
}

TEST(SystemClock, LocalTimeOfDayWithHundredths) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 2026-12-23 14:53:07.456 UTC
  EXPECT_EQ(localTimeOfDay(1798037587, 456'000'000), (TimeOfDay{14, 53, 7, 45}));
  EXPECT_EQ(localTimeOfDay(1798070399, 999'999'999), (TimeOfDay{23, 59, 59, 99}));
}

TEST(StandIns, AnsiIsBuiltInAndThereIsNoFossilDriver) {
  BuiltInAnsiPrograms programs;
  EXPECT_EQ(programs.ansiInstallationCheck(), 0xFF);
  EXPECT_EQ(programs.execute("ANSI.COM", ""), 2);
  NoSerialDriver serial;
  EXPECT_NE(serial.initialise(0), 0x1954);
}

}  // namespace
}  // namespace bravik::platform
