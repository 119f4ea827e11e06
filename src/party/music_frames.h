#pragma once
// The far phones' music on the wire: binary frames of register writes stamped with the chip
// sample on which the host's chip took them, and the host's sample clock, so that a phone's
// own chip plays the same samples a fixed delay behind. Little-endian throughout.
//
//   writes frame: [17] [host position u64] [first sample u64] [count u16] count x [offset u32, reg, value]
//   chip frame:   [16] [state length u16] [the chip's saved state] then the writes frame's body
//
// The host position is the chip samples the host had rendered when the frame was made. A
// chip frame starts a phone: its chip takes the state (opl2::Chip::saveState) and the writes
// after it are those still waiting on the host's card. Writes' samples only grow: a phone
// drops a write whose sample is not after the last one it took (a chip frame's writes may
// also come again in the writes frame that follows).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bravik::party {

inline constexpr std::uint8_t musicChipFrame = 16;
inline constexpr std::uint8_t musicWritesFrame = 17;
// Writes per frame at most, so that a burst still makes frames of a few KiB.
inline constexpr std::size_t musicWritesPerFrame = 1024;

struct StampedWrite {
  std::uint64_t sample;
  std::uint8_t reg;
  std::uint8_t value;
  bool operator==(const StampedWrite&) const = default;
};

struct MusicFrame {
  std::uint8_t kind = musicWritesFrame;
  std::vector<std::uint8_t> chipState;  // chip frames only
  std::uint64_t hostPosition = 0;
  std::vector<StampedWrite> writes;
};

// writes.size() <= musicWritesPerFrame, samples not decreasing, each within 2^32 of the first.
std::vector<std::uint8_t> writesFrame(std::uint64_t hostPosition, std::span<const StampedWrite> writes);
std::vector<std::uint8_t> chipFrame(std::span<const std::uint8_t> chipState, std::uint64_t hostPosition,
                                    std::span<const StampedWrite> writes);
// Every length checked against the bytes given; nullopt for anything else.
std::optional<MusicFrame> readMusicFrame(std::span<const std::uint8_t> bytes);

}  // namespace bravik::party
