#pragma once
// The browser's localStorage as the store of the game's files: one key per file, whose whole
// value setItem replaces in one step.
#include "web/browser/page.h"
#include "web/stored_files.h"

namespace bravik::web {

class BrowserStore final : public KeyValueStore {
 public:
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) override { return page::storageGet(key); }
  bool set(std::string_view key, std::span<const std::uint8_t> bytes) override {
    return page::storageSet(key, bytes);
  }
  std::vector<std::string> keys() override { return page::storageKeys(); }
};

}  // namespace bravik::web
