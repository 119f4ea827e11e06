#pragma once
// The screen archive Ansi.dat: named ANSI pictures, one record after another with no header or
// index. A record is a 4-character decimal length field, a name length byte, the name and the
// data. Showing a picture scans the archive from its start and sends the first record of the
// wanted name through the output channel byte by byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/machine.h"
#include "screen/output_channel.h"

namespace bravik::screen {

inline constexpr std::string_view archiveFileName = "Ansi.dat";
inline constexpr std::size_t recordNameLength = 8;  // names compare as 8 characters
inline constexpr std::uint16_t maxRecordLength = 9999;
inline constexpr std::size_t maxStoredNameLength = 255;

// The length a field reads as: each character on its own, a digit its value and anything else
// 0; a fourth value of 0 makes the first three a three-digit number.
std::uint16_t lengthFromField(std::span<const std::uint8_t, 4> field);
// The field that reads back as `length`, or nothing when no field can (over 9999, or 1000 and
// more ending in 0). Lengths below 1000 are three digits and a blank.
std::optional<std::array<std::uint8_t, 4>> lengthField(std::uint16_t length);
// The 8-character comparison name: blanks, with the first min(N, 8) stored bytes over them.
std::string comparisonName(std::string_view storedName);

struct ArchiveRecord {
  std::size_t offset = 0;  // of the length field
  std::uint16_t length = 0;
  std::string storedName;  // all N bytes
  std::span<const std::uint8_t> data;  // may be shorter than length in a damaged tail
};

struct ArchiveListing {
  std::vector<ArchiveRecord> records;
  // Set when the bytes after the last whole record do not form one: a cut-off header or data.
  bool damagedTail = false;
  std::size_t tailOffset = 0;  // where the damaged part starts
};

// Reads the record headers as the game does, from the start to the end of the bytes.
ArchiveListing listArchive(std::span<const std::uint8_t> archive);

// Appends one record. Data of 1000 bytes or more whose length ends in 0 gets one 1Ah byte more,
// which the console shows as nothing. Returns the error message, or empty on success.
struct AppendResult {
  std::string error;
  bool padded = false;
};
AppendResult appendRecord(std::vector<std::uint8_t>& archive, std::string_view name,
                          std::span<const std::uint8_t> data);

// Shows the first record named recordName (8 characters, blank-padded; a shorter name is
// padded). Reaching the end of the archive without it stops there, leaving the screen as it
// is. A missing archive or a failed read stops the program with the run-time error.
void showArchiveScreen(const OutputChannel& channel, platform::Files& files,
                       std::string_view recordName);

// Sets up the output channel from lastKey, then shows "LOGO    ".
void showLogo(OutputChannel& channel, platform::Machine& machine, std::uint8_t lastKey);

}  // namespace bravik::screen
