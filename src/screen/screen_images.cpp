#include "screen/screen_images.h"

#include <string_view>

namespace bravik::screen {

namespace {

// The listings: glyph rows and attribute letters, one screen row per line.
constexpr std::string_view fourBoardGlyphs =
#include "screen/images/four_player_board_glyphs.inc"
    ;
constexpr std::string_view fourBoardAttributes =
#include "screen/images/four_player_board_attributes.inc"
    ;
constexpr std::string_view crossOutGlyphs =
#include "screen/images/cross_out_glyphs.inc"
    ;
constexpr std::string_view crossOutAttributes =
#include "screen/images/cross_out_attributes.inc"
    ;
constexpr std::string_view extraMenuGlyphs =
#include "screen/images/extra_menu_glyphs.inc"
    ;
constexpr std::string_view extraMenuAttributes =
#include "screen/images/extra_menu_attributes.inc"
    ;

constexpr std::uint8_t blankAttribute = 0x0F;
constexpr int crossOutLeft = 6;    // lower-left panel, rows 14-21
constexpr int crossOutRight = 45;  // lower-right panel, 39 columns further right
constexpr int crossOutWidth = 34;

// The glyphs the images use besides printable ASCII, as CP437 bytes (the IBM PC character set;
// the same pairs as platform/cp437.h). Anything else fails the build.
constexpr std::uint8_t glyphByte(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  switch (codePoint) {
    case U'\u2584': return 0xDC;  // lower half block
    case U'\u2580': return 0xDF;  // upper half block
    case U'\u2588': return 0xDB;  // full block
    case U'\u2591': return 0xB0;  // light shade
    case U'\u2191': return 0x18;  // up arrow
    case U'\u2193': return 0x19;  // down arrow
    default: throw "a glyph the screen images do not use";
  }
}

// The attribute letters of the listings.
constexpr std::uint8_t attributeByte(char32_t letter) {
  switch (letter) {
    case U'F': return 0x0F;
    case U'8': return 0x08;
    case U'g': return 0x78;
    case U'G': return 0x77;
    case U'7': return 0x07;
    case U'r': return 0x04;
    case U'y': return 0x06;
    case U'Y': return 0x76;
    case U'e': return 0x0E;
    case U'2': return 0x02;
    default: throw "an unknown attribute letter";
  }
}

constexpr char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<std::uint8_t>(text[i++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t cp = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size()) throw "a cut UTF-8 sequence";
    cp = (cp << 6) | (static_cast<std::uint8_t>(text[i++]) & 0x3F);
  }
  return cp;
}

// Writes the cells of a listing into the character (byteIndex 0) or attribute (1) bytes,
// from `firstColumn`; each row line is "NN|" then `width` cells then "|". The ruler is skipped.
template <typename Convert>
constexpr void paint(ScreenImage& image, std::string_view listing, int firstColumn, int width, int byteIndex,
                     Convert convert) {
  std::size_t i = 0;
  while (i < listing.size()) {
    const std::size_t end = listing.find('\n', i);
    const std::string_view line = listing.substr(i, end == std::string_view::npos ? end : end - i);
    i = end == std::string_view::npos ? listing.size() : end + 1;
    if (line.size() < 3 || line[0] == ' ') continue;  // blank line or ruler
    if (line[0] < '0' || line[0] > '9' || line[1] < '0' || line[1] > '9' || line[2] != '|')
      throw "a listing line without its row number";
    const int row = (line[0] - '0') * 10 + (line[1] - '0');
    if (row < 1 || row > platform::textRows) throw "a row off the screen";
    std::size_t at = 3;
    for (int cell = 0; cell < width; ++cell) {
      if (at >= line.size()) throw "a listing row too short";
      const auto offset = platform::cellOffset(firstColumn + cell, row) + byteIndex;
      image[static_cast<std::size_t>(offset)] = convert(nextCodePoint(line, at));
    }
    if (line.substr(at) != "|") throw "a listing row of the wrong width";
  }
}

constexpr ScreenImage fromListings(std::string_view glyphs, std::string_view attributes) {
  ScreenImage image{};
  for (std::size_t i = 0; i < image.size(); i += 2) {
    image[i] = ' ';
    image[i + 1] = blankAttribute;  // rows 24 and 25 stay like this
  }
  paint(image, glyphs, 1, platform::textColumns, 0, glyphByte);
  paint(image, attributes, 1, platform::textColumns, 1, attributeByte);
  return image;
}

constexpr ScreenImage crossedOut(ScreenImage image, int firstColumn) {
  const ScreenImage board = image;
  paint(image, crossOutGlyphs, firstColumn, crossOutWidth, 0, glyphByte);
  paint(image, crossOutAttributes, firstColumn, crossOutWidth, 1, attributeByte);
  if (firstColumn == crossOutRight) {
    // The right cross leaves the board's own grey cell at column 45 of rows 17 and 18.
    for (const int row : {17, 18}) {
      const auto offset = static_cast<std::size_t>(platform::cellOffset(crossOutRight, row));
      image[offset] = board[offset];
      image[offset + 1] = board[offset + 1];
    }
  }
  return image;
}

}  // namespace

constexpr ScreenImage fourPlayerBoard = fromListings(fourBoardGlyphs, fourBoardAttributes);
constexpr ScreenImage threePlayerBoard = crossedOut(fourPlayerBoard, crossOutRight);
constexpr ScreenImage twoPlayerBoard = crossedOut(threePlayerBoard, crossOutLeft);
constexpr ScreenImage extraMenuScreen = fromListings(extraMenuGlyphs, extraMenuAttributes);

void showScreenImage(platform::VideoState& video, const ScreenImage& image) { video.showImage(image); }

void showBoard(platform::VideoState& video, int playerCount) {
  switch (playerCount) {
    case 3: showScreenImage(video, threePlayerBoard); break;
    case 2: showScreenImage(video, twoPlayerBoard); break;
    default: showScreenImage(video, fourPlayerBoard); break;
  }
}

void showExtraMenuScreen(platform::VideoState& video) { showScreenImage(video, extraMenuScreen); }

}  // namespace bravik::screen
