#include "web/stored_files.h"

#include "platform/exit.h"
#include "state/settings_text.h"

namespace bravik::web {
namespace {

constexpr std::string_view keyPrefix = "bravik/file/";

}  // namespace

std::string storageKey(std::string_view fileName) {
  return std::string(keyPrefix) + state::cp437ToUtf8(fileName);
}

std::optional<std::string> storedFileName(std::string_view key) {
  if (key.size() <= keyPrefix.size() || key.substr(0, keyPrefix.size()) != keyPrefix) return std::nullopt;
  return state::utf8ToCp437(key.substr(keyPrefix.size()));
}

int StoredFiles::restore() {
  int restored = 0;
  for (const std::string& key : store_.keys()) {
    const auto name = storedFileName(key);
    if (!name) continue;
    const auto bytes = store_.get(key);
    if (bytes && folder_.replace(*name, *bytes) == 0) ++restored;
  }
  return restored;
}

int StoredFiles::replace(std::string_view name, std::span<const std::uint8_t> bytes) {
  if (!store_.set(storageKey(name), bytes)) return platform::dosError::writeFailed;
  return folder_.replace(name, bytes);
}

}  // namespace bravik::web
