#pragma once
// DOS program execution and the multiplex interrupt 2Fh.
#include <cstdint>
#include <string_view>

namespace bravik::platform {

class Programs {
 public:
  virtual ~Programs() = default;
  // Interrupt 2Fh with AX = 1A00h, the ANSI driver's installation check: the value left in AL
  // (FFh when a driver is installed).
  virtual std::uint8_t ansiInstallationCheck() = 0;
  // Runs a program from the current directory with a command tail and waits for it; returns 0
  // or the DOS error number of a run that could not be performed.
  virtual int execute(std::string_view program, std::string_view commandTail) = 0;
};

}  // namespace bravik::platform
