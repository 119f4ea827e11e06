// Not built yet: replaced by the real sub-command.
#include <cstdio>

#include "commands.h"

namespace bravik::tools {

int dumpCommand(Arguments) {
  std::fprintf(stderr, "bravik-music dump: not available in this build\n");
  return 1;
}

}  // namespace bravik::tools
