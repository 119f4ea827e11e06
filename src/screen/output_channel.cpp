#include "screen/output_channel.h"

#include "platform/exit.h"

namespace bravik::screen {
namespace {

constexpr std::uint16_t fossilSignature = 0x1954;
// Modem status bits 4-7: clear to send, data set ready, ring indicator, carrier detect.
constexpr std::uint16_t modemSignals = 0x00f0;
// The run-time library's error for output to a stream that is not open.
constexpr int fileNotOpenForOutput = 105;

}  // namespace

bool ansiDriverInstalled(platform::Programs& programs) { return programs.ansiInstallationCheck() == 0xff; }

std::uint16_t portNumberFromKey(std::uint8_t lastKey) {
  if (lastKey >= '1' && lastKey <= '9') return static_cast<std::uint16_t>(lastKey - '0');
  return 0;
}

bool openChannel(OutputChannel& channel, platform::StandardOutput& console, platform::Serial& serial,
                 std::uint16_t portNumber, bool localOnly) {
  channel.console = &console;
  channel.serial = &serial;
  channel.localOnly = localOnly;
  if (localOnly) return false;
  channel.portIndex = static_cast<std::uint16_t>(portNumber - 1);
  const std::uint16_t status = serial.status(channel.portIndex);
  const std::uint16_t answer = serial.initialise(channel.portIndex);
  return (status & modemSignals) != 0 && answer == fossilSignature;
}

void setUpChannel(OutputChannel& channel, platform::StandardOutput& console, platform::Serial& serial,
                  std::uint8_t lastKey) {
  const std::uint16_t port = portNumberFromKey(lastKey);
  if (port == 0) channel.localOnly = true;
  (void)openChannel(channel, console, serial, port, channel.localOnly);
}

void sendChar(const OutputChannel& channel, std::uint8_t ch) {
  if (channel.console == nullptr) {
    // Sending before the channel is opened: the stream is not open for output.
    platform::runtimeError(fileNotOpenForOutput, "writing", "standard output");
  }
  // The transmit status is not examined, as on the original serial path.
  if (!channel.localOnly && channel.serial != nullptr) (void)channel.serial->transmit(ch, channel.portIndex);
  const int error = channel.console->write(ch);
  if (error != 0) platform::runtimeError(error, "writing", "standard output");
}

}  // namespace bravik::screen
