// The effects: what each runs on its row tick and on the other ticks of its row.
#include <algorithm>

#include "music/player.h"

namespace bravik::music {

void Player::runRowEffect(int c) {
  WorkArea& w = *work_;
  ChannelState& ch = w.channels[c];
  switch (ch.effect) {
    // No pitch is written on the row tick; the next tick plays step 0, the note itself.
    case Effect::arpeggio: ch.arpeggioStep = 0; break;
    case Effect::slideUp: slide(c, true); break;
    case Effect::slideDown: slide(c, false); break;
    case Effect::setVolume:
      // Volumes above 63 lie outside the volume curve: they count as 63.
      ch.volume = std::min<std::uint8_t>(ch.parameter, 63);
      out_.applyVolume(module_, w, c);
      break;
    case Effect::positionJump:
      // Both jumps write the same position and row, so when several channels jump on one row, the
      // last call decides both.
      jumpPosition_ = ch.parameter;
      jumpRow_ = 0;
      jumpPending_ = 1;
      break;
    case Effect::patternBreak:
      // Six bits keep the row within 0..63: a parameter of 70 gives row 6.
      jumpRow_ = ch.parameter & 0x3F;
      jumpPosition_ = static_cast<std::uint8_t>(w.orderPosition + 1);
      jumpPending_ = 1;
      break;
    case Effect::speedAndTempo: speedAndTempo(ch.parameter); break;
    case Effect::tonePortamento:
      // A row without a note keeps the earlier target, so one slide can go on over several rows.
      if (w.currentEvent.note != 0) ch.portamentoTarget = linearPitch(w.currentEvent.note, w.currentEvent.octave);
      portamentoStep(c);
      break;
    case Effect::extended: extendedRow(c); break;
    default:  // operator levels are applied by playNote; 10..15 do nothing
      break;
  }
}

void Player::runTickEffect(int c) {
  switch (work_->channels[c].effect) {
    case Effect::arpeggio: arpeggioStep(c); break;
    case Effect::slideUp: slide(c, true); break;
    case Effect::slideDown: slide(c, false); break;
    case Effect::tonePortamento: portamentoStep(c); break;
    case Effect::extended: extendedTick(c); break;
    default: break;
  }
}

// The pitch effects write nothing on a channel that has started no note in this song.

void Player::arpeggioStep(int c) {
  ChannelState& ch = work_->channels[c];
  const int p = ch.parameter;
  if (p == 0 || ch.note == 0) return;
  const int s = ch.arpeggioStep;
  ch.arpeggioStep = static_cast<std::uint8_t>((s + 1) % 3);
  // The parameter is two decimal digits, added in turn: 47 on note 10 plays 10, then 14 (note 2 an
  // octave up), then 17 (note 5 an octave up). decodeEvent gives at most 127, so p / 10 is at most
  // 12 and a carry of one octave is enough.
  int n = ch.note + (s == 1 ? p / 10 : s == 2 ? p % 10 : 0);
  int o = ch.octave;
  if (n > 12) {
    n -= 12;
    o += 1;
    if (o >= 8) {
      o = 7;
      n = 12;
    }
  }
  // ch.note and ch.octave are left alone, so each step counts from the same note.
  out_.setPitch(c, linearPitch(static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(o)) + ch.pitchOffset);
}

// Runs on the row tick and on the others: at speed 6, a parameter of 2 moves the pitch by 12 in a
// row.
void Player::slide(int c, bool up) {
  ChannelState& ch = work_->channels[c];
  if (ch.note == 0) return;
  const int base = linearPitch(ch.note, ch.octave);
  ch.pitchOffset = static_cast<std::int16_t>(ch.pitchOffset + (up ? ch.parameter : -ch.parameter));
  int v = base + ch.pitchOffset;
  // The offset is cut back with the pitch; otherwise a slide the other way would first have to
  // work off the excess unheard.
  if (up && v >= highestPitch) {
    v = highestPitch;
    ch.pitchOffset = static_cast<std::int16_t>(highestPitch - base);
  }
  if (!up && v < 0) {
    v = 0;
    ch.pitchOffset = static_cast<std::int16_t>(-base);
  }
  out_.setPitch(c, v);
}

// Moves by portamentoSpeed but never past the target: from 100 to 110 at speed 4 the pitch goes
// 104, 108, 110.
void Player::portamentoStep(int c) {
  ChannelState& ch = work_->channels[c];
  if (ch.note == 0) return;
  const int base = linearPitch(ch.note, ch.octave);
  const int v = base + ch.pitchOffset;
  const int target = ch.portamentoTarget;
  if (v < target) {
    ch.pitchOffset = static_cast<std::int16_t>(ch.pitchOffset + ch.portamentoSpeed);
    if (base + ch.pitchOffset > target) ch.pitchOffset = static_cast<std::int16_t>(target - base);
  } else if (v > target) {
    ch.pitchOffset = static_cast<std::int16_t>(ch.pitchOffset - ch.portamentoSpeed);
    if (base + ch.pitchOffset < target) ch.pitchOffset = static_cast<std::int16_t>(target - base);
  }
  out_.setPitch(c, base + ch.pitchOffset);
}

void Player::speedAndTempo(std::uint8_t p) {
  WorkArea& w = *work_;
  // Zero has to be tested first, or the next branch would take it as a speed of no ticks.
  if (p == 0) {
    timer_.setDivisor(biosDivisor);
  } else if (p <= maxSpeed) {
    // The row being played also lasts p ticks, counted from this row tick.
    w.speed = p;
    w.tickCountdown = p;
  } else {
    timer_.setDivisor(tempoDivisor(p));
  }
}

void Player::changeVolume(int c, int amount) {
  ChannelState& ch = work_->channels[c];
  // The sum is an int, so volume 2 less 5 is -3 and becomes 0 instead of wrapping round in the
  // byte.
  ch.volume = static_cast<std::uint8_t>(std::clamp(ch.volume + amount, 0, 63));
  out_.applyVolume(module_, *work_, c);
}

void Player::extendedRow(int c) {
  const std::uint8_t p = work_->channels[c].parameter;
  const int y = p % 10;
  switch (extendedEffect(p)) {
    case ExtendedEffect::tremoloDepth: out_.setDepthBits(tremoloDepth, y != 0); break;
    case ExtendedEffect::vibratoDepth: out_.setDepthBits(vibratoDepth, y != 0); break;
    // The two kinds differ only in extendedTick, which repeats the every-tick one: at speed 6, a
    // digit of 2 adds 12 over the row, against 2 for the once kind.
    case ExtendedEffect::volumeUpEveryTick:
    case ExtendedEffect::volumeUpOnce: changeVolume(c, y); break;
    case ExtendedEffect::volumeDownEveryTick:
    case ExtendedEffect::volumeDownOnce: changeVolume(c, -y); break;
    default:  // 6..12 do nothing
      break;
  }
}

void Player::extendedTick(int c) {
  const std::uint8_t p = work_->channels[c].parameter;
  const int y = p % 10;
  if (extendedEffect(p) == ExtendedEffect::volumeUpEveryTick) changeVolume(c, y);
  if (extendedEffect(p) == ExtendedEffect::volumeDownEveryTick) changeVolume(c, -y);
}

}  // namespace bravik::music
