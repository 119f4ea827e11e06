#pragma once
// The console device behind DOS standard output: the DOS kernel's cooked console rules (TAB
// expansion, the ^Z stop of a one-byte handle write) followed by an ANSI.SYS interpreter that
// draws into video memory at the shared BIOS cursor. Sequences a picture could use to remap or
// type keys (keyboard reassignment, the device status report) are parsed and discarded.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/standard_output.h"
#include "platform/video.h"

namespace bravik::platform {

class AnsiDriver : public StandardOutput {
 public:
  explicit AnsiDriver(VideoState& video) : video_(video) {}
  // Never fails: the console device takes every byte.
  int write(std::uint8_t byte) override;

  // ANSI.SYS's own attribute (not the screen library's); 07h when the driver loads.
  std::uint8_t attribute() const { return attr_; }
  bool lineWrap() const { return wrap_; }

  // Parameter slots kept for one sequence; further parameters overwrite the last slot.
  static constexpr std::size_t maxParameters = 32;

 private:
  enum class State : std::uint8_t { normal, escape, parameters, quoted };

  void kernelOutput(std::uint8_t byte);
  void interpret(std::uint8_t byte);
  void parameterByte(std::uint8_t byte);
  void finalByte(std::uint8_t byte);
  void startSequence();
  void storeParameter(std::uint8_t value);
  std::uint8_t parameter(std::size_t index) const;
  std::uint8_t countParameter() const;  // a missing or 0 count means 1

  void characterWriter(std::uint8_t byte);
  void drawGlyph(std::uint8_t byte);
  void lineFeed();
  void cursorPosition();
  void cursorMove(int columns, int rows);
  void eraseDisplay();
  void eraseLine();
  void selectRendition();
  void setMode(bool set);

  // The BIOS cursor, read on every byte since the screen library moves it too.
  int column() const;
  int row() const;
  void moveTo(int column0, int row0);

  VideoState& video_;
  State state_ = State::normal;
  std::array<std::uint8_t, maxParameters> parameters_{};
  std::size_t slot_ = 0;  // index of the slot being filled
  std::uint8_t quote_ = 0;
  std::uint8_t attr_ = 0x07;
  bool wrap_ = true;
  std::uint8_t savedColumn_ = 0;
  std::uint8_t savedRow_ = 0;
  std::uint8_t dosColumn_ = 0;  // the kernel's own 8-bit column counter (CARPOS)
};

}  // namespace bravik::platform
