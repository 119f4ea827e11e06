#include "music_tools/render.h"

#include <array>

namespace bravik::music {

ModuleRenderer::ModuleRenderer(std::span<const std::uint8_t> module, card::WriteObserver* observer)
    : module_(module.begin(), module.end()) {
  card_.clock().setObserver(observer);
  player_.startPlayer(module_, *work_);
}

std::uint64_t chipSamplesUntil(std::uint64_t timerCounts) {
  // A tick runs before the first sample that starts at or after its time.
  const std::uint64_t units = timerCounts * card::SoundClock::sampleRate;
  return (units + card::SoundClock::unitsPerSample - 1) / card::SoundClock::unitsPerSample;
}

namespace {
void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void tag(std::vector<std::uint8_t>& out, const char (&name)[5]) { out.insert(out.end(), name, name + 4); }
}  // namespace

std::vector<std::uint8_t> wavHeader(std::uint32_t rate, std::uint32_t samples) {
  // RIFF WAVE with one "fmt " chunk (PCM, 1 channel, 16 bits) and one "data" chunk.
  const std::uint32_t dataBytes = samples * 2;
  std::vector<std::uint8_t> h;
  h.reserve(44);
  tag(h, "RIFF");
  put(h, 36 + dataBytes, 4);
  tag(h, "WAVE");
  tag(h, "fmt ");
  put(h, 16, 4);
  put(h, 1, 2);  // PCM
  put(h, 1, 2);  // mono
  put(h, rate, 4);
  put(h, rate * 2, 4);  // bytes per second
  put(h, 2, 2);         // bytes per frame
  put(h, 16, 2);        // bits per sample
  tag(h, "data");
  put(h, dataBytes, 4);
  return h;
}

void appendWavSamples(std::vector<std::uint8_t>& out, std::span<const std::int16_t> samples) {
  for (const std::int16_t s : samples) put(out, static_cast<std::uint16_t>(s), 2);
}

}  // namespace bravik::music
