#include "party/join_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "party/join_qr.h"

namespace bravik::party {
namespace {

const JoinInfo join{"192.168.1.20", 8642, "ACDEF", "http://192.168.1.20:8642/ACDEF/"};

bool holdsQr(const host::PanelView& cells) {
  for (std::size_t i = 0; i < cells.glyphs.size(); ++i)
    if (cells.attributes[i] == qrAttribute && cells.glyphs[i] == glyphFull) return true;
  return false;
}

// The row's text without trailing blanks.
std::string text(const host::PanelView& cells, int row) {
  const auto begin = cells.glyphs.begin() + row * cells.columns;
  std::string line(begin, begin + cells.columns);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

TEST(JoinPanel, ShowsTheLinkTheCodeTheQrCodeAndThePhones) {
  const std::vector<Phone> phones{{3, 1, "Søren", true}, {7, 0, "", false}};
  const host::PanelView cells = joinPanel(join, phones, platform::CodePage::cp865(), 40, 25, {true, "[x]", ""});
  EXPECT_EQ(text(cells, 0), " Join on your phone");
  EXPECT_EQ(text(cells, 1), " http://192.168.1.20:8642/ACDEF/");
  EXPECT_EQ(text(cells, 2), " Room code: ACDEF");
  EXPECT_TRUE(holdsQr(cells));
  int listed = 0;
  for (int r = 0; r < cells.rows; ++r)
    if (cells.itemOnRow[static_cast<std::size_t>(r)] != 0) {
      const int id = cells.itemOnRow[static_cast<std::size_t>(r)];
      EXPECT_EQ(text(cells, r).substr(cells.markColumn), "[x]");
      // ø is 9Bh in 865: the name as the host's screen shows it.
      EXPECT_TRUE(text(cells, r).starts_with(id == 3 ? "  1 S\x9Bren P1 " : "  2 (no name) away "))
          << text(cells, r);
      ++listed;
    }
  EXPECT_EQ(listed, 2);
}

TEST(JoinPanel, ASmallPanelDropsTheQrCodeBeforeThePhones) {
  std::vector<Phone> phones;
  for (int i = 1; i <= 4; ++i) phones.push_back({i, i, "P", true});
  // The terminal's margin beside 80x25 in a 100x30 terminal, and one too short for the list.
  for (const auto& [columns, rows, listed] : {std::tuple{20, 30, 4}, {100, 5, 0}, {20, 8, 2}}) {
    SCOPED_TRACE(testing::Message() << columns << "x" << rows);
    const host::PanelView cells =
        joinPanel(join, phones, platform::CodePage::cp437(), columns, rows, {true, "", "F9"});
    EXPECT_FALSE(holdsQr(cells));
    int seen = 0;
    for (const int id : cells.itemOnRow) seen += id != 0 ? 1 : 0;
    EXPECT_LE(seen, listed);
    EXPECT_EQ(cells.glyphs.size(), static_cast<std::size_t>(columns * rows));
  }
}

TEST(JoinPanel, NamesKeepOnlyWhatTheCodePageCanShow) {
  // Control characters, malformed UTF-8 and letters with no form are dropped; at most 8 kept.
  EXPECT_EQ(panelName("A\x1b[2Jb\xff\xc3", platform::CodePage::cp437(), 8), "A[2Jb");
  EXPECT_EQ(panelName("日本Øy", platform::CodePage::cp865(), 8), "\x9Dy");
  EXPECT_EQ(panelName("abcdefghijk", platform::CodePage::cp437(), 8), "abcdefgh");
}

}  // namespace
}  // namespace bravik::party
