#pragma once
// How a run of the game on a real front end ends: the status, and the report that goes to
// standard error once the front end has given the screen back.
#include <functional>
#include <string>

namespace bravik::host {

struct ProgramEnding {
  int status = 0;
  std::string report;
};

// Runs the body and turns the way it ends into a status: its ProgramExit, 203 with the
// run-time library's heap-overflow report when memory runs out, 1 for any other error.
ProgramEnding runToEnding(const std::function<void()>& body);

// Prints the report, if any, on standard error and gives the status.
int finish(const ProgramEnding& ending);

}  // namespace bravik::host
