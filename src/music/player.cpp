#include "music/player.h"

#include <algorithm>

namespace bravik::music {

Player::Player(platform::Timer& timer, platform::Opl2& opl2) : timer_(timer), out_(opl2) {}

Player::~Player() {
  if (installed_) stopPlayer();
}

void Player::startPlayer(std::span<const std::uint8_t> moduleData, WorkArea& workArea) {
  if (installed_) stopPlayer();
  // Positions are 16-bit: bytes beyond 65535 cannot be reached by any track.
  module_ = ModuleView(moduleData.first(std::min(moduleData.size(), layout::maxModuleSize)));
  work_ = &workArea;
  out_.resetSynth();
  workArea = WorkArea{};
  indexTracks(module_, workArea.trackStart);
  workArea.tickCountdown = startSpeed;
  workArea.speed = startSpeed;
  // The work area is complete before the tick is installed; the steps above and the resetSynth
  // run while no tick of this player can run.
  const platform::InterruptsDisabled noTicks(timer_);
  savedHandler_ = timer_.setHandler(this);
  timer_.setDivisor(playerDivisor);
  installed_ = true;
}

void Player::stopPlayer() {
  if (installed_) {
    const platform::InterruptsDisabled noTicks(timer_);
    timer_.setDivisor(biosDivisor);
    timer_.setHandler(savedHandler_);
    savedHandler_ = nullptr;
    installed_ = false;
  }
  out_.resetSynth();
}

void Player::tick() {
  // Without a chip nothing moves, not even the song position.
  if (!installed_ || !out_.synthPresent()) return;
  WorkArea& w = *work_;
  if (--w.tickCountdown != 0) {
    for (int c = 0; c < layout::channelCount; ++c)
      if ((w.skipCount[c] & quietFlag) == 0) runTickEffect(c);
    return;
  }
  w.tickCountdown = w.speed;
  if (w.row == 0) enterPattern();
  jumpPending_ = 0;
  for (int c = 0; c < layout::channelCount; ++c) rowStep(c);
  endOfRow();
}

void Player::endOfRow() {
  WorkArea& w = *work_;
  const auto wrapSong = [&] {
    if (w.orderPosition >= module_.songLength()) {
      w.orderPosition = 0;
      w.row = 0;
    }
  };
  if (jumpPending_) {
    w.orderPosition = jumpPosition_;
    w.row = jumpRow_;
    if (w.row != 0) {
      // The rest of this row is quiet on every channel. Kept on purpose: a jump to row 0
      // leaves the row's other-tick effects running.
      for (auto& skip : w.skipCount) skip |= quietFlag;
      if (w.orderPosition < module_.songLength()) {
        enterPattern();
        for (int c = 0; c < layout::channelCount; ++c) walkForward(c, w.row);
      }
    }
    wrapSong();
    return;
  }
  ++w.row;
  if (w.row == layout::rowsPerTrack) {
    w.row = 0;
    ++w.orderPosition;
    wrapSong();
  }
}

void Player::enterPattern() {
  WorkArea& w = *work_;
  const std::uint8_t pattern = module_.orderEntry(w.orderPosition);
  for (int k = 0; k < layout::channelCount; ++k) {
    const std::uint16_t number = module_.patternTrack(pattern, k);
    // A track that no record carries reads as position 0: 64 empty rows.
    w.readPosition[k] = number < layout::trackNumbers ? w.trackStart[number] : 0;
    w.skipCount[k] = 0;
  }
}

void Player::rowStep(int c) {
  WorkArea& w = *work_;
  if (w.skipCount[c] & 0x7F) {
    --w.skipCount[c];
    return;
  }
  w.skipCount[c] = 0;
  const std::size_t p = w.readPosition[c];
  // No track, or a track that runs out of the file: an empty row, and the same next time.
  if (p == 0 || !module_.holds(p, 1)) {
    w.skipCount[c] = quietFlag;
    return;
  }
  const std::uint8_t b = module_.byte(p);
  if (b & 0x80) {
    w.skipCount[c] = static_cast<std::uint8_t>(quietFlag | (skipRows(b) - 1));
    w.readPosition[c] = static_cast<std::uint16_t>(p + 1);
    return;
  }
  if (!module_.holds(p, 3)) {
    w.skipCount[c] = quietFlag;
    return;
  }
  w.readPosition[c] = static_cast<std::uint16_t>(p + 3);
  w.currentEvent = decodeEvent(b, module_.byte(p + 1), module_.byte(p + 2));
  const RowEvent& e = w.currentEvent;
  ChannelState& ch = w.channels[c];
  if (e.instrument != 0) {
    ch.instrument = e.instrument;
    ch.volume = 63;
  }
  const bool startsNote = e.note != 0 && e.effect != Effect::tonePortamento;
  if (startsNote) {
    ch.note = e.note;
    ch.octave = e.octave;
    ch.pitchOffset = 0;
  } else {
    out_.applyVolume(module_, w, c);
  }
  ch.effect = e.effect;
  ch.parameter = e.parameter;
  // Kept on purpose: any effect's non-zero parameter becomes the portamento speed.
  if (e.parameter != 0) ch.portamentoSpeed = e.parameter;
  // Kept on purpose: the row's effect runs before its note starts, so a slide on a row with a
  // note is overwritten by the note's own pitch on the row tick (tone portamento starts no
  // note).
  runRowEffect(c);
  if (startsNote) out_.playNote(module_, w, c, e);
}

void Player::walkForward(int c, int rows) {
  WorkArea& w = *work_;
  std::size_t position = w.readPosition[c];
  int rest = 0;
  for (int i = 0; i < rows; ++i) {
    if (rest != 0) {
      --rest;
      continue;
    }
    if (position == 0 || !module_.holds(position, 1)) break;
    const std::uint8_t b = module_.byte(position);
    if (b & 0x80) {
      position += 1;
      rest = skipRows(b) - 1;
    } else {
      if (!module_.holds(position, 3)) break;
      position += 3;
    }
  }
  w.readPosition[c] = static_cast<std::uint16_t>(position);
  w.skipCount[c] = static_cast<std::uint8_t>(rest | quietFlag);
}

}  // namespace bravik::music
