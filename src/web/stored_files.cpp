#include "web/stored_files.h"

#include "platform/exit.h"
#include "state/settings_text.h"

namespace bravik::web {
namespace {

constexpr std::string_view keyPrefix = "bravik/file/";
// Keys name a file's bytes in one code page whichever the page uses, so that a change of code
// page still finds every stored file.
const platform::CodePage keyCodePage = platform::CodePage::cp437();

}  // namespace

std::string storageKey(std::string_view fileName) {
  return std::string(keyPrefix) + state::codePageToUtf8(fileName, keyCodePage);
}

std::optional<std::string> storedFileName(std::string_view key) {
  if (key.size() <= keyPrefix.size() || key.substr(0, keyPrefix.size()) != keyPrefix) return std::nullopt;
  return state::utf8ToCodePage(key.substr(keyPrefix.size()), keyCodePage);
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

int StoredFiles::lock(std::string_view name) {
  const auto stored = store_.get(storageKey(name));
  return stored ? folder_.replace(name, *stored) : 0;
}

int StoredFiles::replace(std::string_view name, std::span<const std::uint8_t> bytes) {
  if (!store_.set(storageKey(name), bytes)) return platform::dosError::writeFailed;
  return folder_.replace(name, bytes);
}

}  // namespace bravik::web
