#pragma once
// Renders a timed register stream with the chip (its writes spaced as the card spaces them)
// and with the plain per-sample model (PlainChip), and reports every way they differ:
// samples, envelopes at the end, the status register.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "opl2/chip.h"

namespace bravik::opl2 {

struct TimedWrite {
  std::uint64_t sample;  // the boundary before this sample, or the first free one after it
  std::uint8_t reg;
  std::uint8_t value;
};

// A small deterministic generator, so that every run plays the same traffic.
struct Lcg {
  std::uint32_t state;
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

// A stream under construction, in time order.
class Stream {
 public:
  void at(std::uint64_t sample, int reg, int value) {
    writes.push_back({sample, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
  }
  std::vector<TimedWrite> writes;
};

// Renders out.size() samples as the card's write queue has the chip render them: each write
// at its sample boundary or, if that one is taken or past, the first free one after it (one
// write a sample at most); after each write the one sample by the one-sample rules, and the
// stretch up to the next write at once. Allocates nothing.
void renderAsTheCard(Chip& chip, const std::vector<TimedWrite>& writes, std::span<std::int16_t> out);

// Fails the current test (naming `label`) at the first few samples where the two differ.
// `before`: writes made before the first sample, all at once (not through the queue).
void expectSameAsReference(const std::vector<TimedWrite>& writes, std::uint64_t samples, const std::string& label,
                           const std::vector<TimedWrite>& before = {});

// The same with each write made straight to both chips before its sample, as many at one
// boundary as the stream has there (no queue), so that a span of several samples can start
// right after a write.
void expectSameWithDirectWrites(const std::vector<TimedWrite>& writes, std::uint64_t samples,
                                const std::string& label);

}  // namespace bravik::opl2
