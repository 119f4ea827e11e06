#pragma once
// The tools' input and output files. Every input is read within a stated limit; every output
// file is written safely: to a temporary beside it that takes its place only when whole
// (host/file_replacement.h), so a failed or cut-off write keeps what was there. An output
// that exists and is no regular file (a FIFO, /dev/stdout, /dev/null) is written into as is.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_descriptor.h"
#include "host/file_replacement.h"

namespace bravik::tools {

// "64 MiB", "9999 bytes": a limit as a message gives it.
std::string sizeText(std::uint64_t bytes);

// The file's bytes, at most `limit` of them; nothing, and why ("cannot open the file (...)",
// "the file is larger than 64 MiB, the most this command reads", "cannot read the file (...)"),
// when it cannot be read whole. `limitIs` tells what the limit is in that message.
std::optional<std::vector<std::uint8_t>> readInputFile(const std::string& name, std::size_t limit,
                                                       std::string& error,
                                                       std::string_view limitIs = "the most this command reads");

class OutputFile {
 public:
  explicit OutputFile(const std::string& name);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False once anything failed; error() says what.
  bool write(std::span<const std::uint8_t> bytes);
  // Puts the file in place; false (and the old file kept) when it cannot be.
  bool finish();
  const std::string& error() const { return error_; }

 private:
  void failed(const char* what, int errorNumber);

  std::unique_ptr<host::FileReplacement> replacement_;
  host::FileDescriptor stream_;  // an existing FIFO or device, written into
  std::string error_;
};

// The whole file in one call; false, and why, when it cannot be written.
bool writeOutputFile(const std::string& name, std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace bravik::tools
