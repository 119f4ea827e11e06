/*
 * Both endings throw ProgramExit; a run-time error's code doubles as its exit status.
 */
#include "platform/exit.h"

namespace bravik::platform {

void exitProgram(int status) { throw ProgramExit{status, {}}; }

void runtimeError(int code, std::string_view what, std::string_view file) {
  std::string report = "Runtime error " + std::to_string(code) + ": " + std::string(what);
  // An empty name leaves no trailing blank.
  if (!file.empty()) report += " " + std::string(file);
  throw ProgramExit{code, std::move(report)};
}

}  // namespace bravik::platform
