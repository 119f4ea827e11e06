#include "window/psf_font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "window_fixture.h"

namespace bravik::window {
namespace {

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putUtf8(std::vector<std::uint8_t>& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<std::uint8_t>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  }
}

// Glyph g of the fixtures: every row holds g + row, so each glyph is recognisable.
std::uint8_t fixtureRow(std::size_t glyph, int row) { return static_cast<std::uint8_t>(glyph + static_cast<std::size_t>(row)); }

// A PSF2 font of `count` glyphs, 8 pixels wide; glyph g stands for the code points table[g].
std::vector<std::uint8_t> psf2(int height, const std::vector<std::vector<char32_t>>& table, std::uint32_t width = 8) {
  std::vector<std::uint8_t> out{0x72, 0xB5, 0x4A, 0x86};
  putU32(out, 0);
  putU32(out, 32);
  putU32(out, table.empty() ? 0 : 1);
  const std::size_t count = table.empty() ? 256 : table.size();
  putU32(out, static_cast<std::uint32_t>(count));
  putU32(out, static_cast<std::uint32_t>(height));
  putU32(out, static_cast<std::uint32_t>(height));
  putU32(out, width);
  for (std::size_t g = 0; g < count; ++g)
    for (int y = 0; y < height; ++y) out.push_back(fixtureRow(g, y));
  for (const auto& codes : table) {
    for (const char32_t c : codes) putUtf8(out, c);
    out.push_back(0xFE);  // a sequence follows: never taken as a code point of its own
    putUtf8(out, U'Q');
    putUtf8(out, 0x0301);
    out.push_back(0xFF);
  }
  return out;
}

// A PSF1 font of 256 glyphs with a table giving glyph g the code points table[g].
std::vector<std::uint8_t> psf1(int height, const std::vector<std::vector<char32_t>>& table) {
  std::vector<std::uint8_t> out{0x36, 0x04, static_cast<std::uint8_t>(table.empty() ? 0x00 : 0x02),
                                static_cast<std::uint8_t>(height)};
  for (std::size_t g = 0; g < 256; ++g)
    for (int y = 0; y < height; ++y) out.push_back(fixtureRow(g, y));
  for (std::size_t g = 0; g < table.size(); ++g) {
    for (const char32_t c : table[g]) {
      out.push_back(static_cast<std::uint8_t>(c & 0xFF));
      out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    out.push_back(0xFF);
    out.push_back(0xFF);
  }
  return out;
}

std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& data) {
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<std::uint8_t> out(deflateBound(&s, static_cast<uLong>(data.size())) + 32);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// A table in which glyph g (from 0) stands for the code point of CP437 character 255 - g:
// the reverse order, so mapping by table is told apart from mapping by position.
std::vector<std::vector<char32_t>> reversedTable() {
  std::vector<std::vector<char32_t>> table(256);
  for (std::size_t g = 0; g < 256; ++g) table[g] = {platform::cp437ToUnicode[255 - g]};
  table[255 - 0x20].push_back(0x00A0);  // the blank also stands for the no-break space
  return table;
}

TEST(PsfFont, BothFormatsPlainAndGzippedMapCp437ThroughTheUnicodeTable) {
  const auto table = reversedTable();
  for (const auto& file : {psf1(16, table), psf2(16, table), gzip(psf1(8, table)), gzip(psf2(14, table))}) {
    const PsfFont font = parsePsf(file);
    const CellFont cells = cp437Font(font);
    // FFh (the no-break space) is found through the table's own U+00A0 entry or the blank
    EXPECT_EQ(cells.missing(), 0);
    EXPECT_EQ(cells.row('A', 0), fixtureRow(255 - 'A', 0));
    EXPECT_EQ(cells.row(0xC4, 3), fixtureRow(255 - 0xC4, 3));
    EXPECT_EQ(cells.row(0x01, cells.height - 1), fixtureRow(254, cells.height - 1));
  }
}

TEST(PsfFont, AFontWithoutATableIsTakenInCp437Order) {
  for (const auto& file : {psf1(16, {}), psf2(8, {})}) {
    const CellFont cells = cp437Font(parsePsf(file));
    EXPECT_EQ(cells.missing(), 0);
    EXPECT_EQ(cells.row('A', 2), fixtureRow('A', 2));
  }
}

TEST(PsfFont, MissingGlyphsAreBlankAndComeFromTheNextFont) {
  // The first font knows only 'A' (glyph 0) and the right-pointing triangle under the name of
  // its look-alike U+25B6.
  std::vector<std::vector<char32_t>> few{{U'A'}, {0x25B6}};
  CellFont cells = cp437Font(parsePsf(psf2(16, few)));
  EXPECT_EQ(cells.missing(), 254);
  EXPECT_EQ(cells.row('A', 1), fixtureRow(0, 1));
  EXPECT_EQ(cells.row(0x10, 1), fixtureRow(1, 1)) << "10h (U+25BA) shown with its look-alike";
  EXPECT_EQ(cells.row('B', 1), 0) << "a missing glyph is blank";
  EXPECT_EQ(addMissingGlyphs(cells, parsePsf(psf1(16, reversedTable()))), 254);
  EXPECT_EQ(cells.missing(), 0);
  EXPECT_EQ(cells.row('A', 1), fixtureRow(0, 1)) << "glyphs already there stay";
  EXPECT_EQ(cells.row('B', 1), fixtureRow(255 - 'B', 1));
  EXPECT_EQ(addMissingGlyphs(cells, parsePsf(psf1(8, reversedTable()))), 0) << "another height lends nothing";
}

TEST(PsfFont, BrokenFilesGiveAClearErrorNeverACrash) {
  auto truncated = psf2(16, reversedTable());
  truncated.resize(32 + 100);
  auto tooWide = psf2(16, {}, 9);
  auto hugeCount = psf2(16, {});
  hugeCount[16] = 0xFF;  // glyph count far beyond the data
  hugeCount[17] = 0xFF;
  auto badGzip = gzip(psf1(16, {}));
  badGzip.resize(badGzip.size() / 2);
  auto shortHeader = psf2(16, {});
  shortHeader.resize(20);
  const std::vector<std::vector<std::uint8_t>> broken{
      truncated, tooWide, hugeCount, badGzip, shortHeader, {}, {0x36}, {0x36, 0x04, 0x00, 0x00}, {'n', 'o', 't', ' '}};
  for (const auto& file : broken) EXPECT_THROW(parsePsf(file), FontError) << "file of " << file.size() << " bytes";
  // A table cut short keeps the glyphs it reached.
  auto cutTable = psf1(16, reversedTable());
  cutTable.resize(cutTable.size() - 300);
  const PsfFont font = parsePsf(cutTable);
  EXPECT_EQ(font.glyphCount(), 256u);
  EXPECT_GT(cp437Font(font).missing(), 0);
}

TEST(PsfFont, NoFontFoundSaysWhatWasLookedFor) {
  std::string why;
  EXPECT_FALSE(findVgaFonts({"/nonexistent/fonts"}, why).has_value());
  EXPECT_NE(why.find("Uni2-VGA16.psf.gz"), std::string::npos) << why;
  EXPECT_NE(why.find("/nonexistent/fonts"), std::string::npos) << why;
  EXPECT_NE(why.find("console-setup-linux"), std::string::npos) << why;
}

TEST(PsfFont, AFolderOfOwnFontsIsUsed) {
  const auto folder = std::filesystem::temp_directory_path() / ("bravik-fonts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
  };
  write(textFontNames()[0], gzip(psf1(16, reversedTable())));
  write(graphicsFontNames()[0], gzip(psf2(8, {})));
  std::string why;
  const auto fonts = findVgaFonts({folder}, why);
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(fonts.has_value()) << why;
  EXPECT_EQ(fonts->text.height, 16);
  EXPECT_EQ(fonts->graphics.height, 8);
  EXPECT_EQ(fonts->text.row('A', 5), fixtureRow(255 - 'A', 5));
  EXPECT_EQ(fonts->graphics.row('A', 5), fixtureRow('A', 5));
}

TEST(PsfFont, TheSystemFontsHoldAllOfCp437InTheTextMode) {
  BRAVIK_REQUIRE_SYSTEM_FONTS(fonts);
  EXPECT_EQ(fonts->text.height, 16);
  EXPECT_EQ(fonts->graphics.height, 8);
  EXPECT_EQ(fonts->text.missing(), 0);
  EXPECT_LE(fonts->graphics.missing(), 8) << "the 8x8 fonts lack a few rare symbols";
  for (const int c : {0x41, 0x61, 0x30, 0xC4, 0xDB, 0xB0, 0x03})
    EXPECT_TRUE(fonts->graphics.present[static_cast<std::size_t>(c)]) << "character " << c;
}

}  // namespace
}  // namespace bravik::window
