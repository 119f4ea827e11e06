#pragma once
// Internal to the chip: the envelope generator, one sample at a time (envelopeStep) and over
// a whole block (EnvelopeRun). Registers and the key input are constant within a block, so a
// key-on edge can only come at its first sample, and each state's rules run as a loop of
// their own until the state changes, or not at all when the state's rate cannot step within
// the block.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "opl2/registers.h"
#include "opl2/sample_rules.h"
#include "opl2/tables.h"

namespace bravik::opl2::block {

inline constexpr std::array<std::int32_t, 4> unitsOfStep = {0, 1, 2, 4};

// One sample of the envelope generator; returns true on a key-on edge (the phase resets).
// The attack, the decay/sustain pair and the release are taken apart so that the common
// paths test little; the order of the rules is the chip's (see the envelope notes).
[[gnu::always_inline]] inline bool envelopeStep(const OperatorRegisters& p, sample::Operator& op,
                                                const std::uint8_t* steps) {
  const std::int32_t start = op.env;
  switch (op.state) {
    case EgState::release:
      if (p.key) {  // key-on edge: attack from the current level, instant at rates 60-63
        if ((p.rate[0] >> 2) == 15) op.env = 0;
        op.state = EgState::attack;
        return true;
      }
      op.env = start >= 504 ? 511 : start + unitsOfStep[steps[p.rate[3]]];
      return false;
    case EgState::attack:
      if (start == 0) {
        op.state = EgState::decay;
      } else if (p.key) {
        const int rate = p.rate[0];
        const int s = steps[rate];
        if (s > 0 && (rate >> 2) != 15) op.env = start + ((~start) >> (4 - s));
      }
      break;
    default:  // decay, sustain
      if (start >= 504) op.env = 511;
      if (op.state == EgState::decay && (start >> 4) == p.sustainTarget) {
        op.state = EgState::sustain;
      } else if (start < 504) {
        op.env = start + unitsOfStep[steps[p.rate[static_cast<std::size_t>(op.state)]]];
      }
      break;
  }
  if (!p.key) op.state = EgState::release;
  return false;
}

// Whether an operator's output is the bare sign of its waveform (magnitude 0: total
// attenuation 384 or more) on every sample of the coming block. Out of attack the envelope
// only rises, so its level at the start holds for the block; in attack it holds only while
// the attack cannot move (rate 0, or rates 60-63 after the key-on edge) or the key is off.
inline bool silentThroughBlock(const OperatorRegisters& p, const sample::Operator& op) {
  if (op.env + p.attBase < 384) return false;
  if (op.state == EgState::release) return !p.key;  // a key-on edge attacks
  if (op.state != EgState::attack || !p.key) return true;
  const int rate = p.rate[0];
  return rate == 0 || (rate >> 2) == 15;
}

// An operator at rest: full attenuation in release with the key off, which nothing but a
// key-on moves.
inline bool resting(const OperatorRegisters& p, const sample::Operator& op) {
  return !p.key && op.env == 511 && op.state == EgState::release;
}

// The envelope of one operator over a block, from its state at the block's start. With
// Write, the attenuation (times 8, the level units of the waveform tables) each sample's
// output uses goes to att; without, only the envelope moves on (for operators that stay
// silent through the block).
template <bool Write>
class EnvelopeRun {
 public:
  // tremolo0: what the block's first sample adds, tremolo: what the others add.
  EnvelopeRun(const OperatorRegisters& p, const sample::Operator& op, std::size_t length,
              const std::uint8_t* const* steps, int maxA, std::int32_t tremolo0, std::int32_t tremolo,
              std::int32_t* att)
      : p_(p), length_(length), steps_(steps), maxA_(maxA), level0_(p.attBase + (tremolo0 & p.amMask)),
        level_(p.attBase + (tremolo & p.amMask)), att_(att), env_(op.env), state_(op.state) {}

  void run() {
    std::size_t i = 0;
    if (p_.key && state_ == EgState::release && length_ > 0) i = keyOnEdge();
    while (i < length_) {
      if (!p_.key && state_ != EgState::release) {
        i = keyOff(i);
        continue;
      }
      switch (state_) {
        case EgState::attack: i = attack(i); break;
        case EgState::decay: i = decay(i); break;
        default: i = hold(i); break;
      }
    }
  }
  std::int32_t env() const { return env_; }
  EgState state() const { return state_; }

 private:
  void put(std::size_t i) {
    if constexpr (Write) att_[i] = std::min<std::int32_t>(511, env_ + (i == 0 ? level0_ : level_)) << 3;
  }
  // Rates 4-47 step only where the envelope clock's A reaches 12 - rate_hi; when the block's
  // largest A stays below that, the envelope cannot move (nor can a state end but at the
  // first sample), and the attenuation is a plain sum.
  bool still(int rate) const { return rate == 0 || ((rate >> 2) < 12 && (rate >> 2) + maxA_ < 12); }
  // The rest of the block at the level the envelope holds.
  std::size_t fillConstant(std::size_t from) {
    if constexpr (Write) {
      if (from == 0 && from < length_) put(from++);
      const std::int32_t att = std::min<std::int32_t>(511, env_ + level_) << 3;
      std::fill(att_ + from, att_ + length_, att);
    }
    return length_;
  }

  // Attack from the current level, instant at rates 60-63.
  std::size_t keyOnEdge() {
    put(0);
    if ((p_.rate[0] >> 2) == 15) env_ = 0;
    state_ = EgState::attack;
    return 1;
  }

  // The sample in which a key-off is first seen: this state's rules, then release.
  std::size_t keyOff(std::size_t i) {
    sample::Operator one{0, env_, state_};
    put(i);
    envelopeStep(p_, one, steps_[i]);
    env_ = one.env;
    state_ = one.state;
    return i + 1;
  }

  // Each state's loop ends when the state does, or at once when its rate cannot step
  // within the block (the rest then holds the level).
  std::size_t attack(std::size_t i) {
    const int rate = p_.rate[0];
    const bool moves = !still(rate) && (rate >> 2) != 15;
    for (; i < length_; ++i) {
      put(i);
      if (env_ == 0) {
        state_ = EgState::decay;
        return i + 1;
      }
      if (!moves) return fillConstant(i + 1);
      const int s = steps_[i][rate];
      if (s > 0) env_ += (~env_) >> (4 - s);
    }
    return i;
  }

  std::size_t decay(std::size_t i) {
    const int rate = p_.rate[1];
    const bool moves = !still(rate);
    for (; i < length_; ++i) {
      put(i);
      const std::int32_t start = env_;
      if (start >= 504) env_ = 511;
      if ((start >> 4) == p_.sustainTarget) {
        state_ = EgState::sustain;
        return i + 1;
      }
      if (!moves) return fillConstant(i + 1);
      if (start < 504) env_ = start + unitsOfStep[steps_[i][rate]];
    }
    return i;
  }

  // Sustain with the key on, release with it off: no way out within the block.
  std::size_t hold(std::size_t i) {
    const int rate = p_.rate[static_cast<std::size_t>(state_)];
    const bool moves = !still(rate);
    for (; i < length_; ++i) {
      put(i);
      env_ = env_ >= 504 ? 511 : env_ + unitsOfStep[steps_[i][rate]];
      if (!moves) return fillConstant(i + 1);
    }
    return i;
  }

  const OperatorRegisters& p_;
  std::size_t length_;
  const std::uint8_t* const* steps_;
  int maxA_;
  std::int32_t level0_, level_;  // attBase plus the tremolo, first sample and the others
  std::int32_t* att_;
  std::int32_t env_;
  EgState state_;
};

}  // namespace bravik::opl2::block
