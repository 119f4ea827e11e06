#pragma once
// The browser's storage as a map, with a switch that makes it refuse (full, switched off).
#include <map>
#include <string>

#include "web/stored_files.h"

namespace bravik::web::testing {

class MemoryStore final : public KeyValueStore {
 public:
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) override {
    const auto it = values.find(std::string(key));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool set(std::string_view key, std::span<const std::uint8_t> bytes) override {
    if (refuse) return false;
    values[std::string(key)] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    return true;
  }
  std::vector<std::string> keys() override {
    std::vector<std::string> out;
    for (const auto& [key, value] : values) out.push_back(key);
    return out;
  }

  std::map<std::string, std::vector<std::uint8_t>> values;
  bool refuse = false;
};

}  // namespace bravik::web::testing
