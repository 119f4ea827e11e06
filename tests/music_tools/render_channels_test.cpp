// A recorded song played again one channel at a time adds up to the song as the card plays it
// (but for the chip's rest: a silent operator gives 0 or -1 by the sign of its phase).
#include "music_tools/render_channels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "music/module_builder.h"
#include "music_tools/render.h"

namespace bravik::music {
namespace {

using namespace testing;

// Three channels playing notes of a held, soft instrument; the others silent.
std::vector<std::uint8_t> threeChannels() {
  ModuleDescription m;
  m.instruments[0].bytes = {0x01, 0x20, 0xF4, 0x24, 0x00, 0x01, 0x08, 0xF4, 0x24, 0x00, 0x06};
  m.patterns = {Pattern{0, 1, 2, 9, 9, 9, 9, 9, 9}};
  m.tracks = {{0, {note(C, 3, 1), skip(7), note(G, 3, 1), skip(55)}},
              {1, {skip(2), note(E, 4, 1), skip(61)}},
              {2, {skip(5), note(A, 5, 1, 0, 47), effectOnly(0, 47), skip(57)}}};
  return buildModule(m);
}

constexpr std::uint64_t samples = 60000;

TEST(ModuleRecording, KeepsTheMixTheWritesAndTheTicks) {
  const auto module = threeChannels();
  const ModuleRecording recording = recordModule(module, samples);
  ModuleRenderer renderer(module);
  std::vector<std::int16_t> direct(samples);
  renderer.render(direct);
  EXPECT_EQ(recording.mix, direct);
  // The card applies one write a sample; ticks come every 49716 / 50 samples.
  for (std::size_t i = 1; i < recording.writes.size(); ++i)
    ASSERT_LT(recording.writes[i - 1].sample, recording.writes[i].sample);
  ASSERT_GE(recording.tickSamples.size(), 2u);
  EXPECT_EQ(recording.tickSamples.size(), renderer.clock().ticks());
  EXPECT_NEAR(static_cast<double>(recording.tickSamples[1] - recording.tickSamples[0]), 49716 / 50.0, 1.0);
  EXPECT_EQ(recording.writes.front().tick, 0u);  // startPlayer's reset
  for (std::size_t i = 1; i < recording.writes.size(); ++i)
    ASSERT_LE(recording.writes[i - 1].tick, recording.writes[i].tick);
  EXPECT_LE(recording.writes.back().tick, recording.tickSamples.size());
}

TEST(ModuleRecording, SoloChannelsAddUpToTheMix) {
  const ModuleRecording recording = recordModule(threeChannels(), samples);
  EXPECT_EQ(soloChannel(recording, -1), recording.mix);
  std::vector<int> sum(samples, 0);
  for (int c = 0; c < 9; ++c) {
    const std::vector<std::int16_t> solo = soloChannel(recording, c);
    bool sounds = false;
    for (std::size_t i = 0; i < samples; ++i) {
      sum[i] += solo[i];
      sounds = sounds || std::abs(solo[i]) > 9;
    }
    EXPECT_EQ(sounds, c < 3) << "channel " << c;
  }
  // Each solo carries the rest of the eight channels it silences.
  for (std::size_t i = 0; i < samples; ++i) ASSERT_NEAR(sum[i], recording.mix[i], 8 * 9) << "sample " << i;
}

}  // namespace
}  // namespace bravik::music
