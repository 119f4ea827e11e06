/*
 * Reads the text form of a song into a Song and writes a Song out as that text. Parser cuts each
 * line into tokens and lets the first one choose the handler; rows go to the pattern opened last,
 * while order entries are kept aside until finish, because they may name patterns that come later
 * in the text. The first mistake ends the parse with a SongError carrying its line and column. The
 * writer puts its headings and instrument descriptions behind '#', so the tokenizer drops them
 * when the text is read again. Range limits on events and names come from songEventProblem and
 * songNameProblem, shared with the module compiler.
 */
#include "music_tools/song_source.h"

#include <array>
#include <cstdio>
#include <vector>

namespace bravik::music {

namespace {

// Note names as the pattern view shows them, note 1..12.
constexpr std::array<std::string_view, 12> noteNames = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                        "F#", "G-", "G#", "A-", "A#", "B-"};

// After a row's nine cells: the row's harmony is meant as it is.
constexpr std::string_view meantWord = "meant";

// A view into the source text, which must outlive the token. Columns count bytes, so a tab counts
// as one.
struct Token {
  std::string_view text;
  std::size_t column;  // from 1
};

// Marked noreturn so that functions such as parseNote may end in a call to it without returning a
// value.
[[noreturn]] void fail(const std::string& message, std::size_t line, std::size_t column) {
  throw SongError(message, line, column);
}

// Counting '\r' as space lets lines that end in CR LF parse like the others.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits one line into words, '|' separators and quoted strings. A '#' that begins a word
// starts a comment; inside a word it is a sharp (C#4).
std::vector<Token> tokenize(std::string_view line, std::size_t lineNumber) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (isSpace(c)) {
      ++i;
    } else if (c == '#') {
      // Reached only where a word could begin; the '#' of C#4 is consumed by the word loop below.
      break;
    } else if (c == '|') {
      tokens.push_back({line.substr(i, 1), i + 1});
      ++i;
    } else if (c == '"') {
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) fail("the quoted text has no closing '\"'", lineNumber, i + 1);
      // The quotes stay in the token, so quoted() can tell "order" in quotes from the bare word. A
      // '#' or '|' between them is plain text.
      tokens.push_back({line.substr(i, end + 1 - i), i + 1});
      i = end + 1;
    } else {
      // The word ends at a space or a bar, so bars need no spaces around them. The first character
      // is neither, hence each pass moves forward by at least one.
      std::size_t end = i;
      while (end < line.size() && !isSpace(line[end]) && line[end] != '|') ++end;
      tokens.push_back({line.substr(i, end - i), i + 1});
      i = end;
    }
  }
  return tokens;
}

// False for empty text, so a number always has at least one digit.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Takes 0..max, both included. The limit of four characters keeps the value at 9999 or less, so
// the sum cannot overflow; leading zeros count towards it, so 007 passes and 00007 does not.
std::size_t parseNumber(const Token& t, std::size_t line, std::size_t max, const char* what) {
  if (!allDigits(t.text) || t.text.size() > 4)
    fail(std::string("expected ") + what + " (a decimal number), found '" + std::string(t.text) + "'", line,
         t.column);
  std::size_t value = 0;
  for (char c : t.text) value = value * 10 + static_cast<std::size_t>(c - '0');
  if (value > max)
    fail(std::string(what) + " " + std::to_string(value) + " is above " + std::to_string(max), line, t.column);
  return value;
}

// The tokenizer has already made sure that a token starting with a quote also ends with one, so
// cutting a character off each end leaves the text. A pair of quotes with nothing between gives an
// empty name, which is allowed.
std::string quoted(const Token& t, std::size_t line, std::size_t maxLength) {
  if (t.text.size() < 2 || t.text.front() != '"')
    fail("expected a name in double quotes, found '" + std::string(t.text) + "'", line, t.column);
  std::string text(t.text.substr(1, t.text.size() - 2));
  if (const char* problem = songNameProblem(text, maxLength)) fail(problem, line, t.column);
  return text;
}

// Like the two parsers after it, returns 1 when the field is given and 0 for dots, leaving e as it
// was; parseCell adds the results up. F#2 matches the seventh name and gives note 7, octave 2.
std::uint8_t parseNote(const Token& t, std::size_t line, SongEvent& e) {
  if (t.text == "...") return 0;
  if (t.text.size() == 3 && t.text[2] >= '0' && t.text[2] <= '7')
    for (std::size_t n = 0; n < noteNames.size(); ++n)
      if (t.text.substr(0, 2) == noteNames[n]) {
        e.note = static_cast<std::uint8_t>(n + 1);
        e.octave = static_cast<std::uint8_t>(t.text[2] - '0');
        return 1;
      }
  fail("expected a note such as C-4 or F#2 (octave 0..7), or '...', found '" + std::string(t.text) + "'", line,
       t.column);
}

std::uint8_t parseInstrument(const Token& t, std::size_t line, SongEvent& e) {
  if (t.text == "..") return 0;
  if (t.text.size() != 2 || !allDigits(t.text))
    fail("expected an instrument 01..26 or '..', found '" + std::string(t.text) + "'", line, t.column);
  // Two digits can give 0..99, so the range is tested after the sum.
  e.instrument = static_cast<std::uint8_t>((t.text[0] - '0') * 10 + (t.text[1] - '0'));
  if (e.instrument < 1 || e.instrument > songInstruments)
    fail("an instrument is 01..26, found '" + std::string(t.text) + "'", line, t.column);
  return 1;
}

// A032 gives effect 10 with parameter 32. The effect digit is hexadecimal, the parameter decimal.
std::uint8_t parseEffect(const Token& t, std::size_t line, SongEvent& e) {
  if (t.text == "....") return 0;
  const int effect = t.text.empty() ? -1 : hexDigit(t.text[0]);
  if (t.text.size() != 4 || effect < 0 || !allDigits(t.text.substr(1)))
    fail("expected an effect digit 0..F and a three-digit parameter such as 4032, or '....', found '" +
             std::string(t.text) + "'",
         line, t.column);
  e.effect = static_cast<Effect>(effect);
  // Kept as an int until tested: three digits reach 999, more than a byte holds.
  const int parameter = (t.text[1] - '0') * 100 + (t.text[2] - '0') * 10 + (t.text[3] - '0');
  // One column further on, at the parameter and not the effect digit.
  if (parameter > 127) fail("a parameter is 000..127", line, t.column + 1);
  e.parameter = static_cast<std::uint8_t>(parameter);
  // Catches the limits that depend on the effect, such as a volume above 63.
  if (const char* problem = songEventProblem(e)) fail(problem, line, t.column);
  return 1;
}

// Keeps the place of each entry, so finish can still point at it once all patterns are known.
struct OrderEntry {
  std::size_t pattern;
  std::size_t line;
  std::size_t column;
};

// Good for one source only: the flags and counters are never reset, and run moves the song out at
// the end.
class Parser {
 public:
  Song run(std::string_view text) {
    std::size_t lineNumber = 0;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      ++lineNumber;
      parseLine(text.substr(0, end), lineNumber);
      // A last line without a newline is parsed like the others; a newline at the very end does
      // not start another line.
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    finish(lineNumber + 1);
    return std::move(song_);
  }

 private:
  void parseLine(std::string_view line, std::size_t n) {
    const std::vector<Token> tokens = tokenize(line, n);
    if (tokens.empty()) return;
    const std::string_view word = tokens[0].text;
    // Keywords contain no digits, so a leading number can only be a row. The other lines may come
    // in any order, even between the rows of a pattern, since their handlers leave the pattern
    // state alone.
    if (allDigits(word)) return parseRow(tokens, n);
    if (word == "title") return parseTitle(tokens, n);
    if (word == "instrument") return parseInstrumentLine(tokens, n);
    if (word == "order") return parseOrder(tokens, n);
    if (word == "pattern") return parsePattern(tokens, n);
    fail("expected 'title', 'instrument', 'order', 'pattern' or a row number, found '" + std::string(word) + "'",
         n, tokens[0].column);
  }

  // Points at the first token too many, or at the last one present when some are missing. Needs at
  // least one token, which parseLine guarantees.
  static void expectCount(const std::vector<Token>& tokens, std::size_t count, std::size_t n, const char* form) {
    if (tokens.size() > count)
      fail(std::string("unexpected '") + std::string(tokens[count].text) + "'; the line is: " + form, n,
           tokens[count].column);
    if (tokens.size() < count)
      fail(std::string("the line ends too early; it is: ") + form, n, tokens.back().column);
  }

  void parseTitle(const std::vector<Token>& tokens, std::size_t n) {
    expectCount(tokens, 2, n, "title \"TEXT\"");
    // A flag and not the title itself shows the repeat, because an empty title is valid. A source
    // without a title line is accepted too.
    if (haveTitle_) fail("the title is given twice", n, tokens[0].column);
    haveTitle_ = true;
    song_.title = quoted(tokens[1], n, songTitleLength);
  }

  void parseInstrumentLine(const std::vector<Token>& tokens, std::size_t n) {
    const char* form = "instrument NUMBER \"NAME\" and eleven register values in hex";
    // 14 tokens: the keyword, the number, the name and eleven registers. With fewer than two this
    // call always throws, so tokens[1] exists below; the later calls guard tokens[2] and the
    // registers in the same way.
    if (tokens.size() < 2) expectCount(tokens, 14, n, form);
    const std::size_t number = parseNumber(tokens[1], n, songInstruments, "an instrument number");
    // parseNumber only checks the upper bound, and number - 1 is used as an index next.
    if (number == 0) fail("an instrument number is 1..26", n, tokens[1].column);
    if (tokens.size() < 3) expectCount(tokens, 14, n, form);
    SongInstrument& instrument = song_.instruments[number - 1];
    if (haveInstrument_[number - 1])
      fail("instrument " + std::to_string(number) + " is given twice", n, tokens[1].column);
    haveInstrument_[number - 1] = true;
    instrument.name = quoted(tokens[2], n, songNameLength);
    expectCount(tokens, 14, n, form);
    for (std::size_t k = 0; k < 11; ++k) {
      const Token& t = tokens[3 + k];
      // A token of any other length gives -1 and is refused below; 2A gives 2 * 16 + 10 = 42.
      const int high = t.text.size() == 2 ? hexDigit(t.text[0]) : -1;
      const int low = t.text.size() == 2 ? hexDigit(t.text[1]) : -1;
      if (high < 0 || low < 0)
        fail("expected a register value of two hex digits, found '" + std::string(t.text) + "'", n, t.column);
      instrument.registers[k] = static_cast<std::uint8_t>(high * 16 + low);
    }
  }

  void parseOrder(const std::vector<Token>& tokens, std::size_t n) {
    if (tokens.size() < 2) fail("the order line names no pattern", n, tokens[0].column);
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      // Several order lines add to one list, so the limit is tested per entry and the error points
      // at the 129th.
      if (order_.size() == songMaxOrder) fail("the order list has more than 128 entries", n, tokens[i].column);
      order_.push_back({parseNumber(tokens[i], n, songMaxPatterns - 1, "a pattern number"), n, tokens[i].column});
    }
  }

  void parsePattern(const std::vector<Token>& tokens, std::size_t n) {
    expectCount(tokens, 2, n, "pattern NUMBER");
    // An unfinished pattern before this one is reported here, at the line that cuts it short.
    closePattern(n, tokens[0].column);
    const std::size_t number = parseNumber(tokens[1], n, songMaxPatterns - 1, "a pattern number");
    // Requiring the next free number makes a pattern's number equal its index, which the order
    // list relies on. With the cap of 255 above, it also limits the song to 256 patterns.
    if (number != song_.patterns.size())
      fail("expected pattern " + std::to_string(song_.patterns.size()) +
               " here: patterns are numbered 0, 1, 2, ... in order",
           n, tokens[1].column);
    song_.patterns.emplace_back();
    // Lets compileSong name this line when it rejects something in the pattern.
    song_.patterns.back().sourceLine = n;
    rowsSeen_ = 0;
    inPattern_ = true;
  }

  void parseRow(const std::vector<Token>& tokens, std::size_t n) {
    if (!inPattern_) fail("a row stands inside a pattern; 'pattern NUMBER' comes first", n, tokens[0].column);
    // The wide limit of 999 leaves a row such as 64 to the tests below, whose messages say more.
    const std::size_t row = parseNumber(tokens[0], n, 999, "a row number");
    if (rowsSeen_ == songRows) fail("a pattern has 64 rows, 00..63", n, tokens[0].column);
    if (row != rowsSeen_) fail("expected row " + std::to_string(rowsSeen_) + " here", n, tokens[0].column);
    // Token 0 is the row number; channel c has its bar at 1 + 4c and its three fields right after
    // it, so a row of nine cells ends at token 36.
    std::size_t at = 1;
    for (std::size_t c = 0; c < songChannels; ++c) {
      if (at >= tokens.size() || tokens[at].text != "|")
        fail("expected '|' and the cell of channel " + std::to_string(c) + " (a row has nine)", n,
             at < tokens.size() ? tokens[at].column : tokens.back().column + tokens.back().text.size());
      song_.patterns.back().channels[c][row] = parseCell(tokens, at + 1, n);
      at += 4;
    }
    // The bar before the closing word is optional, and a bar with nothing after it is accepted.
    if (at < tokens.size() && tokens[at].text == "|") ++at;
    if (at < tokens.size() && tokens[at].text == meantWord) {
      song_.patterns.back().meant[row] = true;
      ++at;
    }
    if (at < tokens.size())
      fail("unexpected '" + std::string(tokens[at].text) + "' after the ninth channel (only '" +
               std::string(meantWord) + "' may follow)",
           n, tokens[at].column);
    ++rowsSeen_;
  }

  static SongCell parseCell(const std::vector<Token>& tokens, std::size_t at, std::size_t n) {
    // Makes sure that all three fields exist before any is parsed; a bar among them means the cell
    // is too short. tokens[at - 1] is the cell's own bar, so it exists even when the line stops
    // there.
    for (std::size_t k = 0; k < 3; ++k)
      if (at + k >= tokens.size() || tokens[at + k].text == "|")
        fail("a cell is a note, an instrument and an effect, such as 'C-4 01 ....' or '... .. ....'", n,
             at + k < tokens.size() ? tokens[at + k].column : tokens[at - 1].column);
    SongEvent e;
    // C++ does not fix the order of these three calls. That does not change the event: each sets
    // its own fields, and those not yet set hold defaults that pass the check in parseEffect.
    const int given =
        parseNote(tokens[at], n, e) + parseInstrument(tokens[at + 1], n, e) + parseEffect(tokens[at + 2], n, e);
    if (given == 0) return std::nullopt;  // all dots: an empty row
    return e;
  }

  // Does nothing before the first pattern. Called from parsePattern and finish, the two places
  // where a pattern can end.
  void closePattern(std::size_t n, std::size_t column) {
    if (inPattern_ && rowsSeen_ != songRows)
      fail("pattern " + std::to_string(song_.patterns.size() - 1) + " ends after " + std::to_string(rowsSeen_) +
               " rows; a pattern has 64",
           n, column);
  }

  void finish(std::size_t endLine) {
    closePattern(endLine, 1);
    if (song_.patterns.empty()) fail("the source has no pattern", endLine, 1);
    if (order_.empty()) fail("the source has no 'order' line", endLine, 1);
    for (const OrderEntry& entry : order_) {
      if (entry.pattern >= song_.patterns.size())
        fail(
            "the order list names pattern " + std::to_string(entry.pattern) + ", which the source does not define",
            entry.line, entry.column);
      // Fits a byte, as parseOrder let nothing above 255 through.
      song_.order.push_back(static_cast<std::uint8_t>(entry.pattern));
    }
  }

  Song song_;
  // Only guards against repeats: an instrument the source never mentions keeps an empty name and
  // zero registers.
  std::array<bool, songInstruments> haveInstrument_{};
  bool haveTitle_ = false;
  std::vector<OrderEntry> order_;
  bool inPattern_ = false;
  // Rows read so far in the open pattern, and so also the number the next row must carry.
  std::size_t rowsSeen_ = 0;
};

std::string hex2(std::uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// The width is a minimum filled with zeros: 5 at width 3 gives 005, and a longer number is not
// cut.
std::string dec(std::size_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*zu", width, value);
  return text;
}

// Expects an event within the format, since the note minus one indexes noteNames and the octave
// must be one digit. Note 1, octave 4, instrument 1, effect 4, parameter 32 gives C-4 01 4032,
// always eleven characters wide for such events.
std::string cellText(const SongCell& cell) {
  if (!cell) return "... .. ....";
  const SongEvent& e = *cell;
  std::string text = e.note ? std::string(noteNames[e.note - 1]) + static_cast<char>('0' + e.octave) : "...";
  text += e.instrument ? " " + dec(e.instrument, 2) : " ..";
  // An event with nothing in it still differs from an empty row, so it shows its effect.
  if (e.effect == Effect::arpeggio && e.parameter == 0 && (e.note || e.instrument)) return text + " ....";
  return text + " " + "0123456789ABCDEF"[static_cast<int>(e.effect) & 0x0F] + dec(e.parameter, 3);
}

// Operator flags, multiple and level in words, for the comment after a dumped instrument.
std::string describeOperator(std::uint8_t characteristic, std::uint8_t level) {
  constexpr std::array<std::string_view, 16> multiples = {"x0.5", "x1", "x2",  "x3",  "x4",  "x5",  "x6",  "x7",
                                                          "x8",   "x9", "x10", "x10", "x12", "x12", "x15", "x15"};
  // The table repeats x10, x12 and x15 because the OPL2 gives those multiples for two values each.
  // Characteristic 0x21 with level byte 0x4F reads "x1 level 15 held"; the level is an
  // attenuation, so 0 is the loudest.
  std::string text(multiples[characteristic & 0x0F]);
  text += " level " + std::to_string(level & 0x3F);
  text += characteristic & 0x20 ? " held" : " fading";
  if (characteristic & 0x40) text += " vibrato";
  if (characteristic & 0x80) text += " tremolo";
  return text;
}

std::string describeInstrument(const std::array<std::uint8_t, 11>& r) {
  // Bit 0 of the last register picks the connection, bits 1 to 3 the feedback: 0x06 gives "FM,
  // feedback 3".
  std::string text = r[10] & 1 ? "additive" : "FM";
  if (r[10] & 0x0E) text += ", feedback " + std::to_string((r[10] >> 1) & 7);
  return text + "; modulator " + describeOperator(r[0], r[1]) + "; carrier " + describeOperator(r[5], r[6]);
}

void writeInstruments(std::string& out, const Song& song) {
  out += "# Instruments: number, name, then the OPL2 register values in hex.\n";
  out += "#                                        modulator        carrier\n";
  out += "#                                        20 40 60 80 E0   23 43 63 83 E3   C0\n";
  // All 26 are written, unused ones too, so instrument numbers and names survive the round trip.
  for (std::size_t i = 0; i < songInstruments; ++i) {
    const SongInstrument& instrument = song.instruments[i];
    std::string name = "\"" + instrument.name + "\"";
    // Pads to 23 characters plus the two quotes to line up the registers. A longer name would lose
    // its closing quote here.
    name.resize(songNameLength + 2, ' ');
    out += "instrument " + dec(i + 1, 2) + " " + name + " ";
    for (std::size_t k = 0; k < 11; ++k) out += (k == 5 || k == 10 ? "   " : " ") + hex2(instrument.registers[k]);
    // Unused instruments, with all registers zero, get no description.
    if (instrument.registers != std::array<std::uint8_t, 11>{})
      out += "   # " + describeInstrument(instrument.registers);
    out += "\n";
  }
}

void writeOrder(std::string& out, const Song& song) {
  out += "\n# The order list: the patterns played at song positions 0, 1, 2, ...\n";
  // At most 16 entries a line, so 20 entries give lines of 16 and 4, which parseOrder joins again.
  for (std::size_t i = 0; i < song.order.size(); i += 16) {
    out += "order";
    for (std::size_t k = i; k < song.order.size() && k < i + 16; ++k) out += " " + std::to_string(song.order[k]);
    out += "\n";
  }
}

void writePattern(std::string& out, const SongPattern& pattern, std::size_t number) {
  out += "\npattern " + std::to_string(number) + "\n";
  out += "#  ";
  // Each heading is 14 characters wide, the same as a bar with its spaces and an eleven-character
  // cell; the last one goes without padding.
  for (std::size_t c = 0; c < songChannels; ++c) out += "| channel " + std::to_string(c) + (c < 8 ? "   " : "");
  out += "\n";
  for (std::size_t r = 0; r < songRows; ++r) {
    out += dec(r, 2);
    for (std::size_t c = 0; c < songChannels; ++c) out += " | " + cellText(pattern.channels[c][r]);
    // Written only for marked rows, in the form parseRow accepts after the ninth cell.
    if (pattern.meant[r]) out += " | " + std::string(meantWord);
    out += "\n";
  }
}

}  // namespace

Song parseSongSource(std::string_view text) { return Parser().run(text); }

// Checks nothing itself: names go between quotes without escaping and events are taken to be in
// range, so the song should be one that compileSong would accept.
std::string writeSongSource(const Song& song) {
  std::string out =
      "# bravik module source (docs/module-source.md); build with: bravik-music build SOURCE OUT.amd\n";
  out += "title \"" + song.title + "\"\n\n";
  writeInstruments(out, song);
  writeOrder(out, song);
  out += "\n# Cells: note and octave, instrument, effect digit and three-digit parameter; dots: none.\n";
  // Numbers run from 0 without gaps, as parsePattern demands.
  for (std::size_t p = 0; p < song.patterns.size(); ++p) writePattern(out, song.patterns[p], p);
  return out;
}

}  // namespace bravik::music
