#include "party/music_frames.h"

namespace bravik::party {

namespace {

void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putWrites(std::vector<std::uint8_t>& out, std::uint64_t hostPosition, std::span<const StampedWrite> writes) {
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

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  std::uint64_t get(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      if (at_ >= in_.size()) {
        ok_ = false;
        return 0;
      }
      value |= static_cast<std::uint64_t>(in_[at_++]) << (8 * i);
    }
    return value;
  }
  std::span<const std::uint8_t> take(std::size_t count) {
    if (in_.size() - at_ < count) {
      ok_ = false;
      return {};
    }
    const auto part = in_.subspan(at_, count);
    at_ += count;
    return part;
  }
  bool ok() const { return ok_; }
  bool done() const { return ok_ && at_ == in_.size(); }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

std::vector<std::uint8_t> writesFrame(std::uint64_t hostPosition, std::span<const StampedWrite> writes) {
  std::vector<std::uint8_t> out{musicWritesFrame};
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
  Reader r(bytes);
  MusicFrame frame;
  frame.kind = static_cast<std::uint8_t>(r.get(1));
  if (!r.ok() || (frame.kind != musicChipFrame && frame.kind != musicWritesFrame)) return std::nullopt;
  if (frame.kind == musicChipFrame) {
    const auto state = r.take(static_cast<std::size_t>(r.get(2)));
    frame.chipState.assign(state.begin(), state.end());
  }
  frame.hostPosition = r.get(8);
  const std::uint64_t first = r.get(8);
  const auto count = static_cast<std::size_t>(r.get(2));
  if (!r.ok() || count > musicWritesPerFrame) return std::nullopt;
  for (std::size_t i = 0; i < count && r.ok(); ++i) {
    const std::uint64_t offset = r.get(4);
    const auto reg = static_cast<std::uint8_t>(r.get(1));
    const auto value = static_cast<std::uint8_t>(r.get(1));
    frame.writes.push_back({first + offset, reg, value});
  }
  if (!r.done()) return std::nullopt;
  return frame;
}

}  // namespace bravik::party
