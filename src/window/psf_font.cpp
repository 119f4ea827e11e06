#include "window/psf_font.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include "platform/byte_reader.h"
#include "platform/cp437.h"

namespace bravik::window {
namespace {

// Header values of the PSF formats, from the Linux console's font documentation.
constexpr std::uint8_t psf1Magic0 = 0x36, psf1Magic1 = 0x04;
constexpr std::uint8_t psf1Mode512 = 0x01, psf1ModeHasTable = 0x02, psf1ModeHasSequences = 0x04;
constexpr std::uint16_t psf1Separator = 0xFFFF, psf1StartSequence = 0xFFFE;
constexpr std::array<std::uint8_t, 4> psf2Magic{0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t psf2HasTable = 0x01;
constexpr std::uint8_t psf2Separator = 0xFF, psf2StartSequence = 0xFE;

// Console fonts are a few kilobytes; anything far larger is not one.
constexpr std::size_t largestFontFile = 4u << 20;
constexpr std::uint32_t mostGlyphs = 65536;
constexpr std::uint32_t tallestGlyph = 64;

void readGlyphs(platform::ByteReader& in, std::size_t count, std::size_t height, PsfFont& font) {
  const auto rows = in.bytes(count * height);
  if (in.failed()) throw FontError("the font file ends inside its glyphs");
  font.height = static_cast<int>(height);
  font.rows.assign(rows.begin(), rows.end());
}

PsfFont parsePsf1(platform::ByteReader& in) {
  in.skip(2);
  const std::uint8_t mode = in.u8();
  const std::uint8_t height = in.u8();
  if (height == 0 || height > tallestGlyph) throw FontError("the font's glyph height is out of range");
  const std::size_t count = (mode & psf1Mode512) != 0 ? 512 : 256;
  PsfFont font;
  readGlyphs(in, count, height, font);
  if ((mode & (psf1ModeHasTable | psf1ModeHasSequences)) == 0) return font;
  font.unicode.resize(count);
  for (std::size_t g = 0; g < count && !in.atEnd(); ++g) {
    bool inSequence = false;  // sequences (a glyph for several code points) are not used
    for (;;) {
      const std::uint16_t value = in.u16le();
      if (in.failed() || value == psf1Separator) break;
      if (value == psf1StartSequence) inSequence = true;
      else if (!inSequence) font.unicode[g].push_back(value);
    }
  }
  return font;
}

// One UTF-8 character of a PSF2 table; nothing for a malformed one (its lead byte is dropped).
std::optional<char32_t> utf8(platform::ByteReader& in, std::uint8_t lead) {
  int length = 0;
  char32_t value = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    value = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    value = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    value = lead & 0x07u;
  } else return std::nullopt;
  for (int i = 0; i < length; ++i) {
    const std::uint8_t b = in.u8();
    if ((b & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (b & 0x3Fu);
  }
  return value;
}

PsfFont parsePsf2(platform::ByteReader& in) {
  in.skip(4);
  (void)in.u32le();  // version 0 is the only one; later ones are read the same way
  const std::uint32_t headerSize = in.u32le();
  const std::uint32_t flags = in.u32le();
  const std::uint32_t count = in.u32le();
  const std::uint32_t bytesPerGlyph = in.u32le();
  const std::uint32_t height = in.u32le();
  const std::uint32_t width = in.u32le();
  if (in.failed()) throw FontError("the font file is shorter than its header");
  if (width != 8) throw FontError("the font is " + std::to_string(width) + " pixels wide, not 8");
  if (height == 0 || height > tallestGlyph || bytesPerGlyph != height)
    throw FontError("the font's glyph size is out of range");
  if (count == 0 || count > mostGlyphs) throw FontError("the font's glyph count is out of range");
  in.seek(headerSize);
  PsfFont font;
  readGlyphs(in, count, height, font);
  if ((flags & psf2HasTable) == 0) return font;
  font.unicode.resize(count);
  for (std::size_t g = 0; g < count && !in.atEnd(); ++g) {
    bool inSequence = false;
    while (!in.atEnd()) {
      const std::uint8_t b = in.u8();
      if (b == psf2Separator) break;
      if (b == psf2StartSequence) {
        inSequence = true;
        continue;
      }
      const auto value = utf8(in, b);
      if (value && !inSequence) font.unicode[g].push_back(*value);
    }
  }
  return font;
}

bool isGzip(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// The code points under which a font may carry a character's glyph, the most faithful to the
// VGA's shape first: the character's own, then a look-alike's. The VGA drew EDh as a slashed
// circle and EEh as the round epsilon of the set sign, which the console fonts keep under
// those signs' names; their Greek letters are drawn otherwise.
std::vector<char32_t> shapeNames(char32_t codePoint) {
  switch (codePoint) {
    case 0x00A0: return {0x00A0, 0x0020};  // no-break space
    case 0x2219: return {0x2219, 0x00B7};  // bullet operator, middle dot
    case 0x03B2: return {0x03B2, 0x00DF};
    case 0x00DF: return {0x00DF, 0x03B2};  // sharp s, beta
    case 0x00B5: return {0x00B5, 0x03BC};  // micro sign, mu
    case 0x03A9: return {0x03A9, 0x2126};  // omega, ohm sign
    case 0x03A3: return {0x03A3, 0x2211};  // sigma, n-ary sum
    case 0x03B5: return {0x2208, 0x03B5};  // epsilon: element of first
    case 0x03C6: return {0x2205, 0x03C6};  // phi: empty set first
    case 0x25AC: return {0x25AC, 0x2582};  // black rectangle, lower block
    case 0x25BA: return {0x25BA, 0x25B6};  // black right-pointing pointer, triangle
    case 0x25C4: return {0x25C4, 0x25C0};  // black left-pointing pointer, triangle
    default: return {codePoint};
  }
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FontError("cannot open " + path.string());
  std::vector<std::uint8_t> bytes;
  std::array<char, 65536> chunk{};
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + in.gcount());
    if (bytes.size() > largestFontFile) throw FontError(path.string() + " is too large for a console font");
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> gunzip(std::span<const std::uint8_t> bytes, std::size_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw FontError("cannot start the gzip decoder");
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 16384> chunk{};
  stream.next_in = const_cast<Bytef*>(bytes.data());  // zlib's interface is not const-correct
  stream.avail_in = static_cast<uInt>(bytes.size());
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    result = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk.begin(), chunk.begin() + (chunk.size() - stream.avail_out));
    if (out.size() > limit) result = Z_MEM_ERROR;
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // the data ends too early
  }
  inflateEnd(&stream);
  if (result != Z_STREAM_END) throw FontError("the gzip data is damaged or too large");
  return out;
}

PsfFont parsePsf(std::span<const std::uint8_t> bytes) {
  if (isGzip(bytes)) {
    const auto inflated = gunzip(bytes, largestFontFile);
    return parsePsf(inflated);
  }
  platform::ByteReader in(bytes);
  if (bytes.size() >= 2 && bytes[0] == psf1Magic0 && bytes[1] == psf1Magic1) return parsePsf1(in);
  if (bytes.size() >= 4 && std::equal(psf2Magic.begin(), psf2Magic.end(), bytes.begin())) return parsePsf2(in);
  throw FontError("not a PSF console font");
}

namespace {

void copyGlyph(CellFont& cells, std::size_t character, const PsfFont& font, std::size_t glyph) {
  const auto height = static_cast<std::size_t>(font.height);
  std::copy_n(font.rows.begin() + static_cast<std::ptrdiff_t>(glyph * height), height,
              cells.rows.begin() + static_cast<std::ptrdiff_t>(character * height));
  cells.present[character] = true;
}

// One font's table: each glyph's code points and the glyph of each code point. A font without
// a table is in CP437 order.
struct FontTable {
  explicit FontTable(const PsfFont& f) : font(f) {
    if (f.unicode.empty()) {
      for (std::size_t g = 0; g < 256 && g < f.glyphCount(); ++g) codes.push_back({platform::cp437ToUnicode[g]});
    } else {
      codes = f.unicode;
    }
    for (std::size_t g = 0; g < codes.size(); ++g)
      for (const char32_t c : codes[g]) glyphOf.emplace(c, g);
  }
  const PsfFont& font;
  std::vector<std::vector<char32_t>> codes;
  std::map<char32_t, std::size_t> glyphOf;
};

// Where a glyph for a character was found, and how good a match it is: lower is better.
struct Candidate {
  bool shared = true;    // the glyph stands for another character of the code page too
  std::size_t name = 0;  // index in shapeNames
  std::size_t font = 0;  // index in the fonts
  std::size_t glyph = 0;
  auto rank() const { return std::tie(shared, name, font); }
};

}  // namespace

CellFont cellFont(std::span<const PsfFont> fonts, platform::CodePage codePage) {
  CellFont cells;
  if (fonts.empty()) return cells;
  cells.height = fonts.front().height;
  cells.rows.assign(256 * static_cast<std::size_t>(cells.height), 0);
  std::vector<FontTable> tables;
  for (const PsfFont& font : fonts)
    if (font.height == cells.height) tables.emplace_back(font);
  const auto& characters = codePage.glyphs();
  const auto inCodePage = [&characters](char32_t c) {
    return std::find(characters.begin(), characters.end(), c) != characters.end();
  };

  for (std::size_t c = 0; c < 256; ++c) {
    const char32_t character = characters[c];
    const std::vector<char32_t> names = shapeNames(character);
    std::optional<Candidate> best;
    for (std::size_t f = 0; f < tables.size(); ++f) {
      for (std::size_t n = 0; n < names.size(); ++n) {
        const auto found = tables[f].glyphOf.find(names[n]);
        if (found == tables[f].glyphOf.end()) continue;
        const auto& codes = tables[f].codes[found->second];
        const bool shared = std::any_of(codes.begin(), codes.end(),
                                        [&](char32_t other) { return other != character && inCodePage(other); });
        const Candidate candidate{shared, n, f, found->second};
        if (!best || candidate.rank() < best->rank()) best = candidate;
      }
    }
    if (best) copyGlyph(cells, c, tables[best->font].font, best->glyph);
  }
  return cells;
}

PsfFont loadPsf(const std::filesystem::path& path) {
  try {
    return parsePsf(readFile(path));
  } catch (const FontError& error) {
    throw FontError(path.string() + ": " + error.what());
  }
}

std::vector<std::filesystem::path> consoleFontFolders() {
  if (const char* own = std::getenv("BRAVIK_FONT_DIR"); own != nullptr && *own != 0) return {own};
  return {"/usr/share/consolefonts", "/usr/share/kbd/consolefonts", "/usr/lib/kbd/consolefonts"};
}

namespace {
// Checked file by file: Uni2-VGA16 lacks two dozen glyphs of CP437 (the card suits, the half
// blocks ...) and draws 33 more with other characters' glyphs (the four triangles with arrows,
// the double lines with single ones); FullGreek-VGA16 has those in the VGA's shapes, and
// CyrKoi-VGA16 the rest.
constexpr std::array<const char*, 7> textNames{
    "Uni2-VGA16.psf.gz",  "FullGreek-VGA16.psf.gz", "CyrKoi-VGA16.psf.gz", "Uni1-VGA16.psf.gz",
    "Lat15-VGA16.psf.gz", "default8x16.psfu.gz",    "default8x16.psf.gz"};
constexpr std::array<const char*, 6> graphicsNames{"Uni1-VGA8.psf.gz",      "Arabic-VGA8.psf.gz",
                                                   "FullGreek-VGA8.psf.gz", "Lat15-VGA8.psf.gz",
                                                   "default8x8.psfu.gz",    "default8x8.psf.gz"};

// Every font of the list that the folder holds, in the list's order.
std::vector<PsfFont> loadFonts(const std::filesystem::path& folder, std::span<const char* const> names,
                               std::string& problems) {
  std::vector<PsfFont> fonts;
  for (const char* name : names) {
    const auto path = folder / name;
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) continue;
    try {
      fonts.push_back(loadPsf(path));
    } catch (const FontError& error) {
      problems += std::string("\n  ") + error.what();
    }
  }
  return fonts;
}
}  // namespace

std::span<const char* const> textFontNames() { return textNames; }
std::span<const char* const> graphicsFontNames() { return graphicsNames; }

std::optional<VgaFonts> findVgaFonts(const std::vector<std::filesystem::path>& folders,
                                     platform::CodePage codePage, std::string& why) {
  std::string problems;
  for (const auto& folder : folders) {
    const auto text = loadFonts(folder, textFontNames(), problems);
    const auto graphics = loadFonts(folder, graphicsFontNames(), problems);
    if (!text.empty() && !graphics.empty())
      return VgaFonts{cellFont(text, codePage), cellFont(graphics, codePage)};
  }
  why = "no VGA console font found (looked for " + std::string(textNames[0]) + " and " + graphicsNames[0] + " in";
  for (const auto& folder : folders) why += " " + folder.string();
  why += "; Debian's console-setup-linux package has them)" + problems;
  return std::nullopt;
}

std::optional<VgaFonts> findVgaFonts(platform::CodePage codePage, std::string& why) {
  return findVgaFonts(consoleFontFolders(), codePage, why);
}

}  // namespace bravik::window
