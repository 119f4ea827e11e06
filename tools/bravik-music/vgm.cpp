// Not built yet: replaced by the real sub-command.
#include <cstdio>

#include "commands.h"

namespace bravik::tools {

int vgmCommand(Arguments) {
  std::fprintf(stderr, "bravik-music vgm: not available in this build\n");
  return 1;
}

}  // namespace bravik::tools
