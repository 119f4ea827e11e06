/*
 * Checks how bytes typed at a terminal become the key codes that DOS programs read. Bytes go into
 * a KeyDecoder with feed, together with a time in milliseconds, and expire settles an unfinished
 * tail once its deadline has come. Both add to the same DecodedInput, which codes flattens into a
 * list for comparison. Times are plain numbers passed in, so no test has to wait.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravik::terminal {
namespace {

// The codes the game would read, in order: an extended key gives 0 then its scan code.
std::vector<int> codes(const DecodedInput& input) {
  std::vector<int> out;
  for (const platform::KeyStroke& key : input.keys) {
    out.push_back(key.code);
    if (key.code == 0) out.push_back(key.scan);
  }
  return out;
}

std::span<const std::uint8_t> bytes(const std::string& s) {
  // The span only points into the string. Callers pass temporaries that end with the statement, so
  // the decoder has to copy any tail it keeps before feed returns.
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Feeds one whole read and lets the timeout pass, as the keyboard does when nothing follows.
std::vector<int> decodeAll(const std::string& input) {
  // Expiry comes exactly at the deadline of a tail fed at 1000, the earliest moment at which it
  // must be settled.
  KeyDecoder decoder;
  DecodedInput out;
  decoder.feed(bytes(input), 1000, out);
  decoder.expire(1000 + KeyDecoder::escapeTimeoutMs, out);
  EXPECT_FALSE(decoder.deadline().has_value()) << "tail left after the timeout";
  return codes(out);
}

struct Case {
  std::string sent;
  std::vector<int> expected;
};

TEST(KeyDecoder, TerminalSequencesGiveDosCodes) {
  // The second parameter carries the modifier: 1;5D is Ctrl+Left (115) and 1;3A is Alt+Up (152),
  // while Shift+Up stays a plain 72. An ESC O with nothing after it ends as Alt+O. The literal
  // "\x1b" "1" is split because a hex escape would swallow the digit, and the NUL needs a counted
  // string because a literal would end at it.
  const std::vector<Case> table{
      {"\x1b[A", {0, 72}},
      {"\x1bOA", {0, 72}},
      {"\x1b[B", {0, 80}},
      {"\x1bOB", {0, 80}},
      {"\x1b[C", {0, 77}},
      {"\x1b[D", {0, 75}},
      {"\x1b[H", {0, 71}},
      {"\x1bOH", {0, 71}},
      {"\x1b[1~", {0, 71}},
      {"\x1b[7~", {0, 71}},
      {"\x1b[F", {0, 79}},
      {"\x1bOF", {0, 79}},
      {"\x1b[4~", {0, 79}},
      {"\x1b[8~", {0, 79}},
      {"\x1b[5~", {0, 73}},
      {"\x1b[6~", {0, 81}},
      {"\x1b[2~", {0, 82}},
      {"\x1b[3~", {0, 83}},
      {"\x1bOP", {0, 59}},
      {"\x1bOS", {0, 62}},
      {"\x1b[11~", {0, 59}},
      {"\x1b[14~", {0, 62}},
      {"\x1b[[A", {0, 59}},
      {"\x1b[[E", {0, 63}},
      {"\x1b[15~", {0, 63}},
      {"\x1b[17~", {0, 64}},
      {"\x1b[21~", {0, 68}},
      {"\x1b[23~", {0, 133}},
      {"\x1b[24~", {0, 134}},
      {"\x1b[Z", {0, 15}},
      {"\x1b[1;5D", {0, 115}},
      {"\x1b[1;5C", {0, 116}},
      {"\x1b[1;2A", {0, 72}},
      {"\x1b[1;3A", {0, 152}},
      {"\x1b[5;5~", {0, 132}},
      {"\x1b[1;2P", {0, 84}},
      {"\x1b[15;5~", {0, 98}},
      {"\x1bOM", {13}},
      {"\x1bOp", {'0'}},
      {"\r", {13}},
      {"\n", {13}},
      {"\x7f", {8}},
      {"\b", {8}},
      {"\t", {9}},
      {"\x1b", {27}},
      {std::string(1, '\0'), {0, 3}},
      {"\x01", {1}},
      {"\x1a", {26}},
      {"Hp", {'H', 'p'}},
      {"\x1bh", {0, 35}},
      {"\x1bq", {0, 16}},
      {"\x1bM", {0, 50}},
      {"\x1b"
       "1",
       {0, 120}},
      {"\x1b\x7f", {0, 14}},
      {"\x1bO", {0, 24}},
      {"\x1b\x1b[A", {27, 0, 72}},
  };
  for (const Case& c : table)
    EXPECT_EQ(decodeAll(c.sent), c.expected) << "input " << testing::PrintToString(c.sent);
}

TEST(KeyDecoder, UnknownSequencesAndRepliesLeakNothing) {
  // Letters inside a sequence must never reach the game: H, P, K, M act like cursor keys.
  for (const std::string s : {"\x1b[12;40R"
                              "x",
                              "\x1b[?1;2c"
                              "x",
                              "\x1b[?2026;2$y"
                              "x",
                              "\x1bP1$r0m\x1b\\"
                              "x",
                              "\x1b]11;rgb:0/0/0\x07"
                              "x",
                              "\x1b[200~"
                              "x",
                              "\x1b[99~"
                              "x",
                              "\x1b[1;5K"
                              "x",
                              "\x1b[M"
                              "x",
                              "\x1b[<0;1;1M"
                              "x",
                              "\x1b[[Z"
                              "x"})
    EXPECT_EQ(decodeAll(s), std::vector<int>{'x'}) << testing::PrintToString(s);
}

TEST(KeyDecoder, Utf8BecomesCp437AndUnmappableCharactersAreDropped) {
  // Invalid bytes must vanish without taking the next letter along. The overlong C0 AF, for
  // instance, would decode to a slash if its length were not checked.
  const std::vector<Case> table{
      {"\xc2\xbd", {171}},                               // one-half
      {"\xc3\xa6\xc3\xa5\xc3\x85", {0x91, 0x86, 0x8F}},  // æ å Å
      {"\xc3\xb8\xc3\x98", {0xED, 0xED}},                // ø Ø: the slashed circle
      {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa9\xc3\x9f", {0x84, 0x94, 0x81, 0x82, 0xE1}},
      {"\xce\xb2\xce\xbc", {0xE1, 0xE6}},  // beta, mu
      {"\xe2\x82\xac"
       "a",
       {'a'}},  // euro sign: no CP437 form
      {"\xf0\x9f\x8d\xba"
       "b",
       {'b'}},  // beer mug emoji
      {"\xc0\xaf"
       "c",
       {'c'}},  // overlong
      {"\xed\xa0\x80"
       "d",
       {'d'}},  // surrogate
      {"\xf4\x90\x80\x80"
       "e",
       {'e'}},  // above U+10FFFF
      {"\xff\xbf"
       "f",
       {'f'}},       // stray bytes
      {"\xc3", {}},  // cut off: dropped after the timeout
  };
  for (const Case& c : table) EXPECT_EQ(decodeAll(c.sent), c.expected) << testing::PrintToString(c.sent);
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeoutThenCounts) {
  KeyDecoder decoder;
  DecodedInput out;
  decoder.feed(bytes("\x1b"), 500, out);
  EXPECT_TRUE(out.keys.empty());
  // The deadline counts from the arrival of the byte. The cap of 50 ms checked below keeps a real
  // Esc key from feeling slow.
  ASSERT_EQ(decoder.deadline(), 500 + KeyDecoder::escapeTimeoutMs);
  EXPECT_LE(KeyDecoder::escapeTimeoutMs, 50u);
  decoder.expire(500 + KeyDecoder::escapeTimeoutMs - 1, out);
  EXPECT_TRUE(out.keys.empty());
  decoder.expire(500 + KeyDecoder::escapeTimeoutMs, out);
  EXPECT_EQ(codes(out), std::vector<int>{27});
  EXPECT_FALSE(decoder.deadline());
}

TEST(KeyDecoder, SequenceSplitAcrossReadsStillDecodes) {
  KeyDecoder decoder;
  DecodedInput out;
  // ESC, [, 1;5 and D join into Ctrl+Left (0, 115) over four reads, and C3 with A5 into 86h over
  // two. The expire at 20 falls before the deadline and must leave the pending ESC [ alone.
  decoder.feed(bytes("a\x1b"), 10, out);
  decoder.feed(bytes("["), 15, out);
  decoder.expire(20, out);
  decoder.feed(bytes("1;5"), 25, out);
  decoder.feed(bytes("D\xc3"), 30, out);
  decoder.feed(bytes("\xa5"), 35, out);
  EXPECT_EQ(codes(out), (std::vector<int>{'a', 0, 115, 0x86}));
  EXPECT_FALSE(decoder.deadline());
}

TEST(KeyDecoder, CtrlCIsAnInterruptNotAKey) {
  KeyDecoder decoder;
  DecodedInput out;
  // A key typed before the Ctrl+C is still delivered, and the interrupt itself adds no code 3.
  decoder.feed(bytes("x\x03"), 0, out);
  EXPECT_TRUE(out.interrupt);
  EXPECT_EQ(codes(out), std::vector<int>{'x'});
}

TEST(KeyDecoder, RunawaySequencesAreDroppedWithoutGrowing) {
  KeyDecoder decoder;
  DecodedInput out;
  // A z could itself end such a sequence, so getting it as a key shows that the decoder had given
  // up on the digits by then.
  std::string csi = "\x1b[" + std::string(200, '1');
  decoder.feed(bytes(csi), 0, out);
  decoder.feed(bytes("z"), 1, out);
  EXPECT_EQ(codes(out), std::vector<int>{'z'});
  // The text has no terminator, so the A's and the y all belong to the string and none may come
  // out as keys. The z in the result is the one from before.
  std::string osc = "\x1b]" + std::string(5000, 'A') + "y";
  decoder.feed(bytes(osc), 2, out);
  decoder.expire(100, out);
  EXPECT_EQ(codes(out), (std::vector<int>{'z'}));
  EXPECT_FALSE(decoder.deadline());
}

}  // namespace
}  // namespace bravik::terminal
