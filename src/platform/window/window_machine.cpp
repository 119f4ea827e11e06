/*
 * Assembles the machine for a window and runs a program on it. runOnWindowMachine builds the
 * WindowMachine, passes its Machine to the program, turns a normal return or a caught exception
 * into an exit status, and takes the window down before it prints a report.
 */
#include "platform/window/window_machine.h"

#include <ctime>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "platform/exit.h"
#include "platform/posix/system_clock.h"

namespace bravik::platform {
namespace {

// The run-time library's report when memory runs out.
constexpr int heapOverflow = 203;

}  // namespace

TimeOfDay WindowClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return localTimeOfDay(ts.tv_sec, ts.tv_nsec);
}

// One sound device fills both of the last two places in machine_, so it must be open before
// machine_ is built.
WindowMachine::WindowMachine(VgaFonts fonts, WindowOptions options)
    : session_(video_, std::move(fonts), options),
      clock_(session_),
      files_(std::filesystem::current_path()),
      ansi_(video_),
      sound_(openSoundDevice()),
      machine_{video_, session_, clock_, random_, files_, ansi_, programs_, serial_, *sound_, *sound_} {}

WindowMachine::~WindowMachine() {
  // No tick may reach a music player that is gone.
  sound_->setHandler(nullptr);
  // Done in the destructor body, so the device is let go before the other members are destroyed.
  sound_.reset();
}

int runOnWindowMachine(const std::function<void(Machine&)>& program, VgaFonts fonts, WindowOptions options) {
  std::optional<WindowMachine> window;
  window.emplace(std::move(fonts), options);  // a WindowError leaves before anything ran
  int status = 0;
  std::string report;
  try {
    program(window->machine());
  } catch (const ProgramExit& exit) {
    status = exit.status;
    report = exit.report;
  } catch (const std::bad_alloc&) {
    // This handler must stand before the std::exception one, which would also catch bad_alloc and
    // give status 1 instead of 203.
    status = heapOverflow;
    report = "Runtime error 203: heap overflow";
  } catch (const std::exception& error) {
    status = 1;
    report = std::string("bravik: ") + error.what();
  }
  // The report and status were copied out of the exception, so they outlive the window.
  window.reset();
  if (!report.empty()) std::cerr << report << '\n';
  return status;
}

}  // namespace bravik::platform
