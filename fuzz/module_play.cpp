// A module file as the game loads it, then a few hundred ticks of play. The module sits in a
// block of exactly its size, so any read past its end is an ASan report; every register write
// must name a register of the chip.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "music/module_format.h"
#include "music/module_slot.h"
#include "music/player.h"
#include "music/work_area.h"
#include "platform/exit.h"
#include "scripted/devices.h"
#include "scripted/memory_files.h"

using namespace bravik;

namespace {

constexpr int ticksToPlay = 400;

void play(std::span<const std::uint8_t> module) {
  scripted::EventLog log;
  scripted::ScriptedTimer timer(log);
  fuzz::CheckingOpl2 chip;
  music::Player player(timer, chip);
  auto work = std::make_unique<music::WorkArea>();
  player.startPlayer(module, *work);
  chip.checking = true;
  for (int i = 0; i < ticksToPlay; ++i) {
    timer.fireTicks(1);
    fuzz::require(work->row < music::layout::rowsPerTrack, "the row stays inside the pattern");
  }
  chip.checking = false;
  player.stopPlayer();
  fuzz::require(timer.handler() == nullptr, "stopping gives the timer back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scripted::MemoryFiles files;
  files.files["song.amd"].assign(data, data + size);
  music::ModuleSlot slot;
  slot.fileName = "song.amd";
  try {
    music::loadModule(slot, files);
  } catch (const platform::ProgramExit&) {
    fuzz::require(false, "a module in memory never gives a run-time error");
  }
  if (slot.loaded == 1) {
    fuzz::require(slot.moduleData.size() == size, "the slot holds the whole file");
    fuzz::require(!music::moduleProblem(slot.moduleData), "a loaded module passes the check");
  }
  // The player promises to stay inside any bytes, checked or not: play them from an exact copy.
  const std::vector<std::uint8_t> exact(data, data + size);
  play(exact);
  return 0;
}
