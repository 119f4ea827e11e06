/*
 * Replaces console output, the serial port and program start with objects that record what they
 * are given and return what a test has set, so channel code runs without any device.
 */
#pragma once
// Small stand-ins for the platform services the screen output path uses.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/programs.h"
#include "platform/serial.h"
#include "platform/standard_output.h"

namespace bravik::screen::fakes {

class RecordingOutput : public platform::StandardOutput {
 public:
  int write(std::uint8_t byte) override {
    // A failing write records nothing, so bytes holds just what was accepted.
    if (failWith != 0) return failWith;
    bytes.push_back(byte);
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  int failWith = 0;
};

class RecordingSerial : public platform::Serial {
 public:
  std::uint16_t status(std::uint16_t portIndex) override {
    // Status and initialise share one list, which lets a test check their order as well as their
    // arguments.
    calls.push_back("status " + std::to_string(portIndex));
    return modemStatus;
  }
  std::uint16_t initialise(std::uint16_t portIndex) override {
    calls.push_back("init " + std::to_string(portIndex));
    return answer;
  }
  std::uint16_t transmit(std::uint8_t character, std::uint16_t portIndex) override {
    sent.push_back(character);
    lastPort = portIndex;
    return 0;
  }
  std::uint16_t modemStatus = 0;
  std::uint16_t answer = 0;
  std::vector<std::string> calls;
  std::vector<std::uint8_t> sent;
  // Starts at a value no test uses as a port, so an untouched field shows.
  std::uint16_t lastPort = 0xffff;
};

class FixedPrograms : public platform::Programs {
 public:
  explicit FixedPrograms(std::uint8_t al) : al_(al) {}
  std::uint8_t ansiInstallationCheck() override { return al_; }
  int execute(std::string_view, std::string_view) override { return 0; }

 private:
  std::uint8_t al_;
};

}  // namespace bravik::screen::fakes
