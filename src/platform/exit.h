#pragma once
// How the program ends. Ending is an exception so that every owner of a resource (the
// terminal, the sound device) is unwound on the way out; main turns it into an exit status.
#include <string>
#include <string_view>

namespace bravik::platform {

// DOS error numbers that the run-time library reports as exit status.
namespace dosError {
inline constexpr int fileNotFound = 2;
inline constexpr int pathNotFound = 3;
inline constexpr int accessDenied = 5;
inline constexpr int lockViolation = 33;
inline constexpr int readPastEnd = 100;
inline constexpr int writeFailed = 101;
}  // namespace dosError

// Thrown to end the program. `report` is empty for a controlled exit; for a run-time error it
// holds "Runtime error N: <what> <file>", printed on stderr after the terminal is restored.
struct ProgramExit {
  int status = 0;
  std::string report;
};

// Ends the program with the given exit status; nothing of the game's own clean-up runs.
[[noreturn]] void exitProgram(int status);

// Stops the program with the run-time error report of a failed file operation.
[[noreturn]] void runtimeError(int code, std::string_view what, std::string_view file);

}  // namespace bravik::platform
