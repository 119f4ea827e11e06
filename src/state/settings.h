#pragma once
// The settings record of bravik.cfg: 281 bytes, read once at start-up. Kept here, below the game
// flow, because the drink meter and the status screen read beerLimit and sipsPerBeer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bravik::state {

inline constexpr std::size_t settingsRecordSize = 281;
inline constexpr std::size_t creditNameCapacity = 20;
inline constexpr std::size_t songFileCapacity = 255;
inline constexpr char settingsFileName[] = "bravik.cfg";

struct Settings {
  std::string creditName;        // CP437, at most 20 characters
  std::string songFile;          // CP437, at most 255 characters
  std::uint8_t musicOn = 0;      // 1: music; any other value: none at all
  std::uint8_t beerLimit = 0;    // beers that fill the drink meter
  std::uint8_t sipsPerBeer = 0;  // sips that make one beer
  std::uint8_t menuKey = 0;      // the key code that opens the status screen
  bool operator==(const Settings&) const = default;
};

// The built-in defaults: "KVT", music on, "nosober.amd", 15 beers of 15 sips, menu key 171 (½).
Settings defaultSettings();

// The first record of the file's bytes; nothing when fewer than 281 bytes are given. No field
// is validated; a creditName length above 20 takes the 20 stored characters.
std::optional<Settings> decodeSettings(std::span<const std::uint8_t> bytes);

// The record as stored; strings longer than their areas keep their first characters, and the
// bytes after a string's characters are 0.
std::array<std::uint8_t, settingsRecordSize> encodeSettings(const Settings& settings);

// A settings file's bytes with its first record replaced: whatever followed the record (the
// game ignores it) is kept, a file shorter than one record grows to one.
std::vector<std::uint8_t> replaceSettingsRecord(const Settings& settings, std::span<const std::uint8_t> file);

}  // namespace bravik::state
