#pragma once
// The one song held in memory: its file name, the whole file, and the player's work area.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace bravik::music {

struct WorkArea;  // the player's state for one song (work_area.h)
class Player;

struct ModuleSlot {
  std::string fileName;     // at most 255 characters, passed to the files unchanged
  std::uint16_t size = 0;   // the file's length taken to 16 bits
  std::uint8_t loaded = 0;  // 1: moduleData and workArea are ready for startPlayer
  std::vector<std::uint8_t> moduleData;
  std::unique_ptr<WorkArea> workArea;

  ModuleSlot();
  ~ModuleSlot();
  ModuleSlot(ModuleSlot&&) noexcept;
  ModuleSlot& operator=(ModuleSlot&&) noexcept;
};

// Reads the file named by fileName into the slot. An open that fails, or a file that is no
// playable module (see moduleProblem), leaves loaded at 0 and the game silent. A failure after
// the open stops the program with a run-time error.
void loadModule(ModuleSlot& slot, platform::Files& files);
// Frees both blocks of a loaded slot and empties it; an empty slot is left as it is.
// The player must have been stopped first.
void releaseModule(ModuleSlot& slot);
// On an early exit: when musicOn is 1, stopPlayer and then releaseModule.
void endMusic(std::uint8_t musicOn, Player& player, ModuleSlot& slot);

}  // namespace bravik::music
