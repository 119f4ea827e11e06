#include "screen/screen_archive.h"

#include <algorithm>

#include "platform/exit.h"

namespace bravik::screen {
namespace {

int digitValue(std::uint8_t c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

constexpr std::size_t headerSize = 5;  // the length field and the name length

// An archive in memory, for the listing.
class BytesSource : public ArchiveSource {
 public:
  explicit BytesSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  ArchiveChunk read(std::uint64_t offset, std::size_t limit) override {
    ArchiveChunk chunk;
    chunk.fileLength = bytes_.size();
    if (offset < bytes_.size()) {
      const auto part = bytes_.subspan(static_cast<std::size_t>(offset))
                            .first(std::min<std::size_t>(limit, bytes_.size() - static_cast<std::size_t>(offset)));
      chunk.bytes.assign(part.begin(), part.end());
    }
    return chunk;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Ansi.dat through the game's file layer: each window is one open, read and close, and any
// failure is the run-time error of that step.
class GameArchive : public ArchiveSource {
 public:
  explicit GameArchive(platform::Files& files) : files_(files) {}
  ArchiveChunk read(std::uint64_t offset, std::size_t limit) override {
    platform::FileRead file = files_.read(archiveFileName, platform::OpenMode::read, limit, offset);
    if (!file.opened) platform::runtimeError(file.error, "opening", archiveFileName);
    if (file.error != 0) platform::runtimeError(file.error, "reading", archiveFileName);
    return {std::move(file.bytes), file.length};
  }

 private:
  platform::Files& files_;
};

}  // namespace

std::uint16_t lengthFromField(std::span<const std::uint8_t, 4> field) {
  const int d1 = digitValue(field[0]);
  const int d2 = digitValue(field[1]);
  const int d3 = digitValue(field[2]);
  const int d4 = digitValue(field[3]);
  if (d4 == 0) return static_cast<std::uint16_t>(100 * d1 + 10 * d2 + d3);
  return static_cast<std::uint16_t>(1000 * d1 + 100 * d2 + 10 * d3 + d4);
}

std::optional<std::array<std::uint8_t, 4>> lengthField(std::uint16_t length) {
  if (length > maxRecordLength) return std::nullopt;
  auto digit = [](int value) { return static_cast<std::uint8_t>('0' + value % 10); };
  if (length < 1000) return std::array{digit(length / 100), digit(length / 10), digit(length), std::uint8_t{' '}};
  if (length % 10 == 0) return std::nullopt;
  return std::array{digit(length / 1000), digit(length / 100), digit(length / 10), digit(length)};
}

std::string comparisonName(std::string_view storedName) {
  std::string name(recordNameLength, ' ');
  name.replace(0, std::min(storedName.size(), recordNameLength), storedName.substr(0, recordNameLength));
  return name;
}

bool ArchiveScan::have(std::size_t n) {
  const std::uint64_t windowEnd = windowStart_ + window_.size();
  if (readOnce_ && position_ >= windowStart_ && position_ + n <= windowEnd) return true;
  // Past the end of a window that reached the end of the file: no need to ask again.
  if (readOnce_ && windowReachesEnd_ && position_ >= windowStart_ && position_ + n > windowEnd) return false;
  const std::size_t wanted = std::max(n, archiveWindow);
  ArchiveChunk chunk = source_.read(position_, wanted);
  readOnce_ = true;
  windowReachesEnd_ = chunk.bytes.size() < wanted;
  fileLength_ = chunk.fileLength;
  window_ = std::move(chunk.bytes);
  windowStart_ = position_;
  return window_.size() >= n;
}

std::span<const std::uint8_t> ArchiveScan::held(std::size_t n) const {
  const std::uint64_t windowEnd = windowStart_ + window_.size();
  if (position_ < windowStart_ || position_ >= windowEnd) return {};
  const auto from = static_cast<std::size_t>(position_ - windowStart_);
  return std::span<const std::uint8_t>(window_).subspan(from, std::min(n, window_.size() - from));
}

std::optional<RecordHeader> ArchiveScan::damaged(std::uint64_t at) {
  damagedTail_ = true;
  tailOffset_ = at;
  current_.reset();
  return std::nullopt;
}

std::optional<RecordHeader> ArchiveScan::next() {
  if (damagedTail_) return std::nullopt;
  std::optional<std::uint64_t> previous;
  if (current_) {
    previous = current_->offset;
    position_ = current_->dataOffset() + current_->length;  // the data, unread where it can be
    current_.reset();
  }
  if (!have(1)) {
    // The end of the file: right after the last record, or inside its data.
    if (previous && position_ > fileLength_) return damaged(*previous);
    return std::nullopt;
  }
  const std::uint64_t offset = position_;
  if (!have(headerSize)) return damaged(offset);
  const std::size_t nameLength = held(headerSize)[4];
  if (!have(headerSize + nameLength)) return damaged(offset);
  const auto bytes = held(headerSize + nameLength);
  RecordHeader header;
  header.offset = offset;
  header.length = lengthFromField(bytes.first<4>());
  header.storedName.assign(bytes.begin() + headerSize, bytes.end());
  position_ += headerSize + nameLength;
  current_ = header;
  return header;
}

std::span<const std::uint8_t> ArchiveScan::data() {
  if (!current_) return {};
  const std::size_t length = current_->length;
  have(length);
  const auto bytes = held(length);
  if (bytes.size() < length) {
    const std::uint64_t at = current_->offset;
    damaged(at);
  }
  return bytes;
}

ArchiveListing listArchive(std::span<const std::uint8_t> archive) {
  ArchiveListing listing;
  BytesSource source(archive);
  ArchiveScan scan(source);
  while (const auto header = scan.next()) {
    const auto dataOffset = static_cast<std::size_t>(header->dataOffset());
    const std::size_t available = std::min<std::size_t>(header->length, archive.size() - dataOffset);
    listing.records.push_back({static_cast<std::size_t>(header->offset), header->length, header->storedName,
                               archive.subspan(dataOffset, available)});
  }
  listing.damagedTail = scan.damagedTail();
  listing.tailOffset = static_cast<std::size_t>(scan.tailOffset());
  return listing;
}

AppendResult appendRecord(std::vector<std::uint8_t>& archive, std::string_view name,
                          std::span<const std::uint8_t> data) {
  AppendResult result;
  if (name.size() > maxStoredNameLength) {
    result.error = "the name is " + std::to_string(name.size()) + " bytes long; at most " +
                   std::to_string(maxStoredNameLength) + " fit";
    return result;
  }
  if (data.size() > maxRecordLength) {
    result.error = "the picture is " + std::to_string(data.size()) + " bytes long; a record holds at most " +
                   std::to_string(maxRecordLength);
    return result;
  }
  auto length = static_cast<std::uint16_t>(data.size());
  auto field = lengthField(length);
  if (!field) {
    // 1000 and more ending in 0 cannot be written; ^Z one byte later shows nothing.
    result.padded = true;
    field = lengthField(++length);
  }
  archive.insert(archive.end(), field->begin(), field->end());
  archive.push_back(static_cast<std::uint8_t>(name.size()));
  archive.insert(archive.end(), name.begin(), name.end());
  archive.insert(archive.end(), data.begin(), data.end());
  if (result.padded) archive.push_back(0x1a);
  return result;
}

void showArchiveScreen(const OutputChannel& channel, platform::Files& files, std::string_view recordName) {
  const std::string wanted = comparisonName(recordName);
  GameArchive archive(files);
  ArchiveScan scan(archive);
  // No index: every show scans from the start, and the first record of the name wins.
  while (const auto header = scan.next()) {
    if (comparisonName(header->storedName) == wanted) {
      // Each byte goes out as it is read, 00h and 1Ah included; a record cut short by the end
      // of the file shows what is there.
      for (const std::uint8_t byte : scan.data()) sendChar(channel, byte);
      return;
    }
  }
  // Decided: the end of the archive without the wanted name, or a cut-off header, stops the
  // scan; the screen keeps what it shows.
}

void showLogo(OutputChannel& channel, platform::Machine& machine, std::uint8_t lastKey) {
  setUpChannel(channel, machine.standardOutput, machine.serial, lastKey);
  showArchiveScreen(channel, machine.files, "LOGO    ");
}

}  // namespace bravik::screen
