/*
 * Lays the join link, the room code, a QR code if it fits and the list of phones into one grid of
 * characters and colours. joinPanel() first settles whether the QR code fits, then paints from the
 * top down through a Painter, which holds the current row. The steps after the title ask for room
 * before they write, so a short panel loses its lower part. Phone names are turned from UTF-8 into
 * code page bytes on the way.
 */
#include "party/join_panel.h"

#include <algorithm>
#include <optional>

#include "party/join_qr.h"

namespace bravik::party {
namespace {

constexpr std::uint8_t titleAttribute = 0x0E;  // yellow
constexpr std::uint8_t textAttribute = 0x07;
constexpr std::uint8_t strongAttribute = 0x0F;
constexpr std::uint8_t awayAttribute = 0x08;
constexpr std::uint8_t markAttribute = 0x4F;  // white on red: the removal control

// The next code point of UTF-8 text, or U+FFFD for a malformed sequence (one byte taken).
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask strips the length bits: for C3 A9 it is 0x1F, leaving 3, and the loop makes (3 << 6)
  // | 0x29 = 0xE9.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const unsigned char c = byte(i + static_cast<std::size_t>(k));
    if ((c >> 6) != 2) {
      // Only the lead byte is skipped, so the byte that broke the sequence is read again as a
      // possible start.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<std::size_t>(length);
  return cp;
}

// Fills the cells row by row. put() checks the column but not the row, so room() must hold before
// it is called.
class Painter {
 public:
  explicit Painter(host::PanelView& cells) : cells_(cells) {}

  bool room(int lines = 1) const { return row_ + lines <= cells_.rows; }
  int row() const { return row_; }

  // Writes bytes from column `column` of the current row, cut at the panel's edge.
  void put(int column, std::string_view bytes, std::uint8_t attribute) {
    for (const char c : bytes) {
      if (column >= cells_.columns) break;
      if (column >= 0) {
        const auto i = static_cast<std::size_t>(row_ * cells_.columns + column);
        cells_.glyphs[i] = static_cast<std::uint8_t>(c);
        cells_.attributes[i] = attribute;
      }
      // Columns left of the panel are counted but not drawn, which keeps the rest of the text in
      // place.
      ++column;
    }
  }
  // A line of text broken into rows of the panel's width.
  void wrapped(std::string_view bytes, std::uint8_t attribute) {
    const auto width = static_cast<std::size_t>(std::max(1, cells_.columns - 1));
    // The body runs at least once, so an empty text still takes a row.
    do {
      if (!room()) return;
      put(1, bytes.substr(0, width), attribute);
      bytes.remove_prefix(std::min(width, bytes.size()));
      next();
    } while (!bytes.empty());
  }
  void next() { ++row_; }

 private:
  host::PanelView& cells_;
  int row_ = 0;
};

// The phone's place in the list (what the terminal's removal key takes), its name and seat.
std::string phoneLine(int place, const Phone& phone, const platform::CodePage& codePage) {
  std::string line = std::to_string(place) + " ";
  const std::string name = panelName(phone.name, codePage, 8);
  line += name.empty() ? "(no name)" : name;
  if (phone.seat > 0) line += " P" + std::to_string(phone.seat);
  if (!phone.connected) line += " away";
  return line;
}

}  // namespace

std::string panelName(std::string_view utf8, const platform::CodePage& codePage, std::size_t most) {
  std::string out;
  // The limit counts bytes put out, so dropped characters do not use it up.
  for (std::size_t i = 0; i < utf8.size() && out.size() < most;) {
    const char32_t cp = nextCodePoint(utf8, i);
    if (cp < 0x20 || cp == 0x7F) continue;  // no control character reaches a screen
    const int byte = codePage.typed(cp);
    if (byte >= 0x20) out += static_cast<char>(byte);
  }
  return out;
}

host::PanelView joinPanel(const JoinInfo& join, std::span<const Phone> phones, const platform::CodePage& codePage,
                          int columns, int rows, const PanelStyle& style) {
  host::PanelView cells;
  cells.columns = std::max(1, columns);
  cells.rows = std::max(1, rows);
  const auto count = static_cast<std::size_t>(cells.columns * cells.rows);
  cells.glyphs.assign(count, ' ');
  cells.attributes.assign(count, textAttribute);
  cells.itemOnRow.assign(static_cast<std::size_t>(cells.rows), 0);

  // The list's rows are counted first, so that the QR code is left out rather than the phones.
  const int listRows = 1 + std::max<int>(1, static_cast<int>(phones.size())) + (style.hint.empty() ? 0 : 1);
  const int width = std::max(1, cells.columns - 1);
  const int linkRows = (static_cast<int>(join.url.size()) + width - 1) / width;
  std::optional<QrCells> qr;
  if (style.qrCode)
    if (const auto matrix = qrMatrix(join.url)) {
      QrCells drawn = qrCells(*matrix);
      if (drawn.columns > cells.columns) drawn = qrCells(*matrix, 1);  // a narrow panel: a thin quiet zone
      // The 3 rows are the title, the room code and the blank line. With one link row, a 33-column
      // code (17 rows) and two phones with a hint (4 rows) the sum is 25, which just fits a 25-row
      // panel.
      if (drawn.columns <= cells.columns && 3 + linkRows + drawn.rows + listRows <= cells.rows) qr = drawn;
    }

  Painter p(cells);
  p.put(1, "Join on your phone", titleAttribute);
  p.next();
  p.wrapped(join.url, strongAttribute);
  if (p.room()) {
    p.put(1, "Room code: ", textAttribute);
    p.put(12, join.code, strongAttribute);
    p.next();
  }
  if (qr) {
    const int left = (cells.columns - qr->columns) / 2;
    for (int r = 0; r < qr->rows && p.room(); ++r) {
      for (int c = 0; c < qr->columns; ++c)
        p.put(left + c, std::string(1, static_cast<char>(qr->glyph(c, r))), qrAttribute);
      p.next();
    }
  }
  if (p.room()) p.next();
  if (p.room()) {
    p.put(1, phones.empty() ? "No phones yet" : "Phones:", titleAttribute);
    p.next();
  }
  const int mark = static_cast<int>(style.removeMark.size());
  // One blank column stays at the right edge: with 40 columns and a 3-character mark this is 36,
  // and the mark covers 36 to 38.
  cells.markColumn = style.removeMark.empty() ? -1 : cells.columns - 1 - mark;
  int place = 0;
  for (const Phone& phone : phones) {
    if (!p.room()) break;
    // Cut so that a blank stays before the mark: in the same panel at most 33 bytes, columns 2 to
    // 34.
    p.put(2,
          phoneLine(++place, phone, codePage)
              .substr(0, static_cast<std::size_t>(std::max(0, cells.columns - 4 - mark))),
          phone.connected ? textAttribute : awayAttribute);
    if (mark > 0) p.put(cells.markColumn, style.removeMark, markAttribute);
    // Stored before next(), while row() is still this phone's row.
    cells.itemOnRow[static_cast<std::size_t>(p.row())] = phone.id;
    p.next();
  }
  if (!phones.empty() && !style.hint.empty() && p.room()) p.wrapped(style.hint, awayAttribute);
  return cells;
}

}  // namespace bravik::party
