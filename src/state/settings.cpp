/*
 * Converts Settings to and from a fixed byte layout and supplies a built-in set of values.
 * Decoding and encoding must walk the fields in the same order: creditName at byte 0, songFile at
 * 21, then musicOn, beerLimit, sipsPerBeer and menuKey at 277 to 280. replaceSettingsRecord builds
 * on encodeSettings to patch a file image held in memory.
 */
#include "state/settings.h"

#include <algorithm>

#include "platform/byte_reader.h"

namespace bravik::state {

namespace {

// A length-prefixed string with a fixed character area; a length byte beyond the area takes
// the whole area (the record has no more characters to give).
std::string readBoundedString(platform::ByteReader& reader, std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(reader.u8(), capacity);
  // The whole area is consumed even for a short string, so the next field starts at its fixed
  // offset; a creditName of 3 characters still takes up 20 bytes after its length.
  const auto area = reader.bytes(capacity);
  if (area.size() < length) return {};
  return std::string(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(length));
}

std::size_t writeBoundedString(std::span<std::uint8_t> record, std::size_t at, const std::string& text,
                               std::size_t capacity) {
  const std::size_t length = std::min(text.size(), capacity);
  // The cast keeps the length only while capacity is at most 255, which songFileCapacity just
  // reaches.
  record[at] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, record.begin() + static_cast<std::ptrdiff_t>(at + 1));
  return at + 1 + capacity;
}

}  // namespace

Settings defaultSettings() {
  Settings s;
  s.creditName = "KVT";
  s.musicOn = 1;
  s.songFile = "nosober.amd";
  s.beerLimit = 15;
  s.sipsPerBeer = 15;
  s.menuKey = 171;
  return s;
}

std::optional<Settings> decodeSettings(std::span<const std::uint8_t> bytes) {
  // first() requires at least this many bytes, so the size is tested before it.
  if (bytes.size() < settingsRecordSize) return std::nullopt;
  platform::ByteReader reader(bytes.first(settingsRecordSize));
  Settings s;
  s.creditName = readBoundedString(reader, creditNameCapacity);
  s.songFile = readBoundedString(reader, songFileCapacity);
  s.musicOn = reader.u8();
  s.beerLimit = reader.u8();
  s.sipsPerBeer = reader.u8();
  s.menuKey = reader.u8();
  if (reader.failed()) return std::nullopt;
  return s;
}

std::array<std::uint8_t, settingsRecordSize> encodeSettings(const Settings& settings) {
  std::array<std::uint8_t, settingsRecordSize> record{};
  std::size_t at = writeBoundedString(record, 0, settings.creditName, creditNameCapacity);
  at = writeBoundedString(record, at, settings.songFile, songFileCapacity);
  record[at++] = settings.musicOn;
  record[at++] = settings.beerLimit;
  record[at++] = settings.sipsPerBeer;
  record[at] = settings.menuKey;
  return record;
}

std::vector<std::uint8_t> replaceSettingsRecord(const Settings& settings, std::span<const std::uint8_t> file) {
  const auto record = encodeSettings(settings);
  std::vector<std::uint8_t> bytes(file.begin(), file.end());
  // Only growth is wanted here; an unconditional resize would cut off the bytes after the record.
  if (bytes.size() < record.size()) bytes.resize(record.size());
  std::copy(record.begin(), record.end(), bytes.begin());
  return bytes;
}

}  // namespace bravik::state
