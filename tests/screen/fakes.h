#pragma once
// Small stand-ins for the platform services the screen output path uses.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/programs.h"
#include "platform/serial.h"
#include "platform/standard_output.h"

namespace bravik::screen::fakes {

class RecordingOutput : public platform::StandardOutput {
 public:
  int write(std::uint8_t byte) override {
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
  std::uint16_t lastPort = 0xffff;
};

class MemoryFiles : public platform::Files {
 public:
  platform::FileRead read(std::string_view name, platform::OpenMode,
                          std::size_t limit) override {
    ++reads;
    platform::FileRead result;
    const auto it = files.find(std::string(name));
    if (it == files.end()) {
      result.error = 2;
      return result;
    }
    result.opened = true;
    result.error = readError;
    result.length = it->second.size();
    result.bytes.assign(it->second.begin(),
                        it->second.begin() + static_cast<std::ptrdiff_t>(
                                                 std::min(limit, it->second.size())));
    return result;
  }
  int replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
    files[std::string(name)].assign(bytes.begin(), bytes.end());
    return 0;
  }
  std::map<std::string, std::vector<std::uint8_t>> files;
  int readError = 0;
  int reads = 0;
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
