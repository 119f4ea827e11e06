/*
 * Packs stamped register writes, with or without a chip state before them, into byte frames, and
 * reads such frames back. Both kinds end in the same body, written by putWrites, so the reader
 * takes the chip state first when there is one and then follows a single path. A change to the
 * body's layout must be made in putWrites and readMusicFrame together.
 */
#include "party/music_frames.h"

#include "platform/byte_reader.h"

namespace bravik::party {

namespace {

// Lowest byte first: 0x0102 in two bytes goes out as 02 01. Higher bytes that don't fit are
// dropped silently, so callers must keep values in range.
void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putWrites(std::vector<std::uint8_t>& out, std::uint64_t hostPosition, std::span<const StampedWrite> writes) {
  // Samples 1000 and 1007 are sent as first 1000 with offsets 0 and 7.
  const std::uint64_t first = writes.empty() ? 0 : writes.front().sample;
  put(out, hostPosition, 8);
  put(out, first, 8);
  put(out, writes.size(), 2);
  for (const StampedWrite& w : writes) {
    put(out, w.sample - first, 4);
    out.push_back(w.reg);
    out.push_back(w.value);
  }
}

}  // namespace

std::vector<std::uint8_t> writesFrame(std::uint64_t hostPosition, std::span<const StampedWrite> writes) {
  std::vector<std::uint8_t> out{musicWritesFrame};
  // 19 is the kind, two 8-byte positions and the 2-byte count; each write adds 6.
  out.reserve(19 + writes.size() * 6);
  putWrites(out, hostPosition, writes);
  return out;
}

std::vector<std::uint8_t> chipFrame(std::span<const std::uint8_t> chipState, std::uint64_t hostPosition,
                                    std::span<const StampedWrite> writes) {
  std::vector<std::uint8_t> out{musicChipFrame};
  put(out, chipState.size(), 2);
  out.insert(out.end(), chipState.begin(), chipState.end());
  putWrites(out, hostPosition, writes);
  return out;
}

std::optional<MusicFrame> readMusicFrame(std::span<const std::uint8_t> bytes) {
  platform::ByteReader r(bytes);
  const auto u64 = [&r] { return r.u32le() | (std::uint64_t{r.u32le()} << 32); };
  MusicFrame frame;
  frame.kind = r.u8();
  if (r.failed() || (frame.kind != musicChipFrame && frame.kind != musicWritesFrame)) return std::nullopt;
  if (frame.kind == musicChipFrame) {
    const auto state = r.bytes(r.u16le());
    frame.chipState.assign(state.begin(), state.end());
  }
  frame.hostPosition = u64();
  const std::uint64_t first = u64();
  const std::size_t count = r.u16le();
  // The rest must be exactly the writes, 12 bytes for two, so the loop cannot run short and
  // trailing bytes are refused.
  if (r.failed() || count > musicWritesPerFrame || r.remaining() != count * 6) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t offset = r.u32le();
    const std::uint8_t reg = r.u8();
    frame.writes.push_back({first + offset, reg, r.u8()});
  }
  return frame;
}

}  // namespace bravik::party
