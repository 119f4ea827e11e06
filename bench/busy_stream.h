#pragma once
// The register streams of the chip benchmarks (the native one and the WebAssembly one under
// Node): a new note every 120 ms on the busy channels, with instruments that use feedback,
// both connections, all four waveforms, tremolo and vibrato, much as a busy song does.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace bravik::bench {

struct TimedWrite {
  std::uint64_t sample;
  std::uint8_t reg;
  std::uint8_t value;
};

// A small deterministic generator so every run plays the same stream.
struct Lcg {
  std::uint32_t state = 12345;
  std::uint8_t next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state >> 24);
  }
};

// Channels below `busy` start a note every 120 ms, held until the next; the others play one
// note at the start and release it after 30 ms at a fast release rate, so that they rest with
// their phases running, as a song's idle channels do.
inline std::vector<TimedWrite> busyStream(std::uint64_t samples, int busy) {
  static constexpr std::array<std::uint8_t, 9> op = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  static constexpr std::array<int, 12> fnums = {343, 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647};
  std::vector<TimedWrite> w;
  Lcg rng;
  const auto at = [&w](std::uint64_t s, int reg, int value) {
    w.push_back({s, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
  };
  at(0, 0x01, 0x20);
  at(0, 0xBD, 0xC0);
  const std::uint64_t noteSpacing = 5966;  // 120 ms
  for (std::uint64_t t = 0; t < samples; t += noteSpacing) {
    for (int c = 0; c < 9; ++c) {
      const bool rests = c >= busy;
      if (rests && t > 0) continue;
      const std::uint64_t s = t + static_cast<std::uint64_t>(c) * 40;
      const int o = op[static_cast<std::size_t>(c)];
      at(s, 0x20 + o, (rng.next() & 0xE0) | 0x01 | (rng.next() & 0x03));
      at(s, 0x23 + o, (rng.next() & 0xE0) | 0x01);
      at(s, 0x40 + o, 0x10 + (rng.next() & 0x1F));
      at(s, 0x43 + o, rng.next() & 0x0F);
      at(s, 0x60 + o, 0xA0 | (rng.next() & 0x5F));
      at(s, 0x63 + o, 0xC0 | (rng.next() & 0x3F));
      at(s, 0x80 + o, rng.next() | (rests ? 0x08 : 0));
      at(s, 0x83 + o, (rng.next() & 0x7F) | (rests ? 0x08 : 0x03));
      at(s, 0xE0 + o, rng.next() & 3);
      at(s, 0xE3 + o, rng.next() & 3);
      at(s, 0xC0 + c, rng.next() & 0x0F);
      const int f = fnums[rng.next() % 12];
      const int block = 2 + rng.next() % 5;
      at(s, 0xA0 + c, f & 0xFF);
      at(s, 0xB0 + c, f >> 8);
      at(s, 0xB0 + c, (f >> 8) | (block << 2) | 0x20);
      if (rests) at(s + 1500, 0xB0 + c, (f >> 8) | (block << 2));
    }
  }
  std::stable_sort(w.begin(), w.end(),
                   [](const TimedWrite& a, const TimedWrite& b) { return a.sample < b.sample; });
  return w;
}

}  // namespace bravik::bench
