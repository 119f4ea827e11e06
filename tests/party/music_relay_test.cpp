// The far phones' music: frames read back as written and refused when malformed, and a phone
// that starts mid-song from the relay's frames (the chip as it stands, then stamped writes)
// renders exactly the host's chip samples from there on.
#include "party/music_relay.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "card/write_queue.h"
#include "opl2/chip.h"
#include "party/music_frames.h"
#include "platform/opl2.h"
#include "platform/timer.h"

namespace bravik::party {
namespace {

TEST(MusicFrames, ReadBackAsWritten) {
  const std::vector<StampedWrite> writes = {{70000, 0xB0, 0x31}, {70001, 0xA0, 0x98}, {4'000'070'000, 0x40, 0x3F}};
  const std::vector<std::uint8_t> state = {1, 2, 3, 4, 5};
  const auto plain = readMusicFrame(writesFrame(123456789012, writes));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->kind, musicWritesFrame);
  EXPECT_EQ(plain->hostPosition, 123456789012u);
  EXPECT_EQ(plain->writes, writes);
  const auto start = readMusicFrame(chipFrame(state, 99, writes));
  ASSERT_TRUE(start);
  EXPECT_EQ(start->kind, musicChipFrame);
  EXPECT_EQ(start->chipState, state);
  EXPECT_EQ(start->hostPosition, 99u);
  EXPECT_EQ(start->writes, writes);
  EXPECT_TRUE(readMusicFrame(writesFrame(5, {})));
}

TEST(MusicFrames, MalformedAreRefused) {
  const std::vector<StampedWrite> writes = {{10, 1, 2}, {11, 3, 4}};
  const std::vector<std::uint8_t> good = chipFrame(std::vector<std::uint8_t>(8, 7), 20, writes);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},      {"unknown kind", good},       {"cut", good},
      {"one more", good}, {"state past the end", good}, {"count too large", writesFrame(1, {})}};
  cases[1].bytes[0] = 18;
  cases[2].bytes.pop_back();
  cases[3].bytes.push_back(0);
  cases[4].bytes[1] = 0xFF;
  cases[5].bytes[17] = 0xFF;  // the count's low byte: 1025 and more
  cases[5].bytes[18] = 0x04;
  for (const Case& c : cases) EXPECT_FALSE(readMusicFrame(c.bytes)) << c.what;
}

struct Frames final : MusicSink {
  bool on = false;
  std::vector<std::vector<std::uint8_t>> sent;
  bool wanted() override { return on; }
  void send(std::vector<std::uint8_t> frame) override { sent.push_back(std::move(frame)); }
};

// No sound device: the relay plays on its own card.
struct NoDevice final : platform::Timer, platform::Opl2 {
  void setDivisor(std::uint16_t) override {}
  platform::TickHandler* setHandler(platform::TickHandler*) override { return nullptr; }
  void lock() override {}
  void unlock() override {}
  void write(std::uint8_t, std::uint8_t) override {}
  std::uint8_t status() override { return 0xFF; }
};

// A song's worth of writes from the timer interrupt: notes on every channel with vibrato and
// tremolo, bursts of several writes in one tick (the card spaces them a sample apart), and
// key-offs followed at once by key-ons.
struct Song final : platform::TickHandler {
  platform::Opl2& card;
  unsigned tick_ = 0;
  explicit Song(platform::Opl2& c) : card(c) {}
  void tick() override {
    const unsigned t = tick_++;
    if (t == 0) {
      card.write(0x01, 0x20);
      card.write(0xBD, 0xC0);
      for (int op = 0; op < 22; ++op) {
        card.write(static_cast<std::uint8_t>(0x20 + op), 0xE1);
        card.write(static_cast<std::uint8_t>(0x40 + op), static_cast<std::uint8_t>(op * 3));
        card.write(static_cast<std::uint8_t>(0x60 + op), 0xF4);
        card.write(static_cast<std::uint8_t>(0x80 + op), 0x56);
        card.write(static_cast<std::uint8_t>(0xE0 + op), static_cast<std::uint8_t>(op & 3));
      }
    }
    const int ch = static_cast<int>(t % 9);
    if (t % 3 == 0) {
      card.write(static_cast<std::uint8_t>(0xB0 + ch), 0x11);  // key off
      card.write(static_cast<std::uint8_t>(0xA0 + ch), static_cast<std::uint8_t>(0x40 + t * 7));
      card.write(static_cast<std::uint8_t>(0xB0 + ch), static_cast<std::uint8_t>(0x31 + (t / 9) % 3 * 4));
      card.write(static_cast<std::uint8_t>(0xC0 + ch), static_cast<std::uint8_t>(t % 14));
    }
  }
};

// The phone's side: its chip, taking frames as the page does.
struct Phone {
  opl2::Chip chip;
  card::WriteQueue queue;
  bool started = false;
  std::uint64_t last = 0;
  void take(const std::vector<std::uint8_t>& bytes) {
    const std::optional<MusicFrame> frame = readMusicFrame(bytes);
    ASSERT_TRUE(frame);
    if (frame->kind == musicChipFrame) {
      ASSERT_TRUE(chip.restoreState(frame->chipState));
      queue.startAt(chip.samplePosition());
      started = true;
      last = 0;
    }
    if (!started) return;
    for (const StampedWrite& w : frame->writes) {
      if (last != 0 && w.sample <= last) continue;
      ASSERT_GE(w.sample, queue.position());  // never late: the phone plays behind
      queue.pushAt(w.sample, w.reg, w.value);
      last = w.sample;
    }
  }
};

TEST(MusicRelay, APhoneStartedMidSongPlaysTheHostsSamples) {
  Frames frames;
  NoDevice none;
  MusicRelay relay(frames, none, none, false);
  ASSERT_TRUE(relay.ownCard());
  Song song(relay);
  relay.setDivisor(1193182 / 70);
  relay.setHandler(&song);
  std::vector<std::int16_t> host;
  for (int i = 0; i < 40; ++i) relay.advance(997, &host);  // before anyone listens

  frames.on = true;
  Phone phone;
  phone.take(relay.startFrame());
  const std::size_t from = host.size();
  std::vector<std::int16_t> heard;
  for (int i = 0; i < 300; ++i) {
    relay.advance(1000 + static_cast<std::size_t>(i % 7) * 131, &host);
    for (const auto& frame : frames.sent) phone.take(frame);
    frames.sent.clear();
    if (HasFatalFailure()) return;
    // The phone renders the same stretch once its writes are in (a delay behind the host).
    std::vector<std::int16_t> out(host.size() - from - heard.size());
    phone.queue.render(phone.chip, out);
    heard.insert(heard.end(), out.begin(), out.end());
  }
  ASSERT_EQ(heard.size(), host.size() - from);
  std::size_t loud = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    ASSERT_EQ(heard[i], host[from + i]) << "sample " << from + i;
    if (heard[i] != 0) ++loud;
  }
  EXPECT_GT(loud, heard.size() / 2);  // the song was heard, not only silence compared
  relay.setHandler(nullptr);
}

}  // namespace
}  // namespace bravik::party
