#include "host/program_ending.h"

#include <iostream>
#include <new>
#include <stdexcept>

#include "platform/exit.h"
#include "platform/shown_text.h"

namespace bravik::host {
namespace {

// The run-time library's report when memory runs out.
constexpr int heapOverflow = 203;

}  // namespace

ProgramEnding runToEnding(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::ProgramExit& exit) {
    return {exit.status, exit.report};
  } catch (const std::bad_alloc&) {
    return {heapOverflow, "Runtime error 203: heap overflow"};
  } catch (const std::exception& error) {
    return {1, std::string("bravik: ") + error.what()};
  }
  return {};
}

int finish(const ProgramEnding& ending) {
  // A report names a file, and the settings choose some names (the song): text, never raw.
  if (!ending.report.empty()) std::cerr << platform::shownName(ending.report) << '\n';
  return ending.status;
}

}  // namespace bravik::host
