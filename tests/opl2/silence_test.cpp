// The chip skips what cannot be heard: operators silent through a block give only the sign
// of their waveform, worked out where it changes, and quiet stretches go in long blocks. Each
// stream here leans on that where it could go wrong, against the plain per-sample model,
// sample for sample.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "opl2/reference_compare.h"

namespace bravik::opl2 {
namespace {

constexpr std::array<int, 9> modulatorOffset = {0, 1, 2, 8, 9, 10, 16, 17, 18};

struct Instrument {
  int mod20, mod40, mod60, mod80, modE0;
  int car20, car40, car60, car80, carE0;
  int c0;
};

void setInstrument(Stream& s, std::uint64_t at, int channel, const Instrument& i) {
  const int o = modulatorOffset[static_cast<std::size_t>(channel)];
  for (auto [reg, value] : {std::pair{0x20 + o, i.mod20},
                            {0x40 + o, i.mod40},
                            {0x60 + o, i.mod60},
                            {0x80 + o, i.mod80},
                            {0xE0 + o, i.modE0},
                            {0x23 + o, i.car20},
                            {0x43 + o, i.car40},
                            {0x63 + o, i.car60},
                            {0x83 + o, i.car80},
                            {0xE3 + o, i.carE0},
                            {0xC0 + channel, i.c0}})
    s.at(at, reg, value);
}

void note(Stream& s, std::uint64_t at, int channel, int fnum, int block, bool on) {
  s.at(at, 0xA0 + channel, fnum & 0xFF);
  s.at(at, 0xB0 + channel, (on ? 0x20 : 0) | (block << 2) | (fnum >> 8));
}

Instrument randomInstrument(Lcg& rng) {
  const auto byte = [&rng] { return static_cast<int>(rng.next() & 0xFF); };
  // Fast releases (or none at all now and then), so that notes fall silent and rest.
  const auto release = [&] { return rng.next() % 8 == 0 ? byte() & 0xF0 : byte() | 0x08; };
  return {byte(),       byte() & (rng.next() % 4 == 0 ? 0xFF : 0xDF), byte(), release(), byte() & 3,
          byte(),       byte() & (rng.next() % 4 == 0 ? 0xFF : 0x9F), byte(), release(), byte() & 3,
          byte() & 0x0F};
}

// Notes that start and stop at random on random channels with long rests between them, so
// that channels fall silent, rest, and key on again while others sound or rest; now and then
// an instrument, waveform-select, LFO depth or F-number changes while a channel is silent.
TEST(Opl2Silence, KeysOnAndOffWhileOthersRest) {
  for (std::uint32_t seed : {11u, 12u, 13u, 14u}) {
    Lcg rng{seed};
    Stream s;
    s.at(0, 0x01, 0x20);
    s.at(0, 0xBD, 0xC0);
    for (int c = 0; c < 9; ++c) setInstrument(s, 0, c, randomInstrument(rng));
    std::uint64_t t = 0;
    const std::uint64_t samples = 120000;
    while (t < samples) {
      t += rng.next() % 3 == 0 ? rng.next() % 6000 : rng.next() % 400;
      const int c = static_cast<int>(rng.next() % 9);
      const std::uint32_t kind = rng.next() % 20;
      if (kind < 12) {
        note(s, t, c, static_cast<int>(rng.next() % 1024), static_cast<int>(rng.next() % 8), rng.next() % 2 == 0);
      } else if (kind < 16) {
        setInstrument(s, t, c, randomInstrument(rng));
      } else if (kind < 18) {
        s.at(t, 0xBD, static_cast<int>(rng.next() & 0xC0));
      } else if (kind < 19) {
        s.at(t, 0x01, rng.next() % 2 == 0 ? 0x20 : 0x00);
      } else {
        s.at(t, 0xA0 + c, static_cast<int>(rng.next() & 0xFF));
      }
    }
    expectSameAsReference(s.writes, samples, "seed " + std::to_string(seed));
  }
}

// A note after a long rest: the phases kept turning all along, and the modulator's feedback
// history is what its silent outputs (signs) left, so the new note starts from both.
TEST(Opl2Silence, KeyOnAfterALongSilence) {
  Stream s;
  s.at(0, 0x01, 0x20);
  s.at(0, 0xBD, 0xC0);
  // Feedback FM, additive with feedback, FM with an absolute-sine carrier, a vibrato voice.
  setInstrument(s, 0, 0, {0x21, 0x10, 0xF4, 0x2F, 0, 0x21, 0x00, 0xF4, 0x2F, 0, 0x0E});
  setInstrument(s, 0, 1, {0x21, 0x18, 0xF4, 0x2F, 0, 0x21, 0x00, 0xF4, 0x2F, 0, 0x0B});
  setInstrument(s, 0, 2, {0x21, 0x08, 0xF4, 0x2F, 0, 0x21, 0x00, 0xF4, 0x2F, 2, 0x06});
  setInstrument(s, 0, 3, {0xE1, 0x10, 0xF4, 0x2F, 0, 0xE1, 0x00, 0xF4, 0x2F, 0, 0x0C});
  for (int c = 0; c < 4; ++c) {
    const std::uint64_t start = static_cast<std::uint64_t>(c) * 17;
    note(s, start, c, 600 + 37 * c, 4, true);
    note(s, start + 3000, c, 600 + 37 * c, 4, false);
    note(s, start + 90000 + static_cast<std::uint64_t>(c) * 1001, c, 600 + 37 * c, 4, true);
  }
  expectSameAsReference(s.writes, 100000, "long silence");
}

// Fast releases that reach full attenuation and key on again at once, a few samples before,
// at and after the release ends, and notes retriggered while still releasing.
TEST(Opl2Silence, ReleaseToSilenceAndStraightBack) {
  Stream s;
  s.at(0, 0x01, 0x20);
  setInstrument(s, 0, 0, {0x21, 0x00, 0xF0, 0x0F, 0, 0x21, 0x00, 0xF0, 0x0F, 0, 0x0A});
  setInstrument(s, 0, 1, {0x01, 0x3F, 0xF0, 0x0E, 0, 0x01, 0x00, 0xF0, 0x0E, 0, 0x01});
  std::uint64_t t = 0;
  for (int gap = 100; gap < 400; gap += 7) {
    for (int c = 0; c < 2; ++c) note(s, t + static_cast<std::uint64_t>(c), c, 400 + 50 * c, 3, true);
    t += 300;
    for (int c = 0; c < 2; ++c) note(s, t + static_cast<std::uint64_t>(c), c, 400 + 50 * c, 3, false);
    t += static_cast<std::uint64_t>(gap);
  }
  expectSameAsReference(s.writes, t + 2000, "release and back");
}

// Every channel at rest for longer than a tremolo period, with vibrato and tremolo set on every
// operator and their depths changing; then all keyed at once, where the LFOs must stand
// exactly where they would have after running all along.
TEST(Opl2Silence, LfosRunWhileEveryChannelIsSilent) {
  Stream s;
  s.at(0, 0x01, 0x20);
  s.at(0, 0xBD, 0xC0);
  for (int c = 0; c < 9; ++c) {
    setInstrument(s, 0, c, {0xE1, 0x10, 0xF2, 0x0F, c & 3, 0xE1, 0x00, 0xF2, 0x0F, (c + 1) & 3, (c * 3) & 0x0F});
    note(s, 0, c, 700 + 31 * c, 1 + c % 7, false);
  }
  s.at(20000, 0xBD, 0x40);
  s.at(33333, 0xBD, 0x80);
  s.at(41000, 0xBD, 0xC0);
  for (int c = 0; c < 9; ++c) note(s, 50000, c, 700 + 31 * c, 1 + c % 7, true);
  expectSameAsReference(s.writes, 60000, "LFOs in silence");
}

// A silent channel whose phases stand still (F-number 0) exactly on a half period, with
// feedback: its modulator's sign then follows its own history forever, and the carrier's sign
// follows the modulator's. Also a phase standing at 0, and the power-on state.
TEST(Opl2Silence, PhasesStandingStillOnAHalfPeriod) {
  Stream s;
  s.at(0, 0x01, 0x20);
  for (int c = 0; c < 3; ++c)
    setInstrument(s, 0, c, {0x01, 0x3F, 0x0F, 0xFF, 0, 0x01, 0x3F, 0x0F, 0xFF, 0, 0x0E | (c == 1)});
  // F-number 512 at block 4 turns the accumulator by 4096 a sample from the sample its B0h
  // write comes before (the queue puts each write at a sample of its own, from 100 on): 64
  // samples reach half a period, 128 a whole one. Then the F-number goes back to 0.
  for (int c = 0; c < 3; ++c) note(s, 100 + 2 * static_cast<std::uint64_t>(c), c, 512, 4, false);
  s.at(101 + 64, 0xB0, 0);
  s.at(103 + 64, 0xB1, 0);
  s.at(105 + 128, 0xB2, 0);
  expectSameAsReference(s.writes, 5000, "standing phases");
}

// Silent channels at the highest pitches, where a phase crosses half a period every sample or
// two, or several at once (F-number 1023, block 7 with multipliers up to 15), and low ones
// where it stays on the edge for several samples (block 0).
TEST(Opl2Silence, ExtremePitchesWhileSilent) {
  Stream s;
  s.at(0, 0x01, 0x20);
  constexpr std::array<int, 9> mult = {15, 8, 4, 3, 2, 1, 1, 0, 15};
  for (int c = 0; c < 9; ++c) {
    const int m = mult[static_cast<std::size_t>(c)];
    setInstrument(s, 0, c, {m, 0x3F, 0x0F, 0xFF, 0, m, 0x3F, 0x0F, 0xFF, 0, (c % 2) | ((c * 5) & 0x0E)});
    if (c < 7) note(s, 0, c, 1023 - c, 7, false);
    else note(s, 0, c, 3 + 90 * (c - 7), 0, false);
  }
  expectSameAsReference(s.writes, 20000, "extreme pitches");
}

// One operator of a channel heard and the other silent: a modulator with no release under a
// carrier that falls silent, and a silent modulator (total level 63, deep in its envelope)
// under a heard carrier.
TEST(Opl2Silence, OneOperatorOfAChannelHeard) {
  Stream s;
  s.at(0, 0x01, 0x20);
  setInstrument(s, 0, 0, {0x21, 0x00, 0xF0, 0x00, 0, 0x21, 0x00, 0xF0, 0x0F, 0, 0x0C});
  setInstrument(s, 0, 1, {0x21, 0x00, 0xF0, 0x00, 1, 0x21, 0x00, 0xF0, 0x0F, 0, 0x05});
  setInstrument(s, 0, 2, {0x21, 0x3F, 0xF3, 0x05, 0, 0x21, 0x00, 0xF0, 0x00, 0, 0x0E});
  setInstrument(s, 0, 3, {0x21, 0x3F, 0xF3, 0x05, 0, 0x21, 0x00, 0xF0, 0x00, 3, 0x0F});
  for (int c = 0; c < 4; ++c) {
    note(s, static_cast<std::uint64_t>(c), c, 500 + 40 * c, 4, true);
    note(s, 2000 + static_cast<std::uint64_t>(c), c, 500 + 40 * c, 4, false);
  }
  expectSameAsReference(s.writes, 12000, "one operator heard");
}

// Rhythm mode with some drums keyed and others silent, drums switched on and off, and rhythm
// mode itself turned off and on while channels 6-8 rest or sound.
TEST(Opl2Silence, RhythmWithSomeDrumsSilent) {
  Stream s;
  s.at(0, 0x01, 0x20);
  setInstrument(s, 0, 6, {0x00, 0x0B, 0xF8, 0x4A, 0, 0x01, 0x00, 0xF6, 0x4A, 0, 0x08});
  setInstrument(s, 0, 7, {0x01, 0x02, 0xF7, 0x5A, 2, 0x01, 0x04, 0xF7, 0x5A, 1, 0x00});
  setInstrument(s, 0, 8, {0x42, 0x04, 0xF6, 0x4A, 0, 0x81, 0x3F, 0xE5, 0x3A, 0, 0x0E});
  note(s, 0, 6, 0x158, 2, false);
  note(s, 0, 7, 0x257, 2, false);
  note(s, 0, 8, 0x0C0, 3, false);
  constexpr std::array<int, 8> keys = {0x30, 0x31, 0x39, 0x22, 0x20, 0x3F, 0x00, 0x35};
  std::uint64_t t = 10;
  for (std::size_t i = 0; i < 24; ++i) {
    s.at(t, 0xBD, keys[i % keys.size()] | (i % 3 == 0 ? 0xC0 : 0));
    t += 700 + 113 * (i % 5);
  }
  expectSameAsReference(s.writes, t + 3000, "rhythm");
}

}  // namespace
}  // namespace bravik::opl2
