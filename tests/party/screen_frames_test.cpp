// The mirror's frames: what a phone puts together from them is the host's screen.
#include "party/screen_frames.h"

#include <gtest/gtest.h>

#include "party/room.h"

namespace bravik::party {
namespace {

// The phone's copy starts from a full frame, and the diff is then taken against the same state
// that copy holds. A diff is only meaningful on top of the screen it was made from, so `before`
// has to be captured ahead of the changes.
TEST(ScreenFrames, DiffsRebuildTheScreenAndStaySmall) {
  platform::VideoState video;
  ScreenCopy phone;
  ASSERT_TRUE(applyFrame(phone, fullFrame(ScreenCopy::of(video))));
  EXPECT_EQ(phone, ScreenCopy::of(video));
  const ScreenCopy before = ScreenCopy::of(video);
  video.putCell(10, 5, 'A', 0x1F);
  video.putCell(12, 5, 'B', 0x1F);  // close by: one run
  video.putCell(70, 20, 'C', 0x4E);
  video.setCursorPosition(3, 4);
  const auto diff = diffFrame(before, ScreenCopy::of(video));
  // Three changed cells and a cursor move must stay far below the 4000 bytes of a text screen, so
  // a frame that resent everything fails here.
  EXPECT_LT(diff.size(), 30u);
  ASSERT_TRUE(applyFrame(phone, diff));
  EXPECT_EQ(phone, ScreenCopy::of(video));
}

TEST(ScreenFrames, AModeChangeSendsTheWholeScreen) {
  platform::VideoState video;
  const ScreenCopy text = ScreenCopy::of(video);
  video.setMode(platform::modeGraphics);
  video.setCursorPosition(5, 5);
  video.writeCharacter('X', 14);
  const auto frame = diffFrame(text, ScreenCopy::of(video));
  // The first byte is the frame's kind, so it shows diffFrame itself falling back to a full frame.
  EXPECT_EQ(frame[0], frameFull);
  ScreenCopy phone = text;
  ASSERT_TRUE(applyFrame(phone, frame));
  EXPECT_EQ(phone, ScreenCopy::of(video));
}

TEST(ScreenFrames, AMalformedFrameChangesNothing) {
  const ScreenCopy start;
  for (const std::vector<std::uint8_t>& bad :
       std::vector<std::vector<std::uint8_t>>{{},
                                              {frameDiff, 3, 0, 0, 7, 6, 0xA0, 0x0F, 2, 'x'},
                                              {frameFull, 3, 0, 0, 7, 6, 1, 2},
                                              {9, 3, 0, 0, 7, 6}}) {
    ScreenCopy phone = start;
    // A refusal alone is not enough: the copy must also be untouched, so nothing may be applied
    // before the frame has been checked.
    EXPECT_FALSE(applyFrame(phone, bad));
    EXPECT_EQ(phone, start);
  }
}

TEST(PhoneNames, TypedInTheHostsCodePage) {
  const auto cp865 = platform::CodePage::cp865();
  const auto cp437 = platform::CodePage::cp437();
  const auto soren = encodeName("S\xC3\xB8ren", cp865);  // Søren
  ASSERT_TRUE(soren);
  EXPECT_EQ(shownName(*soren, cp865), "S\xC3\xB8ren");
  // Code page 437 has no ø, so it is stored as 0xED, which reads back as φ.
  EXPECT_EQ(shownName(*encodeName("S\xC3\xB8ren", cp437), cp437), "S\xCF\x86ren") << "437 shows its look-alike";
  EXPECT_EQ(encodeName("Annemarie-Louise", cp865)->size(), 8u) << "eight kept";
  // The literal is split because a hex escape takes as many hex digits as follow, and the b would
  // become part of it.
  EXPECT_EQ(*encodeName("a\x01\xE2\x98\x83"
                        "b",
                        cp865),
            (std::vector<std::uint8_t>{'a', 'b'}))
      << "control characters and what the code page lacks are dropped";
  EXPECT_FALSE(encodeName("\xC3", cp865)) << "malformed UTF-8";
  // These two bytes spell a slash in a longer form than UTF-8 allows.
  EXPECT_FALSE(encodeName("\xC0\xAF", cp865)) << "overlong";
}

TEST(RoomCodes, FromTheAlphabetWithoutLookAlikes) {
  std::random_device random;
  const std::string code = newRoomCode(random);
  EXPECT_EQ(code.size(), 5u);
  EXPECT_EQ(code.find_first_of("O0I1LSZ5B8G"), std::string::npos);
  EXPECT_NE(newToken(random), newToken(random));
}

}  // namespace
}  // namespace bravik::party
