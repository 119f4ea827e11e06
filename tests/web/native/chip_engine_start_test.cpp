// A far phone's chip engine takes up a host chip's saved state mid-song and, given the host's
// stamped writes (some of them twice), renders the host's very samples from there on, whatever
// correction its resampler's step is given to follow the host's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "card/write_queue.h"
#include "opl2/chip.h"
#include "web/chip_engine.h"

namespace bravik::web {
namespace {

struct Write {
  std::uint64_t sample;
  std::uint8_t reg;
  std::uint8_t value;
};

// Two voices that key on and off around the moment the phone starts, so that envelopes in
// flight, pending writes and the key-off/key-on spacing all cross the start.
std::vector<Write> song() {
  std::vector<Write> writes;
  std::uint64_t at = 10;
  const auto add = [&](int reg, int value) {
    writes.push_back({at++, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
  };
  for (const int slot : {0x00, 0x03, 0x01, 0x04}) {
    add(0x20 + slot, 0x21);
    add(0x40 + slot, slot == 0x03 || slot == 0x04 ? 0x00 : 0x18);
    add(0x60 + slot, 0xF4);
    add(0x80 + slot, 0x56);
  }
  add(0xC0, 0x0C);
  for (int note = 0; note < 12; ++note) {
    at = 2000 + static_cast<std::uint64_t>(note) * 3000;
    add(0xB0 + note % 2, 0x11);
    add(0xA0 + note % 2, 0x40 + note * 9);
    add(0xB0 + note % 2, 0x31 + note % 3 * 4);
  }
  return writes;
}

struct Host {
  opl2::Chip chip;
  card::WriteQueue queue;
  std::vector<std::int16_t> samples;  // every sample from 0
  void renderTo(std::uint64_t position) {
    std::vector<std::int16_t> out(position - queue.position());
    queue.render(chip, out);
    samples.insert(samples.end(), out.begin(), out.end());
  }
};

// The phone's engine fed as the relay feeds it: the writes from `from` on, each frame also
// carrying again the last few writes of the one before.
void feed(ChipEngine& engine, std::span<const Write> writes, std::uint64_t from) {
  std::size_t before = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (writes[i].sample < from) continue;
    if (i % 5 == 0) {
      for (std::size_t j = before; j < i; ++j)
        engine.writeStamped(writes[j].sample, writes[j].reg, writes[j].value);
      before = i;
    }
    engine.writeStamped(writes[i].sample, writes[i].reg, writes[i].value);
  }
}

TEST(ChipEngineStart, RendersTheHostsSamplesFromItsSavedStateAtAnyRateCorrection) {
  const std::vector<Write> writes = song();
  constexpr std::uint64_t startAt = 11'500;  // mid-note, writes before and after
  constexpr std::size_t window = 20'000;
  for (const double correction : {0.0, 0.005, -0.005}) {
    Host host;
    for (const Write& w : writes) host.queue.pushAt(w.sample, w.reg, w.value);
    host.renderTo(startAt);
    const std::vector<std::uint8_t> state = host.chip.saveState();
    host.renderTo(startAt + window + 1000);

    ChipEngine engine(48'000);
    engine.write(5, 0xB0, 0x3F);  // an earlier song's write, gone at the start
    (void)engine.render(4800);
    ASSERT_TRUE(engine.start(state, startAt));
    // A frame made before the start can reach the phone after it: its writes are in the state.
    for (const Write& w : writes)
      if (w.sample < startAt && w.sample + 3000 >= startAt) engine.writeStamped(w.sample, w.reg, w.value);
    feed(engine, writes, startAt);
    engine.setRateCorrection(correction);
    engine.record(window);
    while (engine.recording()) (void)engine.render(128);

    ASSERT_EQ(engine.recordedFrom(), startAt);
    const std::span<const std::int16_t> expected(host.samples.data() + startAt, window);
    ASSERT_TRUE(std::ranges::any_of(expected, [](std::int16_t s) { return s != 0; }));
    EXPECT_TRUE(std::ranges::equal(engine.recorded(), expected)) << "correction " << correction;
    EXPECT_EQ(engine.lateWrites(), 0u);
  }
}

TEST(ChipEngineStart, RateCorrectionMovesTheChipsPositionWithinItsBound) {
  const auto chipSamplesFor = [](double correction) {
    ChipEngine engine(48'000);
    engine.setRateCorrection(correction);
    (void)engine.render(480'000);
    return static_cast<double>(engine.position());
  };
  const double nominal = chipSamplesFor(0.0);
  EXPECT_NEAR(chipSamplesFor(0.005) / nominal, 1.005, 0.0002);
  EXPECT_NEAR(chipSamplesFor(-0.005) / nominal, 0.995, 0.0002);
  EXPECT_NEAR(chipSamplesFor(0.5) / nominal, 1.01, 0.0002);  // bounded
}

TEST(ChipEngineStart, ARefusedStateLeavesTheEngineAsItWas) {
  ChipEngine engine(48'000);
  (void)engine.render(1000);
  const std::uint64_t position = engine.position();
  std::vector<std::uint8_t> state = opl2::Chip().saveState();
  state[0] ^= 0xFF;  // an unknown version
  EXPECT_FALSE(engine.start(state, 123'456));
  EXPECT_FALSE(engine.start(std::span<const std::uint8_t>(state.data(), 10), 123'456));
  EXPECT_EQ(engine.position(), position);
}

}  // namespace
}  // namespace bravik::web
