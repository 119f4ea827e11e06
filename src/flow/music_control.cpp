/*
 * Starts the real player only on a loaded slot with a work area.
 */
#include "flow/music_control.h"

namespace bravik::flow {

void PlayerMusic::startPlayer(music::ModuleSlot& slot) {
  if (slot.loaded == 1 && slot.workArea) player_.startPlayer(slot.moduleData, *slot.workArea);
}

}  // namespace bravik::flow
