#include "support/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace bravik::tools {

int finishStandardOutput(std::string_view tool, int status) {
  errno = 0;
  std::cout.flush();
  bool lost = !std::cout;
  int error = errno;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    lost = true;
    if (error == 0) error = errno;
  }
  if (std::fclose(stdout) != 0) {
    lost = true;
    if (error == 0) error = errno;
  }
  if (!lost) return status;
  // The reason is known only when the failing write came last (stderr flushes std::cout first).
  std::fprintf(stderr, "%.*s: cannot write the standard output%s%s\n", static_cast<int>(tool.size()), tool.data(),
               error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
  return status != 0 ? status : 1;
}

}  // namespace bravik::tools
