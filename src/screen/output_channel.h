#pragma once
// The ANSI output path: the program's own stream on DOS standard output, where the console
// driver interprets the archive pictures, optionally mirrored byte by byte to a serial line
// through a FOSSIL driver (never enabled in play). Also the ANSI driver's installation check.
#include <cstdint>

#include "platform/programs.h"
#include "platform/serial.h"
#include "platform/standard_output.h"

namespace bravik::screen {

struct OutputChannel {
  // The console stream and the serial driver, set when the channel is opened.
  platform::StandardOutput* console = nullptr;
  platform::Serial* serial = nullptr;
  bool localOnly = false;       // true: console only
  std::uint16_t portIndex = 0;  // FOSSIL port index: the port number minus 1
};

// Interrupt 2Fh AX = 1A00h: installed exactly when AL comes back as FFh.
bool ansiDriverInstalled(platform::Programs& programs);

// The serial port number a key code names: the characters 1 to 9 give ports 1 to 9, every
// other code 0 (no serial line).
std::uint16_t portNumberFromKey(std::uint8_t lastKey);

// Opens the console stream and, unless localOnly, initialises the FOSSIL driver for the port.
// True when the port shows a modem signal and a FOSSIL driver answered; the game ignores it.
bool openChannel(OutputChannel& channel, platform::StandardOutput& console, platform::Serial& serial,
                 std::uint16_t portNumber, bool localOnly);

// Derives the port from lastKey (the game record's last key code), makes the channel console
// only for port 0 (otherwise localOnly keeps its value) and opens it.
void setUpChannel(OutputChannel& channel, platform::StandardOutput& console, platform::Serial& serial,
                  std::uint8_t lastKey);

// Sends one byte: to the serial port first unless localOnly, then to the console stream. A
// failed console write stops the program with the run-time error of the write.
void sendChar(const OutputChannel& channel, std::uint8_t ch);

}  // namespace bravik::screen
