/*
 * Plays one register stream into a Chip and a PlainChip and fails the running test where they
 * disagree. Both comparison functions fill one buffer per model, then hand the buffers and the two
 * chips, in their final state, to a shared check. They differ in write timing: one spaces writes a
 * sample apart, the other applies all writes due at a boundary together. Streams must be in time
 * order.
 */
#include "opl2/reference_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "opl2/chip.h"
#include "opl2/plain_rules.h"

namespace bravik::opl2 {

namespace {

void compare(const Chip& chip, const PlainChip& plain, const std::vector<std::int16_t>& fast,
             const std::vector<std::int16_t>& slow, const std::string& label) {
  // Sample reports stop after five, so an early divergence doesn't flood the log; envelopes and
  // status are still compared.
  std::size_t mismatches = 0;
  for (std::size_t n = 0; n < fast.size() && mismatches < 5; ++n) {
    if (fast[n] != slow[n]) {
      ADD_FAILURE() << label << ": sample " << n << ": " << fast[n] << " vs " << slow[n];
      ++mismatches;
    }
  }
  for (int slot = 0; slot < 18; ++slot) {
    EXPECT_EQ(chip.envelope(slot), plain.envelope(slot)) << label << ": slot " << slot;
    EXPECT_EQ(chip.envelopeState(slot), plain.envelopeState(slot)) << label << ": slot " << slot;
  }
  EXPECT_EQ(chip.readStatus(), plain.readStatus()) << label;
}

}  // namespace

void renderAsTheCard(Chip& chip, const std::vector<TimedWrite>& writes, std::span<std::int16_t> out) {
  std::size_t done = 0;  // also the first boundary free for a write
  for (const TimedWrite& w : writes) {
    // Writes stamped 10, 10 and 11 land at 10, 11 and 12, because each one moves done past the
    // sample it used.
    const std::size_t at = static_cast<std::size_t>(std::max<std::uint64_t>(w.sample, done));
    // Later writes can't land any earlier, so the rest are dropped and the tail is rendered below.
    if (at >= out.size()) break;
    chip.generate(out.subspan(done, at - done));
    chip.writeRegister(w.reg, w.value);
    out[at] = chip.generateOne();
    done = at + 1;
  }
  chip.generate(out.subspan(done));
}

void expectSameAsReference(const std::vector<TimedWrite>& writes, std::uint64_t samples, const std::string& label,
                           const std::vector<TimedWrite>& before) {
  Chip chip;
  PlainChip plain;
  for (const TimedWrite& w : before) {
    chip.writeRegister(w.reg, w.value);
    plain.writeRegister(w.reg, w.value);
  }
  std::vector<std::int16_t> fast(samples);
  renderAsTheCard(chip, writes, fast);

  // The plain model gets each write at the same boundary: its time, or one sample after the
  // write before.
  std::vector<std::int16_t> slow(samples);
  std::uint64_t next = 0;
  std::size_t w = 0;
  for (std::uint64_t n = 0; n < samples; ++n) {
    // An if rather than a loop: a second write due now waits for the next sample, matching
    // renderAsTheCard.
    if (w < writes.size() && std::max(writes[w].sample, next) <= n) {
      plain.writeRegister(writes[w].reg, writes[w].value);
      ++w;
      next = n + 1;
    }
    slow[n] = plain.generateOne();
  }
  compare(chip, plain, fast, slow, label);
}

void expectSameWithDirectWrites(const std::vector<TimedWrite>& writes, std::uint64_t samples,
                                const std::string& label) {
  Chip chip;
  PlainChip plain;
  std::vector<std::int16_t> fast(samples), slow(samples);
  std::uint64_t done = 0;
  // The extra pass, with w equal to the size, renders what follows the last write.
  for (std::size_t w = 0; w <= writes.size(); ++w) {
    // Writes stamped past the end are clamped, so they still reach both chips before the final
    // state is compared.
    const std::uint64_t at = w < writes.size() ? std::min(writes[w].sample, samples) : samples;
    // Skipping when at equals done lets writes share a boundary.
    if (at > done) {
      chip.generate(std::span<std::int16_t>(fast).subspan(done, at - done));
      plain.generate(std::span<std::int16_t>(slow).subspan(done, at - done));
      done = at;
    }
    if (w < writes.size()) {
      chip.writeRegister(writes[w].reg, writes[w].value);
      plain.writeRegister(writes[w].reg, writes[w].value);
    }
  }
  compare(chip, plain, fast, slow, label);
}

}  // namespace bravik::opl2
