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

// Where a scan reads the archive: up to `limit` bytes from `offset` (fewer only where the file
// ends), and the file's whole length.
struct ArchiveChunk {
  std::vector<std::uint8_t> bytes;
  std::uint64_t fileLength = 0;
};
class ArchiveSource {
 public:
  virtual ~ArchiveSource() = default;
  virtual ArchiveChunk read(std::uint64_t offset, std::size_t limit) = 0;
};

// What a scan holds of the archive at once, whatever the file's size: a record (at most 260
// header bytes and 9999 data bytes) always fits.
inline constexpr std::size_t archiveWindow = 64 * 1024;

struct RecordHeader {
  std::uint64_t offset = 0;  // of the length field
  std::uint16_t length = 0;
  std::string storedName;  // all N bytes
  std::uint64_t dataOffset() const { return offset + 5 + storedName.size(); }
};

// The archive read record by record as the game reads it, from the start, holding one window
// of it at a time; the data of a record not asked for is skipped unread where it can be.
class ArchiveScan {
 public:
  explicit ArchiveScan(ArchiveSource& source) : source_(source) {}
  // The next record's header, or nothing at the end of the bytes (also when they end inside
  // a header).
  std::optional<RecordHeader> next();
  // The data of the record next() gave last: `length` bytes, or what there is of them where
  // the file ends.
  std::span<const std::uint8_t> data();
  // Set when the bytes after the last whole record do not form one: a cut-off header or data.
  bool damagedTail() const { return damagedTail_; }
  std::uint64_t tailOffset() const { return tailOffset_; }  // where the damaged part starts

 private:
  // Whether the n bytes from position_ are in the window, reading a new one when they are not.
  bool have(std::size_t n);
  std::span<const std::uint8_t> held(std::size_t n) const;
  std::optional<RecordHeader> damaged(std::uint64_t at);

  ArchiveSource& source_;
  std::vector<std::uint8_t> window_;
  std::uint64_t windowStart_ = 0;
  bool windowReachesEnd_ = false;  // the last read ended at the end of the file
  bool readOnce_ = false;
  std::uint64_t fileLength_ = 0;
  std::uint64_t position_ = 0;
  std::optional<RecordHeader> current_;
  bool damagedTail_ = false;
  std::uint64_t tailOffset_ = 0;
};

struct ArchiveRecord {
  std::size_t offset = 0;  // of the length field
  std::uint16_t length = 0;
  std::string storedName;              // all N bytes
  std::span<const std::uint8_t> data;  // may be shorter than length in a damaged tail
};

struct ArchiveListing {
  std::vector<ArchiveRecord> records;
  // Set when the bytes after the last whole record do not form one: a cut-off header or data.
  bool damagedTail = false;
  std::size_t tailOffset = 0;  // where the damaged part starts
};

// Reads the record headers of an archive in memory as the game does, from the start to the end
// of the bytes.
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
// is. A missing archive or a failed read stops the program with the run-time error. The
// archive is read a window at a time, so an archive of any size costs the same memory.
void showArchiveScreen(const OutputChannel& channel, platform::Files& files, std::string_view recordName);

// Sets up the output channel from lastKey, then shows "LOGO    ".
void showLogo(OutputChannel& channel, platform::Machine& machine, std::uint8_t lastKey);

}  // namespace bravik::screen
