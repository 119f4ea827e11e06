#pragma once
// The browser's PC: the page's canvas, keyboard, touch buttons and audio thread, the game's
// folder in the page's memory with the written files kept in the browser's storage, the clock
// and random numbers of the host (or, with the page's test parameters, a replayable pair).
#include <memory>
#include <optional>
#include <string>

#include "host/dos_files.h"
#include "host/replay.h"
#include "host/stand_ins.h"
#include "host/system_clock.h"
#include "platform/ansi_driver.h"
#include "platform/code_page.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "web/browser/browser_session.h"
#include "web/browser/browser_store.h"
#include "web/browser_card.h"
#include "web/stored_files.h"

namespace bravik::web {

// Where the page's file system holds the game's folder and the built-in fonts, one set for
// each code page.
inline constexpr const char* gameFolder = "/game";
inline std::string fontFile(platform::CodePage codePage) {
  return "/page/vga-fonts-" + std::to_string(codePage.number()) + ".bin";
}

class WebMachine {
 public:
  // The fonts are the code page's.
  WebMachine(window::VgaFonts fonts, platform::CodePage codePage);
  WebMachine(const WebMachine&) = delete;
  WebMachine& operator=(const WebMachine&) = delete;
  ~WebMachine();

  platform::Machine& machine() { return machine_; }
  BrowserSession& session() { return session_; }

 private:
  platform::VideoState video_;
  BrowserCard card_;
  BrowserSession session_;
  host::SystemClock systemClock_;
  std::optional<host::FrozenTimeOfDay> frozenClock_;
  std::unique_ptr<platform::Random> random_;
  host::DosFiles folder_;
  BrowserStore store_;
  StoredFiles files_;
  platform::AnsiDriver ansi_;
  host::BuiltInAnsiPrograms programs_;
  host::NoSerialDriver serial_;
  platform::Machine machine_;
};

}  // namespace bravik::web
