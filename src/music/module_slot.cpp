#include "music/module_slot.h"

#include "music/module_format.h"
#include "music/player.h"
#include "music/work_area.h"
#include "platform/exit.h"

namespace bravik::music {

ModuleSlot::ModuleSlot() = default;
ModuleSlot::~ModuleSlot() = default;
ModuleSlot::ModuleSlot(ModuleSlot&&) noexcept = default;
ModuleSlot& ModuleSlot::operator=(ModuleSlot&&) noexcept = default;

void loadModule(ModuleSlot& slot, platform::Files& files) {
  // One byte more than a module can hold tells a file that is too large.
  platform::FileRead file = files.read(slot.fileName, platform::OpenMode::read, layout::maxModuleSize + 1);
  if (!file.opened) {
    slot.loaded = 0;
    return;
  }
  if (file.error != 0) platform::runtimeError(file.error, "reading", slot.fileName);
  if (file.length > layout::maxModuleSize || moduleProblem(file.bytes)) {
    // Not a module this player can play: silent, as with a missing file.
    slot.loaded = 0;
    return;
  }
  // The whole file, however large, within the 16-bit sizes of the format.
  slot.size = static_cast<std::uint16_t>(file.length);
  slot.moduleData = std::move(file.bytes);
  slot.workArea = std::make_unique<WorkArea>();
  slot.loaded = 1;
}

void releaseModule(ModuleSlot& slot) {
  if (slot.loaded == 1) {
    slot.moduleData = {};
    slot.workArea.reset();
  }
  slot.loaded = 0;
  slot.size = 0;
}

void endMusic(std::uint8_t musicOn, Player& player, ModuleSlot& slot) {
  if (musicOn != 1) return;
  player.stopPlayer();
  releaseModule(slot);
}

}  // namespace bravik::music
