#include "terminal/side_panel_drawing.h"

#include <gtest/gtest.h>

namespace bravik::terminal {
namespace {

TEST(SidePanelDrawing, GoesBesideOrBelowTheScreenWhereThereIsRoom) {
  EXPECT_EQ(panelPlace(100, 30), (PanelPlace{1, 81, 20, 30}));
  EXPECT_EQ(panelPlace(90, 40), (PanelPlace{26, 1, 90, 15}));
  EXPECT_FALSE(panelPlace(80, 25));
  EXPECT_FALSE(panelPlace(99, 27));
}

TEST(SidePanelDrawing, CellsAreTheCodePagesGlyphsBetweenACursorSaveAndRestore) {
  host::PanelView view{3, 1, {'A', 0x1B, 0xDB}, {0x0E, 0x0E, 0x0F}, {0}, -1};
  const std::string bytes = panelBytes(view, PanelPlace{1, 81, 20, 30}, platform::CodePage::cp437());
  // ESC from a name is drawn as the VGA's arrow, never sent to the terminal.
  EXPECT_EQ(bytes,
            "\x1b"
            "7\x1b[1;81H\x1b[0;93;40mA\xe2\x86\x90\x1b[0;97;40m\xe2\x96\x88\x1b[0m\x1b"
            "8");
  // A place narrower than the view cuts its rows.
  EXPECT_EQ(panelBytes(view, PanelPlace{2, 1, 1, 1}, platform::CodePage::cp437()),
            "\x1b"
            "7\x1b[2;1H\x1b[0;93;40mA\x1b[0m\x1b"
            "8");
}

}  // namespace
}  // namespace bravik::terminal
