#pragma once
// A player on a recording chip, started on a module built from a description.
#include <gtest/gtest.h>

#include <vector>

#include "music/module_builder.h"
#include "music/player.h"
#include "music/recording_chip.h"
#include "music/work_area.h"

namespace bravik::music::testing {

class PlayerTest : public ::testing::Test {
 protected:
  RecordingChip chip;
  Player player{chip, chip};
  WorkArea work;
  std::vector<std::uint8_t> module;

 public:
  // Instrument 1 with numbered bytes 10h..1Ah (FM connection), the rest empty.
  static ModuleDescription oneInstrument() {
    ModuleDescription m;
    m.instruments[0] = Instrument::numbered(0x10);
    return m;
  }
  // Channel 0 plays the given items as track 0; the other channels name no track.
  static ModuleDescription channelZero(std::vector<Item> items) {
    ModuleDescription m = oneInstrument();
    m.patterns = {Pattern{0, 99, 99, 99, 99, 99, 99, 99, 99}};
    m.tracks = {{0, std::move(items)}};
    return m;
  }

 protected:
  void start(const ModuleDescription& m) { startBytes(buildModule(m)); }
  void startBytes(std::vector<std::uint8_t> bytes) {
    module = std::move(bytes);
    player.startPlayer(module, work);
    chip.clear();
  }
  // The writes of the next tick.
  std::vector<RegisterWrite> tick() {
    chip.clear();
    chip.runTicks(1);
    return chip.writes;
  }
  // The writes of the next n ticks, one list per tick.
  std::vector<std::vector<RegisterWrite>> ticks(int n) {
    std::vector<std::vector<RegisterWrite>> all;
    for (int i = 0; i < n; ++i) all.push_back(tick());
    return all;
  }
};

// The two writes of setPitch on a channel.
inline std::vector<RegisterWrite> pitchWrites(int channel, int fNumber, int block) {
  return {{static_cast<std::uint8_t>(0xA0 + channel), static_cast<std::uint8_t>(fNumber & 0xFF)},
          {static_cast<std::uint8_t>(0xB0 + channel),
           static_cast<std::uint8_t>((fNumber >> 8) | (block << 2) | 0x20)}};
}

}  // namespace bravik::music::testing
