// The ANSI console driver on a raw byte stream, as DOS standard output gives it. After every
// byte the screen is 80x25 text with the cursor inside it; the driver never refuses a byte.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/ansi_driver.h"

using namespace bravik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::VideoState video;
  platform::AnsiDriver driver(video);
  // The screen library moves the shared cursor too: the first byte, when given, places it
  // anywhere on the screen before the stream starts.
  std::size_t start = 0;
  if (size > 0) {
    video.setCursorPosition(static_cast<std::uint8_t>(data[0] % platform::textColumns),
                            static_cast<std::uint8_t>((data[0] / 3) % platform::textRows));
    start = 1;
  }
  for (std::size_t i = start; i < size; ++i) {
    fuzz::require(driver.write(data[i]) == 0, "the console takes every byte");
    fuzz::requireScreen(video);
  }
  return 0;
}
