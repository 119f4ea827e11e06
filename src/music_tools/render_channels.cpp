/*
 * Plays a module once while noting its register writes and tick times, then replays the notes into
 * a fresh chip with the other channels' key-on bits cleared. Both passes go through a write queue
 * and render in chunks, and the sample number stored with a write ties the two together.
 */
#include "music_tools/render_channels.h"

#include <algorithm>

#include "card/write_queue.h"
#include "music_tools/render.h"

namespace bravik::music {
namespace {

constexpr std::size_t chunkSamples = 4096;

// Keeps each write with the sample the card's queue applies it before: one write a sample,
// none before the sample at which it was made.
// startPlayer writes before the renderer's clock can be named: at sample 0 and on.
class WriteRecorder final : public card::WriteObserver {
 public:
  explicit WriteRecorder(std::vector<RecordedWrite>& writes) : writes_(writes) {}
  void registerWritten(std::uint8_t reg, std::uint8_t value) override {
    const std::uint64_t now = clock != nullptr ? clock->samplePosition() : 0;
    // Follows the spacing of the queue: with the last write at sample 12, one made at sample 10 is
    // recorded at 13.
    const std::uint64_t sample = writes_.empty() ? now : std::max(now, writes_.back().sample + 1);
    writes_.push_back({sample, clock != nullptr ? clock->ticks() : 0, reg, value});
  }
  const card::SoundClock* clock = nullptr;

 private:
  std::vector<RecordedWrite>& writes_;
};

// Notes the sample of every tick, then runs the tick as before.
class TickRecorder final : public card::TickHandler {
 public:
  TickRecorder(const card::SoundClock& clock, std::vector<std::uint64_t>& samples)
      : clock_(clock), samples_(samples) {}
  void tick() override {
    // Noted before the player runs, so the sample is that of the tick's start.
    samples_.push_back(clock_.samplePosition());
    next->tick();
  }
  card::TickHandler* next = nullptr;

 private:
  const card::SoundClock& clock_;
  std::vector<std::uint64_t>& samples_;
};

bool keysAnotherChannel(std::uint8_t reg, int channel) {
  return reg >= 0xB0 && reg <= 0xB8 && reg - 0xB0 != channel;
}

}  // namespace

ModuleRecording recordModule(std::span<const std::uint8_t> module, std::uint64_t samples) {
  ModuleRecording recording;
  // Must exist before the renderer, whose constructor already runs startPlayer and so produces
  // writes.
  WriteRecorder writes(recording.writes);
  ModuleRenderer renderer(module, &writes);
  card::SoundClock* clock = &renderer.clock();
  writes.clock = clock;
  TickRecorder ticks(*clock, recording.tickSamples);
  ticks.next = clock->setHandler(&ticks);
  recording.mix.resize(static_cast<std::size_t>(samples));
  for (std::size_t done = 0; done < recording.mix.size(); done += chunkSamples) {
    const std::size_t n = std::min(chunkSamples, recording.mix.size() - done);
    renderer.render(std::span<std::int16_t>(recording.mix.data() + done, n));
  }
  // Both hooks come off before the locals are destroyed: ticks goes before the renderer does, and
  // writes made during teardown must not join the recording.
  clock->setHandler(ticks.next);
  clock->setObserver(nullptr);
  return recording;
}

std::vector<std::int16_t> soloChannel(const ModuleRecording& recording, int channel) {
  opl2::Chip chip;
  card::WriteQueue queue;
  std::vector<std::int16_t> out(recording.mix.size());
  std::size_t next = 0;
  for (std::size_t done = 0; done < out.size(); done += chunkSamples) {
    const std::size_t n = std::min(chunkSamples, out.size() - done);
    // Queues what falls inside this chunk before rendering it; later writes wait for their own
    // chunk.
    for (; next < recording.writes.size() && recording.writes[next].sample < done + n; ++next) {
      const RecordedWrite& w = recording.writes[next];
      const bool muted = channel >= 0 && channel < 9 && keysAnotherChannel(w.reg, channel);
      // Drops key-on (bit 5) but keeps the pitch bits: 31h becomes 11h.
      queue.pushAt(w.sample, w.reg, muted ? static_cast<std::uint8_t>(w.value & ~0x20) : w.value);
    }
    queue.render(chip, std::span<std::int16_t>(out.data() + done, n));
  }
  return out;
}

}  // namespace bravik::music
