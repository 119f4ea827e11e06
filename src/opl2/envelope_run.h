#pragma once
// Internal to the chip: the envelope generator, one sample at a time (envelopeStep) and over
// a whole block of samples with constant registers (EnvelopeRun). The key input is constant
// within a block, so a key-on edge can only come at its first sample, and after it each
// state's rules go from one step of its rate to the next, or cost nothing when the rate
// cannot step within the block.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "opl2/block_clock.h"
#include "opl2/registers.h"
#include "opl2/sample_rules.h"
#include "opl2/tables.h"

namespace bravik::opl2::block {

inline constexpr std::array<std::int32_t, 4> unitsOfStep = {0, 1, 2, 4};

// One sample of the envelope generator; returns true on a key-on edge (the phase resets).
// The attack, the decay/sustain pair and the release are taken apart so that the common
// paths test little; what each state does, and in which order, is PlainRules::envelopeStep's,
// which states the rules one by one (docs/opl2.md).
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

// Whether the envelope stands still through a block: the key agrees with the state (no key-on
// edge, no key-off), no state can end, and the state's rate steps nowhere in the block. Most
// envelopes of a busy song do most of the time (held sustains, slow decays between steps).
inline bool heldThroughBlock(const OperatorRegisters& p, const sample::Operator& op, const EnvelopeClock& clock,
                             std::size_t length) {
  const std::int32_t env = op.env;
  int rate = 0;
  switch (op.state) {
    case EgState::attack:
      if (!p.key || env == 0) return false;
      rate = p.rate[0];
      if ((rate >> 2) == 15) return true;  // rates 60-63 move only at the key-on edge
      break;
    case EgState::decay:
      if (!p.key || env >= 504 || (env >> 4) == p.sustainTarget) return false;
      rate = p.rate[1];
      break;
    default:  // sustain with the key on, release with it off
      if (p.key != (op.state == EgState::sustain)) return false;
      if (env == 511) return true;
      if (env >= 504) return false;
      rate = p.rate[static_cast<std::size_t>(op.state)];
      break;
  }
  if (rate == 0) return true;
  if ((rate >> 2) >= 12) return false;
  for (std::size_t w = 0; w * 64 < length; ++w) {
    const std::size_t left = length - w * 64;
    const std::uint64_t within = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    if ((clock.slowSteps(rate, w) & within) != 0) return false;
  }
  return true;
}

// The attenuation (times 8, the level units of the waveform tables) of each sample of a block,
// given as it changes: one value while it holds through the block, else an array.
class Attenuation {
 public:
  // Up to this many changes are remembered where they are, for a voice that runs between them.
  static constexpr std::size_t maxChanges = 24;

  Attenuation() = default;
  explicit Attenuation(std::int16_t* array) : array_(array) {}

  // From sample i on (in increasing order, the first at 0), the attenuation is v.
  void from(std::size_t i, std::int32_t v) {
    if (v == value_) return;
    if (i > 0) {
      std::fill(array_ + filled_, array_ + i, static_cast<std::int16_t>(value_));
      filled_ = i;
      if (changes_ < maxChanges) changeAt_[changes_] = static_cast<std::uint16_t>(i);
      ++changes_;
    }
    value_ = v;
  }
  void finish(std::size_t length) {
    if (changes_ > 0) std::fill(array_ + filled_, array_ + length, static_cast<std::int16_t>(value_));
  }
  bool constant() const { return changes_ == 0; }
  std::int32_t value() const { return value_; }
  std::int16_t* array() const { return array_; }
  // Where the attenuation changes (array() holds the values), if there are few changes.
  bool fewChanges() const { return changes_ <= maxChanges; }
  const std::uint16_t* changes() const { return changeAt_.data(); }
  std::size_t changeCount() const { return std::min(changes_, maxChanges); }

 private:
  std::int16_t* array_ = nullptr;
  std::size_t filled_ = 0;
  std::int32_t value_ = -1;
  std::size_t changes_ = 0;
  std::array<std::uint16_t, maxChanges> changeAt_;
};
// The envelope of one operator over a block, from its state at the block's start. The first
// sample goes by the one-sample rules (a key-on edge or a key-off can only be seen there, the
// key being constant through the block); after it, each state's rules run until the state
// changes, stepping straight from one step of its rate to the next. With an Attenuation, what
// each sample's output uses goes there; without, only the envelope moves on (for operators
// silent through the block).
class EnvelopeRun {
 public:
  // tremolo0: what the block's first sample adds, tremolo: what the others add. The block's
  // samples go to out from `origin` on.
  EnvelopeRun(const OperatorRegisters& p, const sample::Operator& op, std::size_t length,
              const EnvelopeClock& clock, std::int32_t tremolo0, std::int32_t tremolo, Attenuation* out,
              std::size_t origin = 0)
      : p_(p),
        length_(length),
        clock_(clock),
        level0_(p.attBase + (tremolo0 & p.amMask)),
        level_(p.attBase + (tremolo & p.amMask)),
        out_(out),
        origin_(origin),
        env_(op.env),
        state_(op.state) {}

  void run() {
    if (length_ == 0) return;
    emit(0, level0_);
    sample::Operator one{0, env_, state_};
    envelopeStep(p_, one, clock_.firstSteps());
    env_ = one.env;
    state_ = one.state;
    std::size_t i = 1;
    while (i < length_) {
      emit(i, level_);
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
  void emit(std::size_t i, std::int32_t level) {
    if (out_ != nullptr) out_->from(origin_ + i, std::min<std::int32_t>(511, env_ + level) << 3);
  }

  // Where the state's rate next steps from sample i on (length_ if nowhere), and by how much.
  struct Step {
    std::size_t at;
    int size;
  };
  Step nextStep(int rate, std::size_t i) {
    if (rate == 0) return {length_, 0};
    if ((rate >> 2) < 12) {
      // The steps of a 64-sample stretch at once, kept while the rate goes on stepping in it.
      for (std::size_t w = i / 64; w * 64 < length_; ++w) {
        if (rate != maskRate_ || w != maskWord_) {
          maskRate_ = rate;
          maskWord_ = w;
          mask_ = clock_.slowSteps(rate, w);
        }
        const std::uint64_t ahead = w == i / 64 ? mask_ & (~std::uint64_t{0} << (i % 64)) : mask_;
        if (ahead != 0) return {std::min(length_, w * 64 + static_cast<std::size_t>(std::countr_zero(ahead))), 1};
      }
      return {length_, 0};
    }
    for (; i < length_; ++i)
      if (const int s = clock_.fastStep(rate, i); s > 0) return {i, s};
    return {length_, 0};
  }

  // Each returns the sample from which the rules go on: the one after a step, or the end.
  std::size_t attack(std::size_t i) {
    if (env_ == 0) {  // full level reached: decay from the next sample
      state_ = EgState::decay;
      return i + 1;
    }
    const int rate = p_.rate[0];
    if ((rate >> 2) == 15) return length_;  // rates 60-63 move only at the key-on edge
    const Step step = nextStep(rate, i);
    if (step.at == length_) return length_;
    env_ += (~env_) >> (4 - step.size);
    return step.at + 1;
  }

  std::size_t decay(std::size_t i) {
    const std::int32_t start = env_;
    if (start >= 504) env_ = 511;
    if ((start >> 4) == p_.sustainTarget) {
      state_ = EgState::sustain;
      return i + 1;
    }
    if (start >= 504) return start == 511 ? length_ : i + 1;  // 511 holds but at sustain level 15
    const Step step = nextStep(p_.rate[1], i);
    if (step.at == length_) return length_;
    env_ += unitsOfStep[static_cast<std::size_t>(step.size)];
    return step.at + 1;
  }

  // Sustain with the key on, release with it off: no way out within the block.
  std::size_t hold(std::size_t i) {
    if (env_ >= 504) {  // the last few steps snap to 511, which holds
      const bool held = env_ == 511;
      env_ = 511;
      return held ? length_ : i + 1;
    }
    const Step step = nextStep(p_.rate[static_cast<std::size_t>(state_)], i);
    if (step.at == length_) return length_;
    env_ += unitsOfStep[static_cast<std::size_t>(step.size)];
    return step.at + 1;
  }

  const OperatorRegisters& p_;
  std::size_t length_;
  const EnvelopeClock& clock_;
  std::int32_t level0_, level_;  // attBase plus the tremolo, first sample and the others
  Attenuation* out_;
  std::size_t origin_;
  std::int32_t env_;
  EgState state_;
  int maskRate_ = -1;
  std::size_t maskWord_ = 0;
  std::uint64_t mask_ = 0;
};

}  // namespace bravik::opl2::block
