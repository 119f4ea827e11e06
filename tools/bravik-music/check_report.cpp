// The checker's verdict and its report, as text for an author who has the source beside it.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>

#include "check.h"
#include "platform/timer.h"
#include "support/text.h"

namespace bravik::tools::check {
namespace {

// Decides whether a song passes and writes out the figures behind that decision. checkPerformance
// runs the separate checks, works out the heard notes once for the mix, phrasing and groove
// measures, and gathers it all in a Report. reportText then lets one section function after
// another append to a single string and closes with the verdict. The verdict comes from
// Report::faults, so a caller that asks the report directly, with the same strictness, gets the
// same answer.
constexpr std::size_t listedPatterns = 3;  // of clicks per channel, unless every one is asked for

// Octaves are folded away first: 13 % 12 = 1 and 13 > 12 make a minor ninth, while 11 and 23 are
// both a major seventh. Whatever is left is called a tritone, so another kind of clashing interval
// would need a case of its own here.
std::string intervalName(int interval) {
  switch (interval % 12) {
    case 1: return interval > 12 ? "minor ninth" : "minor second";
    case 11: return "major seventh";
    default: return "tritone";
  }
}

std::string percent(double share) { return format("%.0f%%", 100 * share); }

// "pattern 2 rows 40 41 42; pattern 7 rows 40 41" for a list of places, each row once.
std::string placeList(const std::vector<Place>& places, bool all) {
  // The map and its sets both sort the places and drop repeats, so the order and number of the
  // places passed in do not matter.
  std::map<std::size_t, std::set<std::size_t>> rows;
  for (const Place& at : places) rows[at.pattern].insert(at.row);
  std::string out;
  std::size_t shown = 0, hidden = 0;
  for (const auto& [pattern, set] : rows) {
    // Past the limit the rows are only counted, so that the closing line can say how many were
    // left out.
    if (!all && shown == listedPatterns) {
      hidden += set.size();
      continue;
    }
    out += (shown++ ? "; pattern " : "pattern ") + std::to_string(pattern) + (set.size() > 1 ? " rows" : " row");
    for (const std::size_t r : set) out += " " + std::to_string(r);
  }
  // Rows are hidden only once three patterns have been shown, so rows.size() is above
  // listedPatterns here and the subtraction cannot wrap below zero.
  if (hidden != 0)
    out += format("; %zu more rows in %zu more patterns (--all lists them)", hidden, rows.size() - listedPatterns);
  return out;
}

std::string positionList(const std::vector<std::size_t>& positions) {
  std::string out = positions.size() > 1 ? "positions" : "position";
  for (const std::size_t p : positions) out += " " + std::to_string(p);
  return out;
}

void lengthSection(std::string& out, const Performance& p) {
  const music::SongWalk& w = p.walk;
  // The walk's first row is read further down, so an empty walk must leave before that.
  if (w.rows.empty()) return;
  out += format("length: %.2f s once through", w.seconds());
  if (!w.repeats) {
    out += " (it does not repeat within the rows walked)\n";
    return;
  }
  const std::size_t first = p.firstPlay(p.seamTo);
  // Row times are in ticks of the PIT clock, and dividing by its rate gives seconds. When the loop
  // goes back to the very first row the intro is 0 s long and is not mentioned.
  const double intro = static_cast<double>(w.rows[first].time - w.rows.front().time) / platform::pitClockHz;
  if (first != 0) out += format(", an intro of %.2f s", intro);
  out += format(", then a loop of %.2f s (%zu rows) from pattern %zu row %zu (position %zu)\n", w.loopSeconds(),
                w.rows.size() - w.loopIndex, p.place(first).pattern, p.place(first).row, p.place(first).position);
}

void harmonySection(std::string& out, const Harmony& h, const Options& options) {
  const std::size_t meant = static_cast<std::size_t>(
      std::count_if(h.rows.begin(), h.rows.end(), [](const ClashRow& r) { return r.meant; }));
  // A row that is both meant and in a glide is left to the meant count, so the two figures never
  // share a row.
  const std::size_t glides = static_cast<std::size_t>(
      std::count_if(h.rows.begin(), h.rows.end(), [](const ClashRow& r) { return r.glide && !r.meant; }));
  out += format("\nharmony: %zu of the %zu rows played clash, %zu of them on strong beats\n", h.clashRowsPlayed,
                h.rowsPlayed, h.strongClashRowsPlayed);
  out += format("  by pattern and row: %zu clash, %zu on strong beats and not meant; %zu meant, %zu in glides\n",
                h.rows.size(), h.unmarkedStrong(), meant, glides);
  if (options.module && h.unmarkedStrong() != 0)
    out += "  (a module keeps no marks of meant harmony: its source may mark some of these)\n";
  for (std::size_t i = 0; i < h.rows.size();) {
    // A run of rows of one pattern, played at the same positions and tagged alike, is one entry.
    const ClashRow& first = h.rows[i];
    // Rows 12, 13 and 14 with equal positions and tags end with j - i = 3 and print as 12-14. j
    // starts one past i, so even a lone row moves the outer loop on.
    std::size_t j = i + 1;
    std::vector<Clash> clashes = first.clashes;
    // Each strong row is added with a space in front, so the text can follow "strong beats"
    // directly, and an empty string means that no row of the run is on a strong beat.
    std::string strong = first.strong ? " " + std::to_string(first.place.row) : "";
    for (; j < h.rows.size(); ++j) {
      const ClashRow& r = h.rows[j];
      if (r.place.pattern != first.place.pattern || r.place.row != h.rows[j - 1].place.row + 1 ||
          r.positions != first.positions || r.meant != first.meant || r.glide != first.glide)
        break;
      // The entry lists the clashes of all its rows together, so a pair named there need not sound
      // in each of them.
      for (const Clash& c : r.clashes) addClash(clashes, c);
      if (r.strong) strong += " " + std::to_string(r.place.row);
    }
    const ClashRow& last = h.rows[j - 1];
    out += format("  pattern %zu row%s %zu", first.place.pattern, j - i > 1 ? "s" : "", first.place.row);
    if (j - i > 1) out += format("-%zu", last.place.row);
    // For a single row the number is already printed, so only a longer run names its strong rows:
    // "rows 12-14" with "strong beats 12", but "row 12" with just "strong beat".
    out += " (" + positionList(first.positions) + "): " +
           (strong.empty() ? std::string("off the beat")
                           : (j - i > 1 ? "strong beats" : "strong beat") + (j - i > 1 ? strong : ""));
    if (first.meant) out += ", meant";
    if (first.glide) out += ", glide";
    out += "\n   ";
    for (std::size_t k = 0; k < clashes.size(); ++k) {
      const Clash& c = clashes[k];
      out += format("%s ch %d %s / ch %d %s %s", k ? "," : "", c.low, midiName(c.lowNote).c_str(), c.high,
                    midiName(c.highNote).c_str(), intervalName(c.interval).c_str());
    }
    out += "\n";
    i = j;
  }
  for (std::size_t i = 0; i < h.offPitch.size();) {
    // A run of rows of one channel in one pattern is one line.
    std::size_t j = i + 1;
    while (j < h.offPitch.size() && h.offPitch[j].channel == h.offPitch[i].channel &&
           h.offPitch[j].place.pattern == h.offPitch[i].place.pattern &&
           h.offPitch[j].place.row == h.offPitch[j - 1].place.row + 1)
      ++j;
    // Note and cents are taken from the first row of the run, and rows after it may differ. The
    // seam remark depends on the last row, the one nearest to the loop's end.
    const OffPitch& first = h.offPitch[i];
    const OffPitch& last = h.offPitch[j - 1];
    out += format("  off the scale: pattern %zu row %zu", first.place.pattern, first.place.row);
    if (j - i > 1) out += format("-%zu", last.place.row);
    out += format(" channel %d: %s %+d cents%s\n", first.channel, midiName(first.note).c_str(), first.cents,
                  last.intoSeam ? ", sounding into the loop seam" : "");
    i = j;
  }
}

void clickSection(std::string& out, const std::vector<ChannelClicks>& clicks, const Options& options) {
  out += "\nclicks: notes that start while the channel's previous note is still loud\n";
  for (const ChannelClicks& c : clicks) {
    if (c.notes == 0) continue;
    out += format("  ch %d %-23s %4zu notes, %4zu click", c.channel, ("\"" + c.instrument + "\"").c_str(), c.notes,
                  c.clicks);
    // The level of the note before is printed only when something clicked, as are the places
    // below.
    if (c.clicks) out += format(" (the note before at %+.0f dB)", c.previousDb);
    out += format(", %zu bursts above 8 kHz, %s of that band in the 3 ms after note starts%s\n", c.bursts,
                  percent(c.highShare).c_str(), c.pitched ? "" : " (no pitch)");
    if (c.clicks) out += "     " + placeList(c.where, options.allPositions) + "\n";
  }
}

void seamSection(std::string& out, const Seam& s) {
  if (!s.loops) {
    out += "\nloop seam: none, the song does not repeat\n";
    return;
  }
  out += format("\nloop seam: pattern %zu row %zu (position %zu) to pattern %zu row %zu (position %zu)\n",
                s.from.pattern, s.from.row, s.from.position, s.to.pattern, s.to.row, s.to.position);
  out += format("  level %.1f dBFS before, %.1f after (0.3 s each side; %+.1f dB across the other bar lines)\n",
                s.levelBefore, s.levelAfter, s.barLineChange);
  out += format("  tempo %.1f BPM before, %.1f after%s\n", s.bpmBefore, s.bpmAfter, s.jump() ? ": a jump" : "");
}

void levelSection(std::string& out, const Level& l) {
  out += format("\nlevel: peak %.1f dBFS, RMS %.1f dBFS, %zu clipped samples, DC %+.2f%%, %.0f silent seconds\n",
                l.peakDb, l.rmsDb, l.clipped, 100 * l.dcShare, l.silentSeconds);
  out += "  RMS per second (dBFS):";
  // The remainder is 0 at indexes 0, 20, 40 and so on, so each line of text holds twenty seconds.
  for (std::size_t i = 0; i < l.perSecond.size(); ++i)
    out += format("%s%.0f", i % 20 ? " " : "\n   ", l.perSecond[i]);
  out += "\n  energy by band:";
  // One name per entry of Bands::share, in the same order. The loop below indexes this array by
  // band, so a change to the band edges must change the names and their number with it.
  static constexpr const char* names[] = {"<60 Hz", "60-120", "120-250", "250-500", "500-1k",
                                          "1k-2k",  "2k-4k",  "4k-8k",   ">8k"};
  for (std::size_t b = 0; b < l.bands.share.size(); ++b)
    out += format(" %s %s", names[b], percent(l.bands.share[b]).c_str());
  out += "\n  channels (RMS alone, note range, energy below 120 Hz):\n";
  for (const ChannelLow& c : l.channels) {
    if (c.notes == 0) continue;
    out += format("   ch %d %6.1f dBFS", c.channel, c.rmsDb);
    // A highest note of 0 means that channelLow found no pitched note, so there is no range to
    // print.
    if (c.highestNote) out += format("  %s-%s", midiName(c.lowestNote).c_str(), midiName(c.highestNote).c_str());
    out += format("  %s below 120 Hz\n", percent(c.below120).c_str());
  }
}

void repetitionSection(std::string& out, const Repetition& r) {
  out +=
      format("\nrepetition: %zu of %zu patterns played; the loop (%.2f s, %zu rows) has %zu bars, %zu different\n",
             r.patternsPlayed, r.patterns, r.loopSeconds, r.loopRows, r.bars, r.distinctBars);
  out += format("  the loop's opening bar (pattern %zu row %zu) plays %zu times a loop, %.0f times an hour\n",
                r.opening.place.pattern, r.opening.place.row, r.opening.timesPerLoop, r.opening.perHour);
  out += format("  the most played bar (pattern %zu row %zu) plays %zu times a loop, %.0f times an hour\n",
                r.most.place.pattern, r.most.place.row, r.most.timesPerLoop, r.most.perHour);
  // For a channel, times per loop is a part of the bars it plays in: 8 bars of which 6 are alike
  // print as "in 6 of them".
  for (const ChannelRepeat& c : r.channels) {
    if (c.bars == 0) continue;
    out += format("   ch %d plays in %zu bars; its most played bar (pattern %zu row %zu) in %zu of them\n",
                  c.channel, c.bars, c.most.place.pattern, c.most.place.row, c.most.timesPerLoop);
  }
}

// Each listening measure: its figure and threshold, then its verdict, then where.
void listeningSection(std::string& out, const std::vector<Measure>& measures) {
  out += "\nlistening (strong faults fail the check with --strict; taste is reported):\n";
  for (const Measure& m : measures) {
    out += "  " + m.name + ": " + m.figure + "\n";
    // Only a measure that is both at fault and strong reads "fault"; one at fault without being
    // strong reads "taste" and never fails the song.
    out += "    verdict: " + std::string(m.fault ? (m.strong ? "fault" : "taste") : "passes") + "\n";
    for (const std::string& d : m.details) out += "     " + d + "\n";
  }
}

}  // namespace

// The result holds at most 511 characters and anything longer is cut off without notice, so text
// of unknown length is better appended to the string directly. Arguments pass through C varargs: a
// std::string has to be given as c_str(), and each type must match its conversion.
std::string format(const char* f, ...) {
  char text[512];
  va_list args;
  va_start(args, f);
  std::vsnprintf(text, sizeof text, f, args);
  va_end(args);
  return text;
}

std::vector<std::string> Report::strongFaults() const {
  std::vector<std::string> out;
  for (const Measure& m : listening)
    if (m.strong && m.fault) out.push_back(m.name);
  return out;
}

// Clashes on strong beats that are not marked as meant, clipped samples and a jump at the seam
// fail a song in either mode. The strong listening faults join them only when strict is set. An
// empty list means that the song passes.
std::vector<std::string> Report::faults(bool strict) const {
  std::vector<std::string> out;
  if (const std::size_t n = harmony.unmarkedStrong())
    out.push_back(format("%zu clashing rows on strong beats not marked as meant", n));
  if (level.clipped) out.push_back(format("%zu clipped samples", level.clipped));
  if (seam.jump()) out.push_back("a jump at the loop seam");
  if (strict)
    for (const std::string& name : strongFaults()) out.push_back(name);
  return out;
}

Report checkPerformance(const Performance& p, const Options& options) {
  Report report{checkHarmony(p, options),    checkClicks(p),
                checkSeam(p, options),       checkLevel(p),
                checkRepetition(p, options), {}};
  // checkMix reads report.level, so the level check has to be finished before this point. The
  // measures are appended in the order of the list below, which is also the order in which they
  // are printed.
  const Heard heard = hearNotes(p);
  for (auto part : {checkMix(p, report.level, heard), checkPhrasing(p, heard), checkGroove(p, heard, options)})
    report.listening.insert(report.listening.end(), part.begin(), part.end());
  return report;
}

std::string reportText(const std::string& name, const music::Song& song, const Performance& p,
                       const Report& report, const Options& options) {
  std::string out = "== " + shownName(name);
  if (!song.title.empty()) out += ": \"" + shownBytes(song.title) + "\"";
  out += "\n";
  lengthSection(out, p);
  harmonySection(out, report.harmony, options);
  clickSection(out, report.clicks, options);
  seamSection(out, report.seam);
  levelSection(out, report.level);
  repetitionSection(out, report.repetition);
  listeningSection(out, report.listening);
  // Two faults print as "fails: first; second", and an empty list leaves just "passes".
  const std::vector<std::string> faults = report.faults(options.strict);
  out += "\nverdict: ";
  if (faults.empty()) out += "passes";
  for (std::size_t i = 0; i < faults.size(); ++i) out += (i ? "; " : "fails: ") + faults[i];
  const std::vector<std::string> strong = report.strongFaults();
  // Without --strict these faults do not change the verdict, yet they are named after it, so a
  // song that passes can still show what the stricter run would fail. With --strict they are
  // already in the list above.
  if (!options.strict && !strong.empty()) {
    out += " (--strict fails it on:";
    // Comparing addresses finds the last element even if two measures had the same name.
    for (const std::string& measure : strong) out += " " + measure + (&measure == &strong.back() ? ")" : ",");
  }
  return out + "\n\n";
}

}  // namespace bravik::tools::check
