// The screen archive as the game shows it: a scan of Ansi.dat for one of the game's twelve
// record names, the record's bytes through the output channel into the ANSI driver, which
// draws into the text screen. The screen must stay 80x25 text with the cursor inside it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "host/stand_ins.h"
#include "platform/ansi_driver.h"
#include "platform/exit.h"
#include "screen/output_channel.h"
#include "screen/screen_archive.h"
#include "scripted/memory_files.h"

using namespace bravik;

namespace {
constexpr std::array<std::string_view, 12> names = {"LOGO    ", "P1      ", "P2      ", "P3      ",
                                                    "P4      ", "HACKER  ", "MANIAC  ", "PIRATE  ",
                                                    "ORGAN   ", "SNORP   ", "DRUG    ", "HIGH    "};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scripted::MemoryFiles files;
  files.files["Ansi.dat"].assign(data, data + size);
  platform::VideoState video;
  platform::AnsiDriver driver(video);
  host::NoSerialDriver serial;
  screen::OutputChannel channel;
  screen::setUpChannel(channel, driver, serial, 0);
  // Every show scans from the start, as the gallery does on each arrow key.
  for (std::string_view name : names) {
    try {
      screen::showArchiveScreen(channel, files, name);
    } catch (const platform::ProgramExit&) {
      fuzz::require(false, "an archive in memory never gives a run-time error");
    }
    fuzz::requireScreen(video);
  }
  // The listing the tools use reads the same bytes.
  const screen::ArchiveListing listing = screen::listArchive(std::span(data, size));
  for (const auto& record : listing.records) {
    fuzz::require(record.offset < size, "a record starts inside the archive");
    fuzz::require(record.data.empty() ||
                      (record.data.data() >= data && record.data.data() + record.data.size() <= data + size),
                  "a record's data lies inside the archive");
  }
  return 0;
}
