#pragma once
// The shipped pictures and songs from the build's data folder (BRAVIK_DATA), for tests that
// play the real thing; a test skips itself when the folder is not there.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace bravik::test_support {

inline std::optional<std::vector<std::uint8_t>> shippedFile(const std::string& name) {
  const char* folder = std::getenv("BRAVIK_DATA");
  if (folder == nullptr) return std::nullopt;
  std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const std::vector<std::string>& shippedSongs() {
  static const std::vector<std::string> songs = {"dizzy2.amd", "nosober.amd", "tuvlo.amd", "kippis.amd",
                                                 "nightcap.amd"};
  return songs;
}

}  // namespace bravik::test_support
