/*
 * Feeds short fixed arrays to a ByteReader to pin down its little-endian order and what a read
 * past the end does: the missing data counts as zero or as an empty span, and the failure flag
 * stays set from then on.
 */
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include <array>

namespace bravik::platform {
namespace {

TEST(ByteReader, ReadsLittleEndianAndFailsStickyPastTheEnd) {
  const std::array<std::uint8_t, 3> data{0x34, 0x12, 0x7f};
  ByteReader reader(data);
  EXPECT_EQ(reader.u16le(), 0x1234);
  EXPECT_EQ(reader.u8(), 0x7f);
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(reader.u8(), 0);
  EXPECT_TRUE(reader.failed());
  reader.seek(0);
  EXPECT_EQ(reader.u8(), 0x34);
  EXPECT_TRUE(reader.failed()) << "the failure flag is sticky";
}

TEST(ByteReader, ThirtyTwoBitValuesAreLittleEndianAndAShortOneFails) {
  const std::array<std::uint8_t, 7> data{0x78, 0x56, 0x34, 0x12, 0xff, 0xee, 0xdd};
  ByteReader reader(data);
  EXPECT_EQ(reader.u32le(), 0x12345678u);
  EXPECT_FALSE(reader.failed());
  // Three bytes are left, ff ee dd, so the absent fourth one becomes the top byte.
  EXPECT_EQ(reader.u32le(), 0x00ddeeffu) << "the missing byte reads as zero";
  EXPECT_TRUE(reader.failed());
}

TEST(ByteReader, BytesBeyondTheEndGiveAnEmptySpan) {
  const std::array<std::uint8_t, 4> data{1, 2, 3, 4};
  ByteReader reader(data);
  EXPECT_EQ(reader.bytes(3).size(), 3u);
  EXPECT_TRUE(reader.bytes(2).empty());
  EXPECT_TRUE(reader.failed());
  // The failed request for two bytes also uses up the single byte that was left.
  EXPECT_TRUE(reader.atEnd());
}

}  // namespace
}  // namespace bravik::platform
