#include "window/psf_font.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "window_fixture.h"

namespace bravik::window {
namespace {

const platform::CodePage cp437 = platform::CodePage::cp437();
const platform::CodePage cp865 = platform::CodePage::cp865();

CellFont cellFontOf(const std::vector<PsfFont>& fonts, platform::CodePage codePage = cp437) {
  return cellFont(fonts, codePage);
}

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
std::uint8_t fixtureRow(std::size_t glyph, int row) {
  return static_cast<std::uint8_t>(glyph + static_cast<std::size_t>(row));
}

// A PSF2 font of `count` glyphs, 8 pixels wide; glyph g stands for the code points table[g].
// Its rows are those of fixtureRow, plus `base` to tell two fonts apart.
std::vector<std::uint8_t> psf2(int height, const std::vector<std::vector<char32_t>>& table,
                               std::uint32_t width = 8, std::uint8_t base = 0) {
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
    for (int y = 0; y < height; ++y) out.push_back(static_cast<std::uint8_t>(fixtureRow(g, y) + base));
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
    const CellFont cells = cellFontOf({font});
    // FFh (the no-break space) is found through the table's own U+00A0 entry or the blank
    EXPECT_EQ(cells.missing(), 0);
    EXPECT_EQ(cells.row('A', 0), fixtureRow(255 - 'A', 0));
    EXPECT_EQ(cells.row(0xC4, 3), fixtureRow(255 - 0xC4, 3));
    EXPECT_EQ(cells.row(0x01, cells.height - 1), fixtureRow(254, cells.height - 1));
  }
}

TEST(PsfFont, AFontWithoutATableIsTakenInCp437Order) {
  for (const auto& file : {psf1(16, {}), psf2(8, {})}) {
    const CellFont cells = cellFontOf({parsePsf(file)});
    EXPECT_EQ(cells.missing(), 0);
    EXPECT_EQ(cells.row('A', 2), fixtureRow('A', 2));
  }
}

TEST(PsfFont, MissingGlyphsAreBlankAndComeFromTheNextFont) {
  // The first font knows only 'A' (glyph 0) and the right-pointing triangle under the name of
  // its look-alike U+25B6.
  const PsfFont few = parsePsf(psf2(16, {{U'A'}, {0x25B6}}));
  const CellFont alone = cellFontOf({few});
  EXPECT_EQ(alone.missing(), 254);
  EXPECT_EQ(alone.row('A', 1), fixtureRow(0, 1));
  EXPECT_EQ(alone.row(0x10, 1), fixtureRow(1, 1)) << "10h (U+25BA) shown with its look-alike";
  EXPECT_EQ(alone.row('B', 1), 0) << "a missing glyph is blank";
  const CellFont completed = cellFontOf({few, parsePsf(psf1(16, reversedTable()))});
  EXPECT_EQ(completed.missing(), 0);
  EXPECT_EQ(completed.row('A', 1), fixtureRow(0, 1)) << "the first font's glyph, where both have one";
  EXPECT_EQ(completed.row('B', 1), fixtureRow(255 - 'B', 1));
  EXPECT_EQ(completed.row(0x10, 1), fixtureRow(255 - 0x10, 1))
      << "the character's own code point before a look-alike's";
  EXPECT_EQ(cellFontOf({few, parsePsf(psf1(8, reversedTable()))}).missing(), 254)
      << "another height lends nothing";
}

// The console fonts' stand-ins: a glyph that a font gives to another character too loses to
// a glyph of the character's own, even in a later font.
TEST(PsfFont, AGlyphOfTheCharactersOwnBeatsOneSharedWithAnother) {
  // Like Uni2-VGA16: the arrow also stands for the triangle, the single line for the double.
  const PsfFont first = parsePsf(psf2(16, {{0x2192, 0x25B6}, {0x2500, 0x2550}, {0x03C6}}));
  // Like FullGreek-VGA16: a triangle and a double line of their own; a slashed circle.
  constexpr std::uint8_t second = 100;  // added to the second font's rows
  const CellFont cells = cellFontOf({first, parsePsf(psf2(16, {{0x25B6}, {0x2550}, {0x2205}}, 8, second))});
  EXPECT_EQ(cells.row(0x10, 3), fixtureRow(0, 3) + second) << "10h: the second font's triangle";
  EXPECT_EQ(cells.row(0x1A, 3), fixtureRow(0, 3)) << "1Ah keeps the first font's arrow";
  EXPECT_EQ(cells.row(0xCD, 3), fixtureRow(1, 3) + second) << "CDh: the second font's double line";
  EXPECT_EQ(cells.row(0xC4, 3), fixtureRow(1, 3)) << "C4h keeps the first font's single line";
  EXPECT_EQ(cells.row(0xED, 3), fixtureRow(2, 3) + second) << "EDh: the VGA's slashed circle before the Greek phi";
}

TEST(PsfFont, TheNordicCodePageTakesTheGlyphsOfItsOwnLetters) {
  const PsfFont font = parsePsf(psf2(16, {{0x00A2}, {0x00F8}, {0x00D8}, {0x00A4}, {0x00BB}}));
  const CellFont nordic = cellFontOf({font}, cp865);
  EXPECT_EQ(nordic.row(0x9B, 2), fixtureRow(1, 2)) << "9Bh is ø";
  EXPECT_EQ(nordic.row(0x9D, 2), fixtureRow(2, 2)) << "9Dh is Ø";
  EXPECT_EQ(nordic.row(0xAF, 2), fixtureRow(3, 2)) << "AFh is ¤";
  const CellFont pc = cellFontOf({font}, cp437);
  EXPECT_EQ(pc.row(0x9B, 2), fixtureRow(0, 2)) << "9Bh is ¢ in 437";
  EXPECT_EQ(pc.row(0xAF, 2), fixtureRow(4, 2)) << "AFh is » in 437";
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
      truncated,           tooWide, hugeCount, badGzip, shortHeader, {}, {0x36}, {0x36, 0x04, 0x00, 0x00},
      {'n', 'o', 't', ' '}};
  for (const auto& file : broken) EXPECT_THROW(parsePsf(file), FontError) << "file of " << file.size() << " bytes";
  // A table cut short keeps the glyphs it reached.
  auto cutTable = psf1(16, reversedTable());
  cutTable.resize(cutTable.size() - 300);
  const PsfFont font = parsePsf(cutTable);
  EXPECT_EQ(font.glyphCount(), 256u);
  EXPECT_GT(cellFontOf({font}).missing(), 0);
}

TEST(PsfFont, NoFontFoundSaysWhatWasLookedFor) {
  std::string why;
  EXPECT_FALSE(findVgaFonts({"/nonexistent/fonts"}, cp437, why).has_value());
  EXPECT_NE(why.find("Uni2-VGA16.psf.gz"), std::string::npos) << why;
  EXPECT_NE(why.find("/nonexistent/fonts"), std::string::npos) << why;
  EXPECT_NE(why.find("console-setup-linux"), std::string::npos) << why;
}

TEST(PsfFont, AFolderOfOwnFontsIsUsed) {
  const auto folder = std::filesystem::temp_directory_path() / ("bravik-fonts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(textFontNames()[0], gzip(psf1(16, reversedTable())));
  write(graphicsFontNames()[0], gzip(psf2(8, {})));
  std::string why;
  const auto fonts = findVgaFonts({folder}, cp437, why);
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

// The lit pixels of one row as a run [first, last] (columns 0-7 from the left), or nothing for
// a blank row; a row of several runs gives first > last.
struct Run {
  int first = 0;
  int last = -1;
  int width() const { return last - first + 1; }
};
std::optional<Run> runOf(std::uint8_t row) {
  if (row == 0) return std::nullopt;
  Run run{8, -1};
  for (int x = 0; x < 8; ++x)
    if ((row & (0x80 >> x)) != 0) run = {std::min(run.first, x), std::max(run.last, x)};
  if (std::popcount(row) != run.width()) return Run{1, 0};  // not one run
  return run;
}
std::vector<Run> runs(const CellFont& font, std::uint8_t character) {
  std::vector<Run> out;
  for (int y = 0; y < font.height; ++y)
    if (const auto run = runOf(font.row(character, y))) out.push_back(*run);
  return out;
}
bool oneRunEach(const std::vector<Run>& rs) {
  return std::all_of(rs.begin(), rs.end(), [](const Run& r) { return r.width() > 0; });
}

// ► and ◄: one run a row, all from the same side, growing to the middle and shrinking again;
// an arrow (a shaft and a head) has runs that start and end anywhere.
bool sidewaysTriangle(const std::vector<Run>& rs, bool pointsRight) {
  if (rs.size() < 5 || !oneRunEach(rs)) return false;
  const int side = pointsRight ? rs.front().first : rs.front().last;
  std::size_t widest = 0;
  for (std::size_t i = 0; i < rs.size(); ++i) {
    if ((pointsRight ? rs[i].first : rs[i].last) != side) return false;
    if (rs[i].width() > rs[widest].width()) widest = i;
  }
  for (std::size_t i = 1; i < rs.size(); ++i)
    if (i <= widest ? rs[i].width() < rs[i - 1].width() : rs[i].width() > rs[i - 1].width()) return false;
  return rs[widest].width() >= 4;
}

// ▲ and ▼: one run a row, wider towards the base without a break (an arrow's shaft is narrower
// than its head).
bool uprightTriangle(std::vector<Run> rs, bool pointsUp) {
  if (!pointsUp) std::reverse(rs.begin(), rs.end());
  if (rs.size() < 4 || !oneRunEach(rs)) return false;
  for (std::size_t i = 1; i < rs.size(); ++i)
    if (rs[i].first > rs[i - 1].first || rs[i].last < rs[i - 1].last) return false;
  return rs.back().width() >= 5;
}

// The glyphs that tell the VGA's shapes from the console fonts' stand-ins, in the text and the
// graphics font alike.
TEST(PsfFont, TheSystemFontsDrawTheTellingGlyphsAsTheVgaDid) {
  BRAVIK_REQUIRE_SYSTEM_FONTS(fonts);
  for (const CellFont* font : {&fonts->text, &fonts->graphics}) {
    SCOPED_TRACE(::testing::Message() << "8x" << font->height);
    EXPECT_TRUE(sidewaysTriangle(runs(*font, 0x10), true)) << "10h, the gallery's name pointer";
    EXPECT_TRUE(sidewaysTriangle(runs(*font, 0x11), false)) << "11h";
    EXPECT_TRUE(uprightTriangle(runs(*font, 0x1E), true)) << "1Eh";
    EXPECT_TRUE(uprightTriangle(runs(*font, 0x1F), false)) << "1Fh";
    EXPECT_EQ(runs(*font, 0xDB).size(), static_cast<std::size_t>(font->height)) << "DBh, the full block";
    for (int y = 0; y < font->height; ++y) EXPECT_EQ(font->row(0xDB, y), 0xFF);
    // The double line is two lines, not the single line CDh stands in for.
    const auto doubleLine = runs(*font, 0xCD);
    ASSERT_EQ(doubleLine.size(), 2u);
    EXPECT_EQ(doubleLine[0].width(), 8);
    EXPECT_NE(runs(*font, 0xCD).size(), runs(*font, 0xC4).size());
  }
}

// 865's letters drawn with the console font's own ø, Ø and ¤; the rest as in 437.
TEST(PsfFont, TheSystemFontsDrawTheNordicLetters) {
  std::string why;
  const auto nordic = findVgaFonts(cp865, why);
  if (!nordic) GTEST_SKIP() << "console fonts not installed: " << why;
  BRAVIK_REQUIRE_SYSTEM_FONTS(fonts);
  EXPECT_EQ(nordic->text.missing(), 0);
  const auto file = std::filesystem::path("/usr/share/consolefonts") / textFontNames()[0];
  if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " not installed";
  const PsfFont psf = loadPsf(file);
  const auto rowsOf = [](const CellFont& font, int c) {
    return std::vector<std::uint8_t>(font.rows.begin() + c * font.height,
                                     font.rows.begin() + (c + 1) * font.height);
  };
  for (const auto& [c, codePoint] :
       {std::pair{0x9B, char32_t{0x00F8}}, std::pair{0x9D, char32_t{0x00D8}}, std::pair{0xAF, char32_t{0x00A4}}}) {
    const auto found = std::find_if(psf.unicode.begin(), psf.unicode.end(), [cp = codePoint](const auto& codes) {
      return std::find(codes.begin(), codes.end(), cp) != codes.end();
    });
    ASSERT_NE(found, psf.unicode.end());
    const auto glyph = static_cast<std::size_t>(found - psf.unicode.begin());
    EXPECT_EQ(rowsOf(nordic->text, c),
              std::vector<std::uint8_t>(psf.rows.begin() + static_cast<std::ptrdiff_t>(glyph * 16),
                                        psf.rows.begin() + static_cast<std::ptrdiff_t>(glyph * 16 + 16)))
        << "character " << c;
    EXPECT_NE(rowsOf(nordic->text, c), rowsOf(fonts->text, c)) << "character " << c << " differs from 437's";
  }
  for (const int c : {int{'A'}, 0x10, 0xCD, 0xED})
    EXPECT_EQ(rowsOf(nordic->text, c), rowsOf(fonts->text, c)) << "character " << c;
}

}  // namespace
}  // namespace bravik::window
