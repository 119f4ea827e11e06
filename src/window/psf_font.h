#pragma once
// Console fonts in the PSF format of the Linux console (PSF1 and PSF2, plain or gzip'd), and
// the character set the window draws (CP437 or 865, cell_font.h), taken from such fonts by
// their Unicode tables.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "window/cell_font.h"

namespace bravik::window {

// A font file that cannot be used: unreadable, not PSF, truncated, too wide.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The glyphs of a PSF file as stored: `height` rows of one byte per glyph (fonts 8 pixels
// wide only, like the VGA's), and for each glyph the code points its Unicode table gives it.
struct PsfFont {
  int height = 0;
  std::vector<std::uint8_t> rows;              // glyph g, row y at g * height + y
  std::vector<std::vector<char32_t>> unicode;  // empty when the file has no table
  std::size_t glyphCount() const { return height == 0 ? 0 : rows.size() / static_cast<std::size_t>(height); }
};

// Parses a PSF1 or PSF2 file (gzip'd or not). Throws FontError.
PsfFont parsePsf(std::span<const std::uint8_t> bytes);
// Inflates gzip data, at most `limit` bytes of output. Throws FontError.
std::vector<std::uint8_t> gunzip(std::span<const std::uint8_t> bytes, std::size_t limit);
// The code page's characters drawn with glyphs of the fonts (those of another height than the
// first are passed over), found by their Unicode tables; a font without a table is taken to be
// in CP437 order. The console fonts give one glyph to several characters where they lack a
// glyph of their own for one of them (Uni2-VGA16 draws the triangle pointer 10h with its arrow
// 1Ah, and the double lines with the single ones), while the VGA drew every character with a
// glyph of its own. So for every byte the glyph that a font gives to that character alone is
// taken before one it shares with another character of the code page; then the character's
// own code point before a look-alike's; then the font that comes first.
CellFont cellFont(std::span<const PsfFont> fonts, platform::CodePage codePage);
// Reads and parses one font file. Throws FontError.
PsfFont loadPsf(const std::filesystem::path& path);

// Where the console fonts are looked for, and the file names for each size, the one to prefer
// first (cellFont chooses among all that are found). Debian's console-setup fonts (VGA shapes
// with Unicode tables; no one file holds all of CP437), then the kbd project's own CP437 fonts.
std::vector<std::filesystem::path> consoleFontFolders();
std::span<const char* const> textFontNames();
std::span<const char* const> graphicsFontNames();

// Both fonts for the code page from the first folder that holds them, or nothing with `why`
// set to a message naming what was looked for. BRAVIK_FONT_DIR, when set, is the only folder
// tried.
std::optional<VgaFonts> findVgaFonts(platform::CodePage codePage, std::string& why);
std::optional<VgaFonts> findVgaFonts(const std::vector<std::filesystem::path>& folders,
                                     platform::CodePage codePage, std::string& why);

}  // namespace bravik::window
