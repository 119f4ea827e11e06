#include "screen/screen_archive.h"

#include "platform/byte_reader.h"
#include "platform/exit.h"

namespace bravik::screen {
namespace {

int digitValue(std::uint8_t c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

struct RecordHeader {
  std::uint16_t length = 0;
  std::string storedName;
};

// One header, or nothing when the bytes end inside it.
std::optional<RecordHeader> readHeader(platform::ByteReader& reader) {
  const auto field = reader.bytes(4);
  const std::uint8_t nameLength = reader.u8();
  const auto name = reader.bytes(nameLength);
  if (reader.failed()) return std::nullopt;
  RecordHeader header;
  header.length = lengthFromField(std::span<const std::uint8_t, 4>(field.data(), 4));
  header.storedName.assign(name.begin(), name.end());
  return header;
}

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
  if (length < 1000) return std::array{digit(length / 100), digit(length / 10), digit(length),
                                       std::uint8_t{' '}};
  if (length % 10 == 0) return std::nullopt;
  return std::array{digit(length / 1000), digit(length / 100), digit(length / 10),
                    digit(length)};
}

std::string comparisonName(std::string_view storedName) {
  std::string name(recordNameLength, ' ');
  name.replace(0, std::min(storedName.size(), recordNameLength),
               storedName.substr(0, recordNameLength));
  return name;
}

ArchiveListing listArchive(std::span<const std::uint8_t> archive) {
  ArchiveListing listing;
  platform::ByteReader reader(archive);
  while (!reader.atEnd()) {
    const std::size_t offset = reader.position();
    const auto header = readHeader(reader);
    if (!header) {
      listing.damagedTail = true;
      listing.tailOffset = offset;
      break;
    }
    ArchiveRecord record{offset, header->length, header->storedName, {}};
    const std::size_t available = std::min<std::size_t>(header->length, reader.remaining());
    record.data = reader.bytes(available);
    listing.records.push_back(record);
    if (available < header->length) {
      listing.damagedTail = true;
      listing.tailOffset = offset;
      break;
    }
  }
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
    result.error = "the picture is " + std::to_string(data.size()) +
                   " bytes long; a record holds at most " + std::to_string(maxRecordLength);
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

void showArchiveScreen(const OutputChannel& channel, platform::Files& files,
                       std::string_view recordName) {
  const platform::FileRead file = files.read(archiveFileName, platform::OpenMode::read);
  if (!file.opened) platform::runtimeError(file.error, "opening", archiveFileName);
  if (file.error != 0) platform::runtimeError(file.error, "reading", archiveFileName);
  const std::string wanted = comparisonName(recordName);
  platform::ByteReader reader(file.bytes);
  // No index: every show scans from the start, and the first record of the name wins.
  while (!reader.atEnd()) {
    const auto header = readHeader(reader);
    if (!header) return;  // a cut-off header ends the archive
    if (comparisonName(header->storedName) == wanted) {
      // Each byte goes out as it is read, 00h and 1Ah included; a record cut short by the end
      // of the file shows what is there.
      const std::size_t available = std::min<std::size_t>(header->length, reader.remaining());
      for (std::uint8_t byte : reader.bytes(available)) sendChar(channel, byte);
      return;
    }
    reader.skip(std::min<std::size_t>(header->length, reader.remaining()));
  }
  // Decided: the end of the archive without the wanted name stops the scan; the screen keeps
  // what it shows.
}

void showLogo(OutputChannel& channel, platform::Machine& machine, std::uint8_t lastKey) {
  setUpChannel(channel, machine.standardOutput, machine.serial, lastKey);
  showArchiveScreen(channel, machine.files, "LOGO    ");
}

}  // namespace bravik::screen
