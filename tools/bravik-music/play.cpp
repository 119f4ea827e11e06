// Not built yet: replaced by the real sub-command.
#include <cstdio>

#include "commands.h"

namespace bravik::tools {

int playCommand(Arguments) {
  std::fprintf(stderr, "bravik-music play: not available in this build\n");
  return 1;
}

}  // namespace bravik::tools
