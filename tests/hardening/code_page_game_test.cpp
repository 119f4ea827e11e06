// A Danish name on its way through the game in either code page: typed on the terminal,
// stored in HighScore.Lst, drawn in the high-score list. With 865 it is ø all the way; with
// 437 the slashed circle EDh stands in for it, as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/flow_fixture.h"
#include "platform/code_page.h"
#include "terminal/key_decoder.h"
#include "terminal/renderer.h"

namespace bravik::hardening {
namespace {

struct NordicCase {
  platform::CodePage codePage;
  std::uint8_t stored;  // the byte ø becomes
  std::string shown;    // the name as the terminal shows it
};

class NordicName : public ::testing::TestWithParam<NordicCase> {};

// What the terminal sends when "søren" is typed, through the key decoder of the code page.
std::vector<std::uint8_t> typed(const std::string& utf8, platform::CodePage codePage) {
  terminal::KeyDecoder decoder(codePage);
  terminal::DecodedInput input;
  decoder.feed({reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()}, 0, input);
  std::vector<std::uint8_t> codes;
  for (const platform::KeyStroke& key : input.keys) codes.push_back(key.code);
  return codes;
}

// The text a terminal shows for the frame, escape sequences left out.
std::string shownText(const std::string& frame) {
  std::string text;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] != '\x1b') {
      text += frame[i];
      continue;
    }
    if (i + 1 < frame.size() && frame[i + 1] == '[') ++i;
    while (++i < frame.size() && !(frame[i] >= 0x40 && frame[i] <= 0x7E && frame[i] != '[')) {
    }
  }
  return text;
}

TEST_P(NordicName, IsTypedStoredAndShownAlike) {
  const NordicCase& c = GetParam();
  flow::testing::Rig rig;
  platform::VideoState highScores;
  rig.onMusic = [&](const std::string& e) {
    if (e == "load tuvlo.amd") highScores = rig.pc.video;  // the list is on the screen
  };
  rig.pc.keyboard.enter();
  for (const std::uint8_t code : typed("s\xc3\xb8ren", c.codePage)) rig.pc.keyboard.key(code);
  rig.pc.keyboard.enter();
  rig.typeNames({"bob", ""});
  rig.pc.random.draws({50, 5});  // shown number 50; Bob starts
  rig.pc.random.draws({60});
  rig.pc.keyboard.down().text(" ");  // Bob: lower is wrong, drinks 1
  rig.pc.random.draws({30});
  rig.pc.keyboard.down().text(" ");  // right, pot 2
  rig.pc.random.draws({30});
  rig.pc.keyboard.up().text(" ");  // a tie is right, pot 3
  rig.pc.random.draws({10});
  rig.pc.keyboard.down().text(" ").text("y");  // right, pot 4, three in a row: passed on
  rig.pc.random.draws({90});
  rig.pc.keyboard.down().text(" ");  // Søren: wrong, drinks 4
  rig.pc.random.draws({20});
  rig.pc.keyboard.escape().text("Y").pause(10'000).text("x");
  const auto result = rig.runWholeProgram();
  ASSERT_TRUE(result.exited) << result.report;

  // The best drink first: the name's length and bytes, then Bob's.
  const std::string name = std::string("S") + static_cast<char>(c.stored) + "ren";
  const auto list = rig.pc.files.get("HighScore.Lst");
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 120u);
  EXPECT_EQ(std::string(list->begin(), list->begin() + 6), static_cast<char>(name.size()) + name);
  EXPECT_EQ((*list)[110], 4);

  terminal::TerminalRenderer renderer(terminal::ColourDepth::trueColour, c.codePage);
  std::string frame;
  renderer.render(highScores, true, frame);
  EXPECT_NE(shownText(frame).find(c.shown), std::string::npos) << "the high-score list on the terminal";
}

INSTANTIATE_TEST_SUITE_P(CodePages, NordicName,
                         ::testing::Values(NordicCase{platform::CodePage::cp865(), 0x9B, "S\xc3\xb8ren"},
                                           NordicCase{platform::CodePage::cp437(), 0xED, "S\xcf\x86ren"}),
                         [](const ::testing::TestParamInfo<NordicCase>& p) {
                           return "CodePage" + std::to_string(p.param.codePage.number());
                         });

}  // namespace
}  // namespace bravik::hardening
