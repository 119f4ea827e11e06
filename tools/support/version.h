#pragma once
// Every tool answers --version as the game does, with the version of the game it comes with,
// so that a bug report can name what was run.
#include <string_view>

namespace bravik::tools {

// True when the command line is `TOOL --version` (or `TOOL -V`): "TOOL 4.2" is then on
// standard output, and the tool has nothing more to do.
bool printedVersion(std::string_view tool, int argc, const char* const* argv);

}  // namespace bravik::tools
