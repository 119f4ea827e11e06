#include "opl2/reference_compare.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "opl2/chip.h"
#include "opl2/reference_model.h"
#include "opl2/write_queue.h"

namespace bravik::opl2 {

void expectSameAsReference(const std::vector<TimedWrite>& writes, std::uint64_t samples, const std::string& label,
                           const std::vector<TimedWrite>& before) {
  Chip chip;
  reference::ReferenceChip plain;
  for (const TimedWrite& w : before) {
    chip.writeRegister(w.reg, w.value);
    plain.writeRegister(w.reg, w.value);
  }
  WriteQueue queue;
  for (const TimedWrite& w : writes) queue.pushAt(w.sample, w.reg, w.value);
  std::vector<std::int16_t> fast(samples);
  queue.render(chip, fast);

  // The reference gets each write at the boundary the queue gave it: its time, or one sample
  // after the write before.
  std::vector<std::int16_t> slow(samples);
  std::uint64_t next = 0;
  std::size_t w = 0;
  for (std::uint64_t n = 0; n < samples; ++n) {
    if (w < writes.size() && std::max(writes[w].sample, next) <= n) {
      plain.writeRegister(writes[w].reg, writes[w].value);
      ++w;
      next = n + 1;
    }
    slow[n] = plain.generateOne();
  }
  std::size_t mismatches = 0;
  for (std::uint64_t n = 0; n < samples && mismatches < 5; ++n) {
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

}  // namespace bravik::opl2
