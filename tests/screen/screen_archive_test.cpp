/*
 * Checks the archive of named screens: reading and writing its length fields, finding a record by
 * name, sending its data to the output channel, and listing and appending records. A record is a
 * 4-character length, one byte of name length, the name and then the data, with no index, so a
 * lookup walks from record to record. A wrongly read length would therefore put every later header
 * in the wrong place. Damaged archives end the show quietly, while a missing file or a failed read
 * raises ProgramExit.
 */
#include "screen/screen_archive.h"

#include <gtest/gtest.h>

#include "platform/exit.h"
#include "screen/fakes.h"
#include "scripted/memory_files.h"

namespace bravik::screen {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// One record exactly as stored: the 4 field characters, the name length, name, data.
Bytes record(std::string_view field, std::string_view name, std::string_view data) {
  Bytes out = bytesOf(field);
  // One byte holds the name length, so a name here can have at most 255 characters.
  out.push_back(static_cast<std::uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

class ScreenArchive : public testing::Test {
 protected:
  // Key 0 makes the channel console only, so whatever a show sends ends up in console.bytes.
  void SetUp() override { setUpChannel(channel, console, serial, 0); }
  // Stores the archive under the name the show looks for and returns what that single show sent;
  // clearing the console first keeps earlier output out of the comparison.
  std::string show(const Bytes& archive, std::string_view name) {
    files.files[std::string(archiveFileName)] = archive;
    console.bytes.clear();
    showArchiveScreen(channel, files, name);
    return std::string(console.bytes.begin(), console.bytes.end());
  }
  fakes::RecordingOutput console;
  fakes::RecordingSerial serial;
  scripted::MemoryFiles files;
  OutputChannel channel;
};

TEST(ArchiveLengthField, ReadsByTheLengthRule) {
  struct Row {
    const char* field;
    std::uint16_t length;
  };
  // A character that is not a digit counts as 0, and when the fourth place comes to 0 the first
  // three digits alone are the number. So "1230" is 123 and "0120" is 12, but "12 4" is 1000 + 200
  // + 0 + 4 = 1204.
  const Row rows[] = {{"1234", 1234}, {"123 ", 123}, {"1230", 123},          {"0123", 123},
                      {"0120", 12},   {"057 ", 57},  {"12 4", 1204},         {"    ", 0},
                      {"9999", 9999}, {"AB7x", 7},   {"\x1a\x1a\x1a\x1a", 0}};
  for (const Row& row : rows) {
    const Bytes field = bytesOf(row.field);
    EXPECT_EQ(lengthFromField(std::span<const std::uint8_t, 4>(field.data(), 4)), row.length) << row.field;
  }
}

TEST(ArchiveLengthField, EveryWritableLengthReadsBack) {
  for (int length = 0; length <= 10000; ++length) {
    const auto field = lengthField(static_cast<std::uint16_t>(length));
    // From 1000 up the fourth place is needed, and a 0 there would be dropped on reading: 1230
    // would come back as 123. Those lengths, and 10000 with its five digits, have no field.
    const bool writable = length <= 9999 && (length < 1000 || length % 10 != 0);
    ASSERT_EQ(field.has_value(), writable) << length;
    if (field) {
      ASSERT_EQ(lengthFromField(*field), length);
    }
  }
  EXPECT_EQ(*lengthField(57), (std::array<std::uint8_t, 4>{'0', '5', '7', ' '}));
}

TEST_F(ScreenArchive, NamesCompareAsEightBlankPaddedCharacters) {
  const Bytes archive =
      join({record("003 ", "LOGO", "log"), record("003 ", "HACKER  xy", "hak"), record("003 ", "maniac", "low"),
            record("003 ", "MANIAC", "man"), record("003 ", "P1", "one")});
  EXPECT_EQ(show(archive, "LOGO    "), "log");
  EXPECT_EQ(show(archive, "HACKER  "), "hak");
  EXPECT_EQ(show(archive, "MANIAC  "), "man");  // the lower-case name does not match
  EXPECT_EQ(show(archive, "P1      "), "one");
  EXPECT_EQ(show(archive, "P1"), "one");
  // Only the first eight stored characters count. "HACKER  xy" is compared as "HACKER" and two
  // blanks, so its xy never takes part and this name finds nothing.
  EXPECT_EQ(show(archive, "HACKERxy"), "");
}

TEST_F(ScreenArchive, FirstOfTwoRecordsWithTheSameNameWins) {
  const Bytes archive = join({record("005 ", "P2", "first"), record("006 ", "P2", "second")});
  EXPECT_EQ(show(archive, "P2      "), "first");
  EXPECT_EQ(show(archive, "P2      "), "first");
  // The archive is small enough for one read per show, so two reads mean that nothing was kept
  // from the first show.
  EXPECT_EQ(files.reads, 2);  // a scan from the start on every show
}

TEST_F(ScreenArchive, LengthFieldsSkipTheRightNumberOfBytes) {
  const std::string big(1234, 'b');
  const Bytes archive = join({record("1234", "BIG", big), record("0120", "TWELVE", "123456789012"),
                              record("12 4", "ODD", std::string(1204, 'o')), record("002 ", "END", "ok")});
  EXPECT_EQ(show(archive, "BIG"), big);
  EXPECT_EQ(show(archive, "TWELVE"), "123456789012");
  // END is reached only if all three lengths before it were read correctly; taking "0120" as 120,
  // for example, would jump far past the twelve bytes of data.
  EXPECT_EQ(show(archive, "END"), "ok");
}

TEST_F(ScreenArchive, ZeroLengthRecordShowsNothing) {
  const Bytes archive = join({record("000 ", "HIGH", ""), record("001 ", "P3", "3")});
  EXPECT_EQ(show(archive, "HIGH    "), "");
  // P3 is still found after the empty record, since a zero length moves the scan on by the header
  // and name alone.
  EXPECT_EQ(show(archive, "P3      "), "3");
}

TEST_F(ScreenArchive, BytesArePassedOnAsRead) {
  // The count of 10 keeps the NUL and what follows it. Neither the NUL nor the 0x1a may end the
  // output early.
  const std::string data("\x1b[2J\0\x1a\r\n\xdb\xff", 10);
  EXPECT_EQ(show(record("010 ", "DRUG", data), "DRUG    "), data);
}

TEST_F(ScreenArchive, MissingRecordOrDamagedTailEndsTheShow) {
  const Bytes good = record("002 ", "P4", "p4");
  EXPECT_EQ(show(good, "ORGAN   "), "");
  // A cut-off header after a whole record.
  EXPECT_EQ(show(join({good, bytesOf("12")}), "ORGAN   "), "");
  // A name length running past the end.
  EXPECT_EQ(show(join({good, bytesOf("001 \x09SN")}), "SNORP   "), "");
  // Data cut short: what is there is shown.
  EXPECT_EQ(show(record("009 ", "SNORP", "abc"), "SNORP   "), "abc");
  // An archive that exists but is empty shows nothing; one that does not exist stops the program
  // instead.
  EXPECT_EQ(show({}, "LOGO    "), "");
}

// An archive far larger than any window, made up as it is read so that the test holds none of
// it: 3,000 records of 9,999 bytes (30 MB), then LOGO. The show finds it a window at a time.
TEST_F(ScreenArchive, AnArchiveOfAnySizeIsScannedAWindowAtATime) {
  constexpr std::uint64_t fillers = 3'000;
  const Bytes filler = record("9999", "P1xxxxxxxx", std::string(9999, 'f'));
  const Bytes logo = record("004 ", "LOGO", "LOGO");
  // A filler takes 4 + 1 + 10 + 9999 = 10,014 bytes, so 3,000 of them and the 13 bytes of LOGO
  // make 30,042,013.
  const std::uint64_t length = fillers * filler.size() + logo.size();
  struct Generated : scripted::MemoryFiles {
    // A local struct cannot use the variables of the function around it, so they are passed in.
    // The two records are held by reference and must outlive this object.
    Generated(const Bytes& f, const Bytes& l, std::uint64_t n) : filler(f), logo(l), fillerEnd(n * f.size()) {}
    platform::FileRead read(std::string_view, platform::OpenMode, std::size_t limit,
                            std::uint64_t offset) override {
      // Keeps the size asked for, not the size returned, so one request for the whole file would
      // be noticed even near its end.
      largestRead = std::max(largestRead, limit);
      ++windows;
      platform::FileRead file;
      file.opened = true;
      file.length = fillerEnd + logo.size();
      // Below fillerEnd the remainder gives the place inside the repeated record; from there on
      // the bytes come from LOGO. The loop stops at the limit or at the end of the file, so the
      // last window may be short.
      for (std::uint64_t at = offset; at < file.length && file.bytes.size() < limit; ++at)
        file.bytes.push_back(at < fillerEnd ? filler[at % filler.size()] : logo[at - fillerEnd]);
      return file;
    }
    const Bytes& filler;
    const Bytes& logo;
    std::uint64_t fillerEnd;
    std::size_t largestRead = 0;
    int windows = 0;
  } archive(filler, logo, fillers);
  console.bytes.clear();
  showArchiveScreen(channel, archive, "LOGO    ");
  EXPECT_EQ(std::string(console.bytes.begin(), console.bytes.end()), "LOGO");
  EXPECT_LE(archive.largestRead, archiveWindow);
  // The number of reads times the window size must exceed half the length, about 15 million bytes,
  // which a scan that jumped over the data would not reach.
  EXPECT_GT(static_cast<std::uint64_t>(archive.windows) * archiveWindow, length / 2) << "read, not skipped over";
}

TEST_F(ScreenArchive, MissingArchiveStopsWithExitStatusTwo) {
  try {
    showArchiveScreen(channel, files, "LOGO    ");
    FAIL() << "no error";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 2);
    EXPECT_NE(exit.report.find("Ansi.dat"), std::string::npos);
  }
}

TEST_F(ScreenArchive, ReadFailureStopsWithItsErrorNumber) {
  files.files[std::string(archiveFileName)] = record("001 ", "P1", "x");
  files.fail(scripted::FileStep::read, 30);
  try {
    showArchiveScreen(channel, files, "P1      ");
    FAIL() << "no error";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 30);
  }
  // The error comes before any byte is sent, so no part of a picture is left on the console.
  EXPECT_TRUE(console.bytes.empty());
}

TEST(ArchiveListingAndPacking, RoundTripsNamesLengthsAndOffsets) {
  Bytes archive;
  const Bytes small = bytesOf("hi");
  const Bytes thousand(1000, 'x');
  const Bytes odd(1001, 'y');
  EXPECT_TRUE(appendRecord(archive, "LOGO", small).error.empty());
  const AppendResult padded = appendRecord(archive, "P1", thousand);
  EXPECT_TRUE(padded.error.empty());
  // A length of 1000 ends in 0 and has no field, so one byte is added and the record is stored as
  // 1001. The odd record already has that length and needs no padding.
  EXPECT_TRUE(padded.padded);
  EXPECT_FALSE(appendRecord(archive, std::string(10, 'N'), odd).padded);

  const ArchiveListing listing = listArchive(archive);
  ASSERT_EQ(listing.records.size(), 3U);
  EXPECT_FALSE(listing.damagedTail);
  EXPECT_EQ(listing.records[0].offset, 0U);
  EXPECT_EQ(listing.records[0].storedName, "LOGO");
  EXPECT_EQ(listing.records[1].offset, 4U + 1 + 4 + 2);
  EXPECT_EQ(listing.records[1].length, 1001);
  EXPECT_EQ(listing.records[1].data.back(), 0x1a);  // the byte that shows nothing
  EXPECT_EQ(listing.records[2].storedName, std::string(10, 'N'));
  EXPECT_EQ(listing.records[2].length, 1001);

  archive.resize(archive.size() - 5);
  const ArchiveListing cut = listArchive(archive);
  EXPECT_TRUE(cut.damagedTail);
  // Five bytes are gone from the end of the third record's data, yet the tail is counted from that
  // record's start, not from the place of the cut.
  EXPECT_EQ(cut.tailOffset, listing.records[2].offset);
}

TEST(ArchiveListingAndPacking, RefusesLongNamesAndRecords) {
  Bytes archive;
  EXPECT_FALSE(appendRecord(archive, std::string(256, 'n'), {}).error.empty());
  EXPECT_TRUE(appendRecord(archive, std::string(255, 'n'), {}).error.empty());
  const Bytes big(10000, 'x');
  EXPECT_FALSE(appendRecord(archive, "BIG", big).error.empty());
  const Bytes max(9999, 'x');
  EXPECT_TRUE(appendRecord(archive, "MAX", max).error.empty());
  // 9990 ends in 0: padded to 9991.
  const Bytes tens(9990, 'x');
  EXPECT_TRUE(appendRecord(archive, "TENS", tens).padded);
  // The three records are the 255-character name, MAX and TENS; the two refused calls added none.
  EXPECT_EQ(listArchive(archive).records.size(), 3U);
}

}  // namespace
}  // namespace bravik::screen
