/*
 * Converts between VGM files and lists of timed YM3812 writes, and plays such a list on a chip.
 * parseVgm adds up the waits to give each write an absolute sample number; writeVgm goes the other
 * way, turning time differences into wait commands and filling in the header fields once the sizes
 * are known. VgmPlayer takes the parsed list and, on each timer tick, sends the writes whose
 * sample has been reached, going back to the loop's first write while passes remain.
 */
#include "music_tools/render_vgm.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "card/sound_clock.h"
#include "platform/byte_reader.h"

namespace bravik::music {
namespace {

using platform::ByteReader;

// Header fields of the VGM format (version 1.51), offsets from the start of the file.
namespace header {
constexpr std::size_t eofOffset = 0x04;
constexpr std::size_t gd3Offset = 0x14;
constexpr std::size_t version = 0x08;
constexpr std::size_t totalSamples = 0x18;
constexpr std::size_t loopOffset = 0x1C;
constexpr std::size_t loopSamples = 0x20;
constexpr std::size_t dataOffset = 0x34;
constexpr std::size_t ym3812 = 0x50;
constexpr std::size_t size = 0x100;  // the header this writer makes
}  // namespace header

// Commands used here (the VGM command table).
constexpr std::uint8_t cmdYm3812 = 0x5A;
constexpr std::uint8_t cmdWait = 0x61;
constexpr std::uint8_t cmdWait735 = 0x62;
constexpr std::uint8_t cmdWait882 = 0x63;
constexpr std::uint8_t cmdEnd = 0x66;
constexpr std::uint8_t cmdDataBlock = 0x67;
constexpr std::uint8_t cmdPcmWrite = 0x68;

// Reads a little-endian header field; parseVgm calls it after checking for at least 40h bytes,
// which covers the offsets it asks for.
std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  ByteReader r(bytes);
  r.seek(offset);
  return r.u32le();
}

// Operand bytes of the commands of other chips and of the reserved ranges, or -1 for a byte
// that is no command.
int operandBytes(std::uint8_t c) {
  if (c >= 0x30 && c <= 0x3F) return 1;
  if (c == 0x4F || c == 0x50) return 1;
  if (c >= 0x40 && c <= 0x4E) return 2;
  if (c >= 0x51 && c <= 0x5F) return 2;
  if (c == 0x64) return 3;
  if (c >= 0x80 && c <= 0x8F) return 0;                       // YM2612 DAC byte from the data bank, then a wait
  constexpr std::array<int, 6> stream = {4, 4, 5, 10, 1, 4};  // 90h..95h: DAC stream control
  if (c >= 0x90 && c <= 0x95) return stream[c - 0x90];
  if (c >= 0xA0 && c <= 0xBF) return 2;
  if (c >= 0xC0 && c <= 0xDF) return 3;
  if (c >= 0xE0) return 4;
  return -1;
}

std::string hexByte(std::uint8_t b) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%02Xh", b);
  return text.data();
}

// Overwrites four bytes in place, low byte first; they must already be in the buffer.
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Uses the one-byte forms where they fit and splits long waits: 70000 samples become 61h with
// 65535, then 61h with 4465. Zero writes nothing.
void putWait(std::vector<std::uint8_t>& out, std::uint64_t samples) {
  while (samples > 0) {
    if (samples <= 16) {
      out.push_back(static_cast<std::uint8_t>(0x70 + samples - 1));
      return;
    }
    if (samples == 735 || samples == 882) {
      out.push_back(samples == 735 ? cmdWait735 : cmdWait882);
      return;
    }
    const auto n = static_cast<std::uint16_t>(std::min<std::uint64_t>(samples, 0xFFFF));
    out.insert(out.end(), {cmdWait, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)});
    samples -= n;
  }
}

// The GD3 tag: "Gd3 ", version 1.00, the length, then eleven UTF-16LE strings each ended by
// a 0 (track, game, system and author in English and Japanese, date, converter, notes).
std::vector<std::uint8_t> gd3(const VgmTags& tags) {
  std::vector<std::uint8_t> text;
  const std::string empty;
  for (const std::string* s : {&tags.track, &empty, &tags.game, &empty, &tags.system, &empty, &empty, &empty,
                               &empty, &tags.converter, &empty}) {
    // A zero high byte makes UTF-16LE out of a character only while the text is ASCII.
    for (const char c : *s) text.insert(text.end(), {static_cast<std::uint8_t>(c), 0});
    text.insert(text.end(), {0, 0});
  }
  std::vector<std::uint8_t> out(12, 0);
  const char ident[] = "Gd3 ";
  std::copy(ident, ident + 4, out.begin());
  put32(out, 4, 0x100);
  // The length counts the strings alone, not the 12 bytes in front of them.
  put32(out, 8, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

}  // namespace

std::uint64_t Vgm::samplesFor(std::uint32_t loops) const {
  if (!looped() || loops <= 1) return totalSamples;
  // With 1000 samples, a loop from 400 and three passes this is 1000 + 2 * 600 = 2200.
  return totalSamples + (loops - 1) * (totalSamples - loopSample);
}

bool looksLikeVgm(std::span<const std::uint8_t> bytes) {
  const bool plain = bytes.size() >= 4 && bytes[0] == 'V' && bytes[1] == 'g' && bytes[2] == 'm' && bytes[3] == ' ';
  const bool gzip = bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
  return plain || gzip;
}

VgmResult parseVgm(std::span<const std::uint8_t> bytes) {
  // Tested first because looksLikeVgm accepts compressed files too, and they need their own
  // message.
  if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B)
    return {std::nullopt, "a compressed VGM (.vgz): unpack it first (gunzip)"};
  if (!looksLikeVgm(bytes) || bytes.size() < 0x40) return {std::nullopt, "not a VGM file"};
  const std::uint32_t version = u32At(bytes, header::version);
  std::size_t data = 0x40;
  // Header offsets count from the field that holds them: 0CCh stored at 34h means the data starts
  // at 100h. Before version 1.50 the data starts at 40h.
  if (version >= 0x150 && u32At(bytes, header::dataOffset) != 0)
    data = header::dataOffset + u32At(bytes, header::dataOffset);
  std::size_t end = bytes.size();
  // The smaller of the stated and the real size is used, so a cut-off file is not read past its
  // end.
  if (const std::uint32_t eof = u32At(bytes, header::eofOffset); eof != 0)
    end = std::min<std::size_t>(end, header::eofOffset + std::size_t{eof});
  const std::uint32_t loop = u32At(bytes, header::loopOffset);
  const std::size_t loopAt = loop != 0 ? header::loopOffset + loop : 0;
  if (data >= end) return {std::nullopt, "the VGM header points past the end of the file"};

  Vgm vgm;
  ByteReader r(bytes.first(end));
  r.seek(data);
  std::uint64_t now = 0;
  while (!r.atEnd()) {
    // The loop is recognised where it meets the start of a command. The index is that of the next
    // write to come, so it equals the final count if no write follows.
    if (loopAt != 0 && r.position() == loopAt) {
      vgm.loopWrite = vgm.writes.size();
      vgm.loopSample = now;
    }
    const std::size_t at = r.position();
    const std::uint8_t c = r.u8();
    if (c == cmdEnd) break;
    if (c == cmdYm3812) {
      const std::uint8_t reg = r.u8();
      vgm.writes.push_back({now, reg, r.u8()});
    } else if (c == cmdWait) {
      now += r.u16le();
    } else if (c == cmdWait735 || c == cmdWait882) {
      now += c == cmdWait735 ? 735 : 882;
    } else if (c >= 0x70 && c <= 0x7F) {
      now += (c & 0x0Fu) + 1;
    } else if (c == cmdDataBlock) {
      r.skip(2);  // 66h, the block type
      // The top bit of the length is not part of the size, so it is masked off.
      r.skip(r.u32le() & 0x7FFFFFFFu);
    } else if (c == cmdPcmWrite) {
      // 66h, the chip type, then two offsets and a size of three bytes each: 11 in all.
      r.skip(11);
    } else if (const int n = operandBytes(c); n >= 0) {
      ++vgm.skippedCommands;
      r.skip(static_cast<std::size_t>(n));
      // These wait 0 to 15 samples, without the extra one that 70h to 7Fh add.
      if (c >= 0x80 && c <= 0x8F) now += c & 0x0Fu;
    } else {
      // The length of an unknown command is unknown too, so the next one could not be found.
      return {std::nullopt, "unknown VGM command " + hexByte(c) + " at offset " + std::to_string(at)};
    }
    if (r.failed()) return {std::nullopt, "the file ends inside a command at offset " + std::to_string(at)};
  }
  vgm.totalSamples = now;
  if (vgm.writes.empty()) return {std::nullopt, "the file holds no YM3812 commands"};
  return {std::move(vgm), {}};
}

std::uint64_t vgmSamples(std::uint64_t timeUnits) {
  constexpr std::uint64_t perSecond = card::SoundClock::unitsPerSecond;
  // Whole seconds and the remainder are converted apart, so that a long time is not multiplied by
  // 44100 in one go; the result is still the exact quotient rounded down.
  return timeUnits / perSecond * vgmRate + timeUnits % perSecond * vgmRate / perSecond;
}

// Expects the writes in order of time.
std::vector<std::uint8_t> writeVgm(std::span<const TimedWrite> writes, std::uint64_t endTime,
                                   std::optional<std::uint64_t> loopTime, const VgmTags& tags) {
  std::vector<std::uint8_t> out(header::size, 0);
  const char ident[] = "Vgm ";
  std::copy(ident, ident + 4, out.begin());
  put32(out, header::version, 0x151);
  put32(out, header::dataOffset, header::size - header::dataOffset);
  put32(out, header::ym3812, ym3812Clock);

  std::uint64_t written = 0;       // VGM time reached by the waits so far
  std::uint64_t instant = 0;       // time of the writes since the last wait
  std::array<bool, 9> keyedOff{};  // channels keyed off at this instant
  std::optional<std::size_t> loopOffset;
  std::uint64_t loopSample = 0;
  // Moves file time forward, never back. After a restart at sample 100 has pushed it to 101, a
  // write due at 150 gets a wait of 49, so the added sample does not delay the rest of the song.
  const auto waitUntil = [&](std::uint64_t target) {
    if (target > written) {
      putWait(out, target - written);
      written = target;
    }
    if (target != instant) keyedOff.fill(false);
    instant = target;
  };
  const std::uint64_t loopAt = loopTime ? vgmSamples(*loopTime) : 0;
  for (const TimedWrite& w : writes) {
    const std::uint64_t t = vgmSamples(w.time);
    // The wait is cut at the loop point, because the loop offset has to name the start of a
    // command.
    if (loopTime && !loopOffset && t >= loopAt) {
      waitUntil(loopAt);
      loopOffset = out.size();
      loopSample = written;
    }
    waitUntil(t);
    const bool keyRegister = w.reg >= 0xB0 && w.reg <= 0xB8;
    if (keyRegister && (w.value & 0x20) != 0 && keyedOff[w.reg - 0xB0u]) {
      // The card kept the key off for a moment: give the restart a sample of its own.
      putWait(out, 1);
      ++written;
      // The added sample parts all channels from their earlier key-offs, not just this one.
      keyedOff.fill(false);
      instant = written;
    }
    if (keyRegister && (w.value & 0x20) == 0) keyedOff[w.reg - 0xB0u] = true;
    out.insert(out.end(), {cmdYm3812, w.reg, w.value});
  }
  // Added samples can carry the file past endTime; the end then moves with them.
  const std::uint64_t end = std::max(vgmSamples(endTime), written);
  // The loop point may lie after the last write, in the closing wait. At the very end it would
  // enclose nothing, so no loop is written.
  if (loopTime && !loopOffset && loopAt < end) {
    waitUntil(loopAt);
    loopOffset = out.size();
    loopSample = written;
  }
  waitUntil(end);
  out.push_back(cmdEnd);
  // Taken while the tag's first byte is still the next one to be appended; the end-of-file offset
  // below has to wait until the tag is in.
  put32(out, header::gd3Offset, static_cast<std::uint32_t>(out.size() - header::gd3Offset));
  const auto tag = gd3(tags);
  out.insert(out.end(), tag.begin(), tag.end());
  put32(out, header::eofOffset, static_cast<std::uint32_t>(out.size() - header::eofOffset));
  put32(out, header::totalSamples, static_cast<std::uint32_t>(end));
  // Without a loop both fields stay 0, which parseVgm reads as no loop.
  if (loopOffset) {
    put32(out, header::loopOffset, static_cast<std::uint32_t>(*loopOffset - header::loopOffset));
    put32(out, header::loopSamples, static_cast<std::uint32_t>(end - loopSample));
  }
  return out;
}

// Keeps references, so the Vgm and the chip must outlive the player. Zero loops count as one.
VgmPlayer::VgmPlayer(const Vgm& vgm, platform::Opl2& chip, std::uint32_t loops)
    : vgm_(vgm), chip_(chip), loops_(std::max<std::uint32_t>(loops, 1)) {}

void VgmPlayer::tick() {
  // Time is worked out afresh from the tick count, so rounding errors do not add up over a long
  // song.
  ++ticks_;
  // Tick k comes k * 24 timer counts after the divisor was set.
  now_ = ticks_ * vgmTickDivisor * vgmRate / platform::pitClockHz;
  for (;;) {
    if (next_ == vgm_.writes.size()) {
      // Ends the playing when there is no loop, the passes are used up, or the looped part holds
      // no write to repeat.
      if (!vgm_.looped() || played_ >= loops_ || *vgm_.loopWrite >= vgm_.writes.size()) return;
      next_ = *vgm_.loopWrite;
      // Shifts the repeated writes by one loop length: with 1000 samples and a loop from 400, the
      // write at 450 falls due again at 1050. Going back early is harmless, since the writes still
      // wait for that time.
      offset_ += vgm_.totalSamples - vgm_.loopSample;
      ++played_;
      continue;
    }
    const VgmWrite& w = vgm_.writes[next_];
    if (w.sample + offset_ > now_) return;
    chip_.write(w.reg, w.value);
    ++next_;
  }
}

}  // namespace bravik::music
