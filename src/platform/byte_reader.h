#pragma once
// A bounds-checked reader over a span of bytes. A read past the end gives zeros and sets the
// sticky failure flag, so a short or corrupt file gives one clear result.
#include <cstddef>
#include <cstdint>
#include <span>

namespace bravik::platform {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t u8() {
    if (position_ >= bytes_.size()) {
      failed_ = true;
      return 0;
    }
    return bytes_[position_++];
  }
  std::uint16_t u16le() {
    const std::uint16_t low = u8();
    return static_cast<std::uint16_t>(low | (u8() << 8));
  }
  std::uint32_t u32le() {
    const std::uint32_t low = u16le();
    return low | (std::uint32_t{u16le()} << 16);
  }
  // The next n bytes, or an empty span (and failure) when fewer remain.
  std::span<const std::uint8_t> bytes(std::size_t n) {
    if (n > remaining()) {
      failed_ = true;
      position_ = bytes_.size();
      return {};
    }
    auto part = bytes_.subspan(position_, n);
    position_ += n;
    return part;
  }
  void skip(std::size_t n) { (void)bytes(n); }
  void seek(std::size_t position) {
    if (position > bytes_.size()) {
      failed_ = true;
      position_ = bytes_.size();
    } else {
      position_ = position;
    }
  }

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }
  bool atEnd() const { return position_ >= bytes_.size(); }
  bool failed() const { return failed_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace bravik::platform
