/*
 * Plays small modules into the register log writer and checks the resulting text line by line. A
 * log opens with the init lines, goes on with the lines written during the ticks and ends with the
 * stop lines. The tests find each part by its index, so an added or lost line shifts the checks
 * after it.
 */
#include "music_tools/register_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "music/module_builder.h"

namespace bravik::music {
namespace {

using namespace testing;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(RegisterLog, TagsEveryWriteWithItsPhaseInLowerCaseHex) {
  ModuleDescription m;
  m.instruments[0] = Instrument::numbered(0xA0);
  m.patterns = {Pattern{1, 9, 9, 9, 9, 9, 9, 9, 9}};
  m.tracks = {{1, {note(G, 5, 1, 7, 100), skip(63)}}};
  std::ostringstream out;
  writeRegisterLog(buildModule(m), 7, out);
  const auto got = lines(out.str());

  // In order: 257 init writes, init's divisor, the row's divisor, its 16 register writes, the stop
  // divisor and 257 stop writes, 533 lines in all.
  ASSERT_EQ(got.size(), 257u + 1u + 1u + 16u + 1u + 257u);
  EXPECT_EQ(got[0], "init 02 01");
  EXPECT_EQ(got[1], "init 01 00");
  // From got[1] to got[255] the indexes checked equal the register number.
  EXPECT_EQ(got[0x40], "init 40 3f");
  EXPECT_EQ(got[0x5F], "init 5f 3f");
  EXPECT_EQ(got[0x60], "init 60 00");
  EXPECT_EQ(got[255], "init ff 00");
  EXPECT_EQ(got[256], "init 01 20");
  // 5D37h is 23863, the PIT's 1193182 Hz divided by 50 and cut to a whole number.
  EXPECT_EQ(got[257], "init pit 5d37");
  const std::vector<std::string> tick6{"6 pit 2e9b",  // tempo 100 Hz, written by the row's effect before its note
                                       "6 20 a0",    "6 23 a5", "6 40 a1", "6 43 a6", "6 60 a2", "6 63 a7",
                                       "6 80 a3",    "6 83 a8", "6 e0 a4", "6 e3 a9", "6 43 a6", "6 40 a1",
                                       "6 c0 aa",    "6 a0 02", "6 b0 02", "6 b0 36"};
  EXPECT_EQ(std::vector(got.begin() + 258, got.begin() + 258 + 17), tick6);
  EXPECT_EQ(got[275], "stop pit ffff");
  EXPECT_EQ(got[276], "stop 02 01");
  EXPECT_EQ(got.back(), "stop 01 20");
}

TEST(RegisterLog, ZeroTicksGiveStartAndStopOnly) {
  ModuleDescription m;
  m.tracks = {{0, {skip(64)}}};
  std::ostringstream out;
  writeRegisterLog(buildModule(m), 0, out);
  const auto got = lines(out.str());
  // With no tick run, the stop divisor follows init's directly, at 258.
  ASSERT_EQ(got.size(), 257u + 1u + 1u + 257u);
  EXPECT_EQ(got[257], "init pit 5d37");
  EXPECT_EQ(got[258], "stop pit ffff");
}

}  // namespace
}  // namespace bravik::music
