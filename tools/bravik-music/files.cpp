/*
 * Moves whole files between disk and memory: reading gathers 64 KiB pieces and stops with a reason
 * once the size limit is passed, while writing reports just success or failure.
 */
#include "files.h"

#include <fstream>

namespace bravik::tools {

std::optional<std::vector<std::uint8_t>> readInputFile(const std::string& name, std::string& error) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  char buffer[65536];
  // The last, short read fails but still leaves bytes in the buffer, so gcount decides whether
  // they are added.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > maxInputBytes) {
      error = "the file is too large";
      return std::nullopt;
    }
  }
  if (in.bad()) {
    error = "cannot read the file";
    return std::nullopt;
  }
  return bytes;
}

bool writeOutputFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a failure there shows in the result below.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace bravik::tools
