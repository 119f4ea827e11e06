// Phrasing: the notes a listener hears on each channel (a key-on, or a slide that comes to rest
// on a new note), how phrases end, how long one key-on holds, how much is slid and what rests
// off the scale.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "check.h"
#include "check_signal.h"

namespace bravik::tools::check {
namespace {

// Turns a performed song into four listening measures of its phrasing. hearNotes must run first:
// it goes through the ticks of each channel and notes key-ons, notes reached by a slide, repeats
// lost to a portamento, and which channels are drums. The Heard it returns goes into
// checkPhrasing, whose measures all leave the drum channels out; two of them use the key-ons to
// tell where one note stops and the next begins. Each measure hands back a fault flag, a one-line
// figure and a list of details.
constexpr double audibleDb = -60;  // a channel alone above it sounds; under it, it is silent
// The figure texts below spell out -40 dBFS, 300 ms, 64 rows, half, 15 cents and 250 ms by hand,
// so a changed limit needs its text changed too.
constexpr double phraseFromDb = -40;
constexpr double cutSeconds = 0.3;
constexpr int restsWithinCents = 50;
constexpr double legatoShare = 0.5;
constexpr std::size_t legatoAfterNotes = 8;
constexpr std::size_t sectionRows = 64;  // a whole pattern
constexpr int offScaleCents = 15;
constexpr double offScaleHeldSeconds = 0.25;

std::string placeText(const Place& at) {
  return "pattern " + std::to_string(at.pattern) + " row " + std::to_string(at.row);
}

double levelOf(const Tick& tick, int c) { return dbfs(tick.channel[c].rms); }

// Note 10 of octave 4 gives 12 * 5 + 10 - 1 = 69; 0 stands for a cell without a note.
int cellMidi(const music::SongEvent& e) { return e.note ? 12 * (e.octave + 1) + e.note - 1 : 0; }

bool arpeggiates(const music::SongCell& cell) {
  return cell && cell->effect == music::Effect::arpeggio && cell->parameter != 0;
}

// Something the song does to end a note: a volume set or slid down, or a note that is silent
// from its start (a silent instrument, a volume of 0).
bool endsNote(const Performance& p, const music::SongCell& cell, std::size_t tick, int c) {
  if (!cell) return false;
  using music::Effect, music::ExtendedEffect;
  // A set volume counts whatever its value, since phraseEnds measures what follows. With a note
  // and an instrument beside it, it belongs to a new note, and only the last test can make that an
  // end.
  if (cell->effect == Effect::setVolume && !(cell->note && cell->instrument)) return true;
  if (cell->effect == Effect::extended) {
    const ExtendedEffect e = music::extendedEffect(cell->parameter);
    if (e == ExtendedEffect::volumeDownEveryTick || e == ExtendedEffect::volumeDownOnce) return true;
  }
  // The level is read one tick after the start, so a note on the very last tick cannot qualify
  // here. A tone portamento slides the old note instead of striking a new one.
  return cell->note && cell->instrument && cell->effect != Effect::tonePortamento && tick + 1 < p.ticks.size() &&
         levelOf(p.ticks[tick + 1], c) < audibleDb;
}

Measure phraseEnds(const Performance& p, const Heard& heard) {
  Measure m{"phrase ends", true, false, {}, {}};
  const auto& starts = heard.keyOns;
  std::size_t ends = 0, cut = 0;
  // A pattern played many times gives one end per row and channel. The entry is made after the
  // level tests, so a play in which the channel was already quiet does not use it up.
  std::set<std::tuple<std::size_t, std::size_t, int>> seen;
  for (int c = 0; c < channels; ++c) {
    if (heard.drum[c]) continue;
    std::size_t fading = 0;  // the rows of a fade until the channel is silent are one end
    for (const music::WalkRow& row : p.walk.rows) {
      // Walk rows count ticks from 1, while p.ticks is indexed from 0; tick 0 is skipped below
      // because no tick before it has a level to read.
      const std::size_t t0 = row.tick - 1;
      if (t0 == 0 || t0 < fading || t0 >= p.ticks.size() || !p.ticks[t0].row) continue;
      const Tick& before = p.ticks[t0 - 1];
      if (!before.channel[c].pitched || levelOf(before, c) <= phraseFromDb) continue;
      if (!endsNote(p, p.cell(*p.ticks[t0].row, c), t0, c)) continue;
      // How long until the channel is silent, unless a new note comes first.
      std::optional<double> fall;
      // A key-on at t0 is the note being tested, so only later ones stop the search. If one comes
      // first, or the recording runs out, fall stays empty and the end does not count as cut.
      for (std::size_t t = t0; t < p.ticks.size() && !(t > t0 && starts[c].count(t)); ++t)
        if (levelOf(p.ticks[t], c) < audibleDb) {
          fall = static_cast<double>(p.ticks[t].start - p.ticks[t0].start) / chipRate;
          fading = t;
          break;
        }
      const Place at = p.place(*p.ticks[t0].row);
      if (!seen.insert({at.pattern, at.row, c}).second) continue;
      ++ends;
      // Silence after 0.12 s is a cut; after exactly 0.3 s it is not.
      if (!fall || *fall >= cutSeconds) continue;
      ++cut;
      m.details.push_back("ch " + std::to_string(c) + " " + placeText(at) +
                          format(": from %.0f dBFS to silence in %.0f ms", levelOf(before, c), 1000 * *fall));
    }
  }
  m.fault = cut != 0;
  m.figure = std::to_string(ends) + " ends the song makes on pitched channels, " + std::to_string(cut) +
             " of them cut (from above -40 dBFS to silence in under 300 ms); wants none cut";
  return m;
}

// The longest a key-on sounds on each pitched channel, in rows of the walk.
Measure heldNotes(const Performance& p, const Heard& heard) {
  Measure m{"held notes", false, false, {}, {}};
  const auto& starts = heard.keyOns;
  std::size_t held = 0;
  // The share of the loop printed below is capped at 100%, because a key-on from before the loop
  // can last more rows than the loop has.
  const double loopRows = static_cast<double>(p.walk.rows.size() - p.walk.loopIndex);
  for (int c = 0; c < channels; ++c) {
    if (heard.drum[c]) continue;
    std::size_t longest = 0;
    std::optional<Place> longestAt;
    for (const std::size_t t0 : starts[c]) {
      if (!p.ticks[t0].firstPass || !p.ticks[t0].channel[c].pitched || !p.ticks[t0].row) continue;
      // A row spans several ticks but must count once, hence a set.
      std::set<std::size_t> rows;
      for (std::size_t t = t0; t < p.ticks.size() && p.ticks[t].row; ++t) {
        if ((t > t0 && starts[c].count(t)) || levelOf(p.ticks[t], c) < audibleDb) break;
        rows.insert(*p.ticks[t].row);
      }
      if (rows.size() > longest) longest = rows.size(), longestAt = p.place(*p.ticks[t0].row);
    }
    if (!longestAt) continue;
    const bool isHeld = longest >= sectionRows;
    held += isHeld;
    m.details.push_back(
        "ch " + std::to_string(c) + " holds one key-on for " + std::to_string(longest) + " rows at most (" +
        placeText(*longestAt) +
        format(", %.0f%% of the loop)", 100 * std::min(1.0, static_cast<double>(longest) / loopRows)) +
        (isHeld ? ": held through a section" : ""));
  }
  m.fault = held != 0;
  m.figure =
      std::to_string(held) + " channels hold one key-on through a whole pattern (64 rows) or more; wants none";
  return m;
}

Measure legato(const Heard& heard) {
  Measure m{"legato", false, false, {}, {}};
  std::size_t slurred = 0;
  for (int c = 0; c < channels; ++c) {
    if (heard.drum[c] || heard.notes[c].empty()) continue;
    const auto& notes = heard.notes[c];
    const auto slid = static_cast<std::size_t>(
        std::count_if(notes.begin(), notes.end(), [](const HeardNote& n) { return n.legato; }));
    const double share = static_cast<double>(slid) / static_cast<double>(notes.size());
    // 5 slid notes of 8 are 62.5% and count as mostly slid; 4 of 8 do not, and 5 of 7 are too few
    // notes to judge.
    const bool mostly = notes.size() >= legatoAfterNotes && share > legatoShare;
    slurred += mostly;
    m.details.push_back("ch " + std::to_string(c) + " " + std::to_string(notes.size()) + " notes heard, " +
                        format("%.0f%% reached legato", 100 * share) +
                        (heard.lostRepeats[c] ? ", " + std::to_string(heard.lostRepeats[c]) +
                                                    " repeated notes not struck (a portamento to the same note)"
                                              : "") +
                        (mostly ? ": mostly slid" : ""));
  }
  m.fault = slurred != 0;
  m.figure = std::to_string(slurred) + " channels reach more than half their notes legato; wants none";
  return m;
}

// Pitched channels heard at rest more than 15 cents off the scale for 250 ms or more.
Measure heldOffScale(const Performance& p, const Heard& heard) {
  Measure m{"held off the scale", false, false, {}, {}};
  for (int c = 0; c < channels; ++c) {
    if (heard.drum[c]) continue;
    std::optional<std::size_t> from;
    auto close = [&](std::size_t to) {
      const double seconds = static_cast<double>(p.ticks[to].start - p.ticks[*from].start) / chipRate;
      const ChannelTick& ch = p.ticks[*from].channel[c];
      const Pitch pitch = chipPitch(ch.fNumber, ch.block);
      if (seconds >= offScaleHeldSeconds && p.ticks[*from].row)
        m.details.push_back("ch " + std::to_string(c) + " " + placeText(p.place(*p.ticks[*from].row)) + ": " +
                            midiName(pitch.midi) + format(" %+d cents for %.2f s", pitch.cents, seconds));
      from.reset();
    };
    for (std::size_t t = 0; t < p.ticks.size(); ++t) {
      const ChannelTick& ch = p.ticks[t].channel[c];
      const bool off = p.ticks[t].firstPass && ch.pitched && !ch.glide && levelOf(p.ticks[t], c) > audibleDb &&
                       std::abs(chipPitch(ch.fNumber, ch.block).cents) > offScaleCents;
      // Only the chip's frequency is compared, so the same off-scale pitch struck again carries
      // the stretch on.
      const bool same =
          from && p.ticks[*from].channel[c].fNumber == ch.fNumber && p.ticks[*from].channel[c].block == ch.block;
      // Closing comes before opening, so a tick that moves to another pitch off the scale ends one
      // stretch and begins the next.
      if (from && (!off || !same)) close(t);
      if (off && !from) from = t;
    }
    // No later tick can end this stretch, so the last one does, and its own length is not counted.
    if (from) close(p.ticks.size() - 1);
  }
  m.fault = !m.details.empty();
  m.figure =
      std::to_string(m.details.size()) + " notes held 250 ms or more over 15 cents off the scale; wants none";
  return m;
}

}  // namespace

Heard hearNotes(const Performance& p) {
  Heard heard;
  // The key-ons of the whole performance are needed before the walk over the ticks, which tells
  // struck notes from slid ones by them.
  for (const NoteStart& n : p.notes) heard.keyOns[n.channel].insert(n.tick);
  const auto& starts = heard.keyOns;
  std::array<std::size_t, channels> unpitched{}, all{};
  for (const NoteStart& n : p.notes)
    if (p.ticks[n.tick].firstPass) ++all[n.channel], unpitched[n.channel] += !n.pitched;
  for (int c = 0; c < channels; ++c) {
    // With 8 key-ons in the first pass, 5 without pitch make a drum channel (10 > 8) and 4 do not.
    // A channel with no key-ons is no drum.
    heard.drum[c] = all[c] != 0 && 2 * unpitched[c] > all[c];
    // The MIDI note last heard. It is 0 before the first key-on and after one without pitch, and
    // no slide is counted from there.
    int last = 0;
    for (std::size_t t = 0; t < p.ticks.size(); ++t) {
      const Tick& tick = p.ticks[t];
      if (!tick.firstPass || !tick.row) continue;
      const ChannelTick& ch = tick.channel[c];
      const Pitch pitch = chipPitch(ch.fNumber, ch.block);
      const music::SongCell& cell = p.cell(*tick.row, c);
      const bool rowTick = p.walk.rows[*tick.row].tick == t + 1;
      if (starts[c].count(t)) {
        last = ch.pitched ? pitch.midi : 0;
        heard.notes[c].push_back({t, last, false});
        continue;
      }
      if (!ch.pitched || levelOf(tick, c) < audibleDb || arpeggiates(cell)) continue;
      // A portamento to the note already heard strikes nothing and moves nowhere. It is counted on
      // the row's first tick alone, so once per row played.
      if (rowTick && cell && cell->effect == music::Effect::tonePortamento && cellMidi(*cell) == last) {
        ++heard.lostRepeats[c];
        continue;
      }
      if (t == 0) continue;
      const ChannelTick& before = p.ticks[t - 1].channel[c];
      // In a slide from 60 to 62 that moves on every tick, no tick repeats the one before until
      // the slide stops; the first that does, reading 62, becomes the legato note.
      const bool rests = before.fNumber == ch.fNumber && before.block == ch.block;
      if (rests && std::abs(pitch.cents) <= restsWithinCents && pitch.midi != last && last != 0) {
        last = pitch.midi;
        heard.notes[c].push_back({t, last, true});
      }
    }
  }
  return heard;
}

// heard must come from hearNotes on this same performance, since its key-ons are indexes into
// p.ticks.
std::vector<Measure> checkPhrasing(const Performance& p, const Heard& heard) {
  return {phraseEnds(p, heard), heldNotes(p, heard), legato(heard), heldOffScale(p, heard)};
}

}  // namespace bravik::tools::check
