#pragma once
// The real keyboard and display: presents the VideoState on the terminal whenever the game
// waits, and turns the terminal's input into the keyboard queue. Every wait sleeps in poll()
// until input, a resize, a due blink toggle or the end of the wait: no CPU while idle.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/front_end_keyboard.h"
#include "host/side_panel.h"
#include "platform/video.h"
#include "terminal/controlling_terminal.h"
#include "terminal/key_decoder.h"
#include "terminal/renderer.h"

namespace bravik::terminal {

class TerminalSession final : public host::FrontEndKeyboard {
 public:
  // Draws and reads in the code page.
  // With a panel (party mode's room), a join screen comes before the game's first frame, and
  // the panel stands beside or below the screen wherever the terminal is larger than 80x25;
  // F9 and then a number removes that phone (the game never sees either key).
  TerminalSession(Terminal& terminal, platform::VideoState& video, ColourDepth depth, platform::CodePage codePage,
                  TerminalCharset charset = TerminalCharset::utf8(), host::SidePanel* panel = nullptr);
  ~TerminalSession() override;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Sends the changes since the last frame. While the window is smaller than 80x25 it shows a
  // notice instead and waits until the window is large enough.
  void flush() override;

  static constexpr int minimumColumns = 80;
  static constexpr int minimumRows = 25;

 private:
  // Sleeps in poll() for at most `timeoutMs` (-1: no limit), then takes in what arrived.
  void sleep(int timeoutMs) override;
  // The lone-Esc timeout and the next blink toggle.
  std::optional<std::uint64_t> nextWake(std::uint64_t now) override;
  void interruptSleep() override { terminal_.wake(); }
  void readInput();
  void settleInput();
  void take(DecodedInput& input);
  void waitWhileTooSmall();
  void send(const std::string& bytes);
  bool panelKey(const platform::KeyStroke& key);
  void showJoinScreen();
  void drawPanel(bool screenCleared);

  Terminal& terminal_;
  platform::VideoState& video_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  std::string frame_;
  bool redraw_ = true;
  bool lastBlink_ = true;
  bool dropKeys_ = false;  // while the size notice is up, typed keys go nowhere
  platform::CodePage codePage_;
  host::SidePanel* panel_ = nullptr;
  struct PanelWake;  // readable when the panel changed; shared with the panel's listener
  std::shared_ptr<PanelWake> panelWake_;
  bool panelStale_ = true;
  bool joinShown_ = false;
  bool removing_ = false;  // F9 was pressed: the next key picks the phone
};

}  // namespace bravik::terminal
