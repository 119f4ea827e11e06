#pragma once
// A tool's standard output, checked to its close: a write that failed (a full disk, /dev/full,
// a closed file) is reported and makes the exit status 1, so a listing that was lost never
// looks like one that was written.
#include <string_view>

namespace bravik::tools {

// Flushes and closes standard output (C stdio and std::cout both). Returns `status`, or 1 after
// a message on stderr ("TOOL: cannot write the standard output: ...") when anything written
// was lost. Call once, as main returns.
int finishStandardOutput(std::string_view tool, int status);

}  // namespace bravik::tools
