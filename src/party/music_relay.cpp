#include "party/music_relay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "host/sound_device.h"
#include "party/party.h"

namespace bravik::party {

namespace {

// Writes kept for a phone that starts: far more than can wait on a card's queue at once.
constexpr std::size_t recentWrites = 4096;
// How often frames go out: the phones' buffers are hundreds of ms, so a few tens is plenty.
constexpr auto sendEvery = std::chrono::milliseconds(20);
// The own card's thread catches up at most this much at once after a stall.
constexpr std::size_t mostAtOnce = card::SoundClock::sampleRate / 2;
// Frames after a start frame that carry again the writes since it (200 ms of them).
constexpr int resendAfterStart = 10;

}  // namespace

// The game's handler, run through here so that a write knows it comes from inside a tick
// (the card's clock is then the tick's sample, and the interrupt lock is already held).
class MusicRelay::Ticks final : public platform::TickHandler {
 public:
  platform::TickHandler* handler = nullptr;
  std::atomic<std::thread::id> running{};
  void tick() override {
    running = std::this_thread::get_id();
    if (handler != nullptr) handler->tick();
    running = std::thread::id{};
  }
  bool inside() const { return running.load() == std::this_thread::get_id(); }
};

MusicRelay::MusicRelay(MusicSink& sink, platform::Timer& timer, platform::Opl2& opl2, bool paced)
    : sink_(sink), timer_(timer), opl2_(opl2), ticks_(std::make_unique<Ticks>()), paced_(paced) {
  auto* device = dynamic_cast<host::SoundDevice*>(&opl2);
  if (device != nullptr && dynamic_cast<host::SoundDevice*>(&timer) == device && device->audible())
    device_ = device;
  if (const char* dump = std::getenv("BRAVIK_PARTY_MUSIC_DUMP"); dump != nullptr && device_ == nullptr)
    dumpPath_ = dump;
  if (paced_) thread_ = std::thread([this] { run(); });
}

MusicRelay::~MusicRelay() {
  {
    std::scoped_lock lock(cardMutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  setHandler(nullptr);
}

void MusicRelay::setDivisor(std::uint16_t divisor) {
  if (device_ != nullptr) return timer_.setDivisor(divisor);
  std::scoped_lock lock(cardMutex_);
  card_.setDivisor(divisor);
}

platform::TickHandler* MusicRelay::setHandler(platform::TickHandler* handler) {
  platform::TickHandler* installed = handler != nullptr ? ticks_.get() : nullptr;
  if (device_ == nullptr) {
    std::scoped_lock lock(cardMutex_);
    card_.setHandler(installed);
    return std::exchange(ticks_->handler, handler);
  }
  const bool inside = ticks_->inside();
  if (!inside) timer_.lock();
  timer_.setHandler(installed);
  platform::TickHandler* was = std::exchange(ticks_->handler, handler);
  if (!inside) timer_.unlock();
  return was;
}

void MusicRelay::lock() {
  if (device_ != nullptr) return timer_.lock();
  cardMutex_.lock();
}

void MusicRelay::unlock() {
  if (device_ != nullptr) return timer_.unlock();
  cardMutex_.unlock();
}

void MusicRelay::write(std::uint8_t reg, std::uint8_t value) {
  if (device_ == nullptr) {
    std::scoped_lock lock(cardMutex_);
    const std::uint64_t position = card_.clock().samplePosition();
    card_.write(reg, value);
    stamp(position, reg, value);
    return;
  }
  // The device's lock keeps its clock still from the look to the write (inside a tick the
  // audio thread holds it already).
  const bool inside = ticks_->inside();
  if (!inside) timer_.lock();
  std::uint64_t position = 0;
  device_->inspect([&](const card::SoundClock& clock) { position = clock.samplePosition(); });
  opl2_.write(reg, value);
  stamp(position, reg, value);
  if (!inside) timer_.unlock();
}

std::uint8_t MusicRelay::status() {
  if (device_ != nullptr) return opl2_.status();
  std::scoped_lock lock(cardMutex_);
  return card_.status();
}

// The card's queue gives a write the sample it was made on, or the one after the last write
// if that is later: the same rule here gives the sample the host's chip takes it on.
void MusicRelay::stamp(std::uint64_t position, std::uint8_t reg, std::uint8_t value) {
  std::scoped_lock lock(mutex_);
  const std::uint64_t sample = anyWrite_ ? std::max(position, lastSample_ + 1) : position;
  lastSample_ = sample;
  anyWrite_ = true;
  const StampedWrite w{sample, reg, value};
  waiting_.push_back(w);
  recent_.push_back(w);
  if (recent_.size() > recentWrites) recent_.pop_front();
}

std::vector<std::uint8_t> MusicRelay::startFrame() {
  std::vector<std::uint8_t> state;
  std::uint64_t position = 0;
  std::vector<StampedWrite> after;
  const auto look = [&](const card::SoundClock& clock) {
    std::scoped_lock lock(mutex_);
    state = clock.chip().saveState();
    position = clock.chip().samplePosition();
    for (const StampedWrite& w : recent_)
      if (w.sample >= position) after.push_back(w);
    resendFrom_ = resendFlushes_ > 0 ? std::min(resendFrom_, position) : position;
    resendFlushes_ = resendAfterStart;
  };
  if (device_ != nullptr) {
    device_->inspect(look);
  } else {
    std::scoped_lock lock(cardMutex_);
    look(card_.clock());
  }
  if (after.size() > musicWritesPerFrame) after.erase(after.begin(), after.end() - musicWritesPerFrame);
  return chipFrame(state, position, after);
}

void MusicRelay::flush() {
  std::vector<StampedWrite> writes;
  {
    std::scoped_lock lock(mutex_);
    writes.swap(waiting_);
    // A phone that just started may begin to take frames a little after its start frame was
    // made: the next few frames carry again every write since then (phones drop repeats).
    if (resendFlushes_ > 0) {
      --resendFlushes_;
      writes.clear();
      for (const StampedWrite& w : recent_)
        if (w.sample >= resendFrom_) writes.push_back(w);
    }
  }
  if (!sink_.wanted()) return;
  std::uint64_t position = 0;
  if (device_ != nullptr) {
    device_->inspect([&](const card::SoundClock& clock) { position = clock.samplePosition(); });
  } else {
    std::scoped_lock lock(cardMutex_);
    position = card_.clock().samplePosition();
  }
  const std::span<const StampedWrite> all(writes);
  std::size_t at = 0;
  do {
    const std::size_t count = std::min(musicWritesPerFrame, all.size() - at);
    sink_.send(writesFrame(position, all.subspan(at, count)));
    at += count;
  } while (at < all.size());
}

void MusicRelay::renderOwn(std::size_t samples, std::vector<std::int16_t>* out) {
  std::vector<std::int16_t> rendered(samples);
  std::uint64_t first = 0;
  {
    std::scoped_lock lock(cardMutex_);
    first = card_.clock().samplePosition();
    card_.render(rendered);
  }
  if (!dumpPath_.empty()) {
    std::ofstream dump(dumpPath_, std::ios::binary | std::ios::app);
    if (!dumpStarted_) dump << "start " << first << "\n";
    dumpStarted_ = true;
    dump.write(reinterpret_cast<const char*>(rendered.data()),
               static_cast<std::streamsize>(rendered.size() * sizeof(std::int16_t)));
  }
  if (out != nullptr) out->insert(out->end(), rendered.begin(), rendered.end());
}

void MusicRelay::advance(std::size_t samples, std::vector<std::int16_t>* out) {
  if (device_ == nullptr) renderOwn(samples, out);
  flush();
}

void MusicRelay::run() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::uint64_t rendered = 0;
  std::unique_lock lock(cardMutex_);
  while (!stop_) {
    wake_.wait_for(lock, sendEvery, [this] { return stop_; });
    if (stop_) break;
    lock.unlock();
    if (device_ == nullptr) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
      const std::uint64_t due = static_cast<std::uint64_t>(elapsed) * card::SoundClock::sampleRate / 1000000;
      const auto samples = static_cast<std::size_t>(std::min<std::uint64_t>(due - rendered, mostAtOnce));
      renderOwn(samples, nullptr);
      rendered += samples;
    }
    flush();
    lock.lock();
  }
}

bool PartyMusic::wanted() { return party_.musicWanted(); }
void PartyMusic::send(std::vector<std::uint8_t> frame) { party_.sendMusic(std::move(frame)); }

}  // namespace bravik::party
