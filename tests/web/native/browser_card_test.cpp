// The browser's card keeps the desktop's timing to the sample: the player's ticks run on the
// same samples, and its stamped writes, applied by the audio thread's chip engine, give the
// very samples the desktop's sound clock renders.
#include "web/browser_card.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "card/resampler.h"
#include "card/write_queue.h"
#include "music/player.h"
#include "music/work_area.h"
#include "music_tools/render.h"
#include "opl2/chip.h"
#include "support/data_files.h"
#include "web/chip_engine.h"

namespace bravik::web {
namespace {

// The game's side as the page runs it: the player on the browser's card, advanced in the
// uneven steps of the audio thread's reports, always a look-ahead in front.
class BrowserSide {
 public:
  explicit BrowserSide(const std::vector<std::uint8_t>& module) : module_(module) {
    player_.startPlayer(module_, *work_);
  }
  // The writes for the audio thread once it has rendered up to `position`.
  std::vector<TimedWrite> reportedAt(std::uint64_t position) {
    card_.advanceTo(position + soundLookAhead);
    return card_.takeWrites();
  }
  BrowserCard& card() { return card_; }

 private:
  std::vector<std::uint8_t> module_;
  BrowserCard card_{true};
  std::unique_ptr<music::WorkArea> work_ = std::make_unique<music::WorkArea>();
  music::Player player_{card_, card_};
};

std::vector<std::uint8_t> songOrSkip(const char* name) {
  auto song = test_support::shippedFile(name);
  if (!song) return {};
  return *song;
}

TEST(BrowserCard, StampedWritesGiveTheDesktopsSamples) {
  for (const char* name : {"dizzy2.amd", "nosober.amd", "tuvlo.amd"}) {
    const auto song = songOrSkip(name);
    if (song.empty()) GTEST_SKIP() << "BRAVIK_DATA has no " << name;
    constexpr std::size_t samples = 20 * opl2::Chip::sampleRate;
    music::ModuleRenderer desktop(song);
    std::vector<std::int16_t> expected(samples);
    desktop.render(expected);

    BrowserSide browser(song);
    opl2::Chip chip;
    card::WriteQueue queue;
    std::vector<std::int16_t> got(samples);
    std::size_t done = 0;
    for (int report = 0; done < samples; ++report) {
      for (const TimedWrite& w : browser.reportedAt(done)) queue.pushAt(w.sample, w.reg, w.value);
      const std::size_t step =
          std::min<std::size_t>(samples - done, 900 + static_cast<std::size_t>(report % 7) * 97);
      queue.render(chip, std::span(got).subspan(done, step));
      done += step;
    }
    EXPECT_GT(browser.card().clock().ticks(), 900u) << name;
    ASSERT_EQ(got, expected) << name;
  }
}

TEST(BrowserCard, TheEngineResamplesAsTheDesktopsDevice) {
  const auto song = songOrSkip("dizzy2.amd");
  if (song.empty()) GTEST_SKIP() << "BRAVIK_DATA has no dizzy2.amd";
  constexpr std::uint32_t rate = 48000;
  music::ModuleRenderer desktop(song);
  card::Resampler resampler(opl2::Chip::sampleRate, rate);
  const card::Resampler::Source source = [&](std::span<std::int16_t> in) { desktop.render(in); };

  BrowserSide browser(song);
  ChipEngine engine(rate);
  float loudest = 0;
  for (int quantum = 0; quantum < 3000; ++quantum) {
    if (quantum % 16 == 0)  // the audio thread's reports while music plays
      for (const TimedWrite& w : browser.reportedAt(engine.position())) engine.write(w.sample, w.reg, w.value);
    std::array<float, 128> expected{};
    resampler.process(expected, source);
    const auto got = engine.render(128);
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], std::clamp(expected[i], -32768.0f, 32767.0f) / 32768.0f) << "quantum " << quantum;
    loudest = std::max(loudest, engine.takePeak());
  }
  EXPECT_EQ(engine.framesRendered(), 3000u * 128u);
  EXPECT_EQ(engine.lateWrites(), 0u);
  engine.write(engine.position() - 1, 0xB0, 0);  // the page fell behind
  EXPECT_EQ(engine.lateWrites(), 1u);
  EXPECT_GT(loudest, 0.01f);
}

struct CountingHandler final : platform::TickHandler {
  int ticks = 0;
  void tick() override { ++ticks; }
};

TEST(BrowserCard, WithoutSoundTheCardIsAbsent) {
  BrowserCard card(false);
  CountingHandler handler;
  card.setHandler(&handler);
  card.setDivisor(music::playerDivisor);
  card.write(0x20, 0x01);
  card.advanceTo(10 * opl2::Chip::sampleRate);
  EXPECT_EQ(card.status(), 0xFF);
  EXPECT_TRUE(card.takeWrites().empty());
  EXPECT_EQ(handler.ticks, 0);
  EXPECT_FALSE(card.ticking());
}

TEST(BrowserCard, TicksWaitWhileLockedAndTimeNeverGoesBack) {
  BrowserCard card(true);
  CountingHandler handler;
  EXPECT_EQ(card.setHandler(&handler), nullptr);
  card.setDivisor(music::playerDivisor);  // about 50 Hz: 994.3 samples a tick
  card.lock();
  card.advanceTo(49716);
  EXPECT_EQ(handler.ticks, 0);
  card.unlock();
  card.advanceTo(49716);
  EXPECT_EQ(handler.ticks, 50);
  card.advanceTo(1000);
  EXPECT_EQ(card.horizon(), 49716u);
  card.write(0xB0, 0x20);
  EXPECT_EQ(card.takeWrites(), (std::vector<TimedWrite>{{49716, 0xB0, 0x20}}));
  EXPECT_EQ(card.setHandler(nullptr), &handler);
}

TEST(BrowserCard, TheTimerStatusAnswersOnTheGamesSide) {
  // The presence test: reset the timers, start timer 1 and read its flag after a while.
  BrowserCard card(true);
  card.write(0x04, 0x60);
  card.write(0x04, 0x80);
  EXPECT_EQ(card.status() & 0xE0, 0x00);
  card.write(0x02, 0xFF);
  card.write(0x04, 0x21);
  for (int i = 0; i < 100; ++i) (void)card.status();
  EXPECT_EQ(card.status() & 0xE0, 0xC0);
}

}  // namespace
}  // namespace bravik::web
