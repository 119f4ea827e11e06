#pragma once
// Pieces the fuzz targets share: a register-checking synthesiser and the invariant check that
// stops a run at the first broken one. Files come from the scripted machine's MemoryFiles, so
// that no input costs disk traffic.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/opl2.h"
#include "platform/video.h"

namespace bravik::fuzz {

// A broken invariant is a finding like a crash: report it and abort so libFuzzer keeps the input.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Registers of the YM3812 (its register map): test, timers, CSW/note-select, then the
// operator and channel banks. Anything else is a write outside the chip.
inline bool opl2Register(std::uint8_t reg) {
  if (reg == 0x01 || reg == 0x02 || reg == 0x03 || reg == 0x04 || reg == 0x08 || reg == 0xBD) return true;
  const int low = reg & 0x1F;
  switch (reg & 0xE0) {
    case 0x20:
    case 0x40:
    case 0x60:
    case 0x80:
    case 0xE0: return low <= 0x15 && (low & 7) <= 5;  // 18 operator slots, 6 per group of 8
    case 0xA0: return (low & 0x0F) <= 8;              // A0-A8 and B0-B8
    case 0xC0: return low <= 8;                       // C0-C8
    default: return false;
  }
}

// The reset writes every register number 01h..FFh on purpose; the check is switched on after it.
class CheckingOpl2 : public platform::Opl2 {
 public:
  void write(std::uint8_t reg, std::uint8_t) override {
    if (checking) require(opl2Register(reg), "a register write outside the OPL2's register map");
    ++writes;
  }
  bool checking = false;
  std::uint8_t status() override { return 0x00; }
  std::uint64_t writes = 0;
};

// The text screen stays a text screen with the BIOS cursor inside it.
inline void requireScreen(const platform::VideoState& video) {
  require(video.mode == platform::modeText, "the video mode stays text");
  require(video.cursorColumn < platform::textColumns, "cursor column inside 80");
  require(video.cursorRow < platform::textRows, "cursor row inside 25");
}

}  // namespace bravik::fuzz
