#pragma once
// Libraries print warnings on standard error: ALSA when no sound card answers, the desktop's
// client libraries when XDG_RUNTIME_DIR is missing. None of it is for the player, and on the
// terminal it lands in the middle of the picture or before the program's own clear message.
// So while the game owns the terminal, and while the audio system or a window is opened, a
// standard error that is a terminal points at /dev/null. One sent elsewhere (2>log) is kept.
namespace bravik::host {

// ALSA's own lines ("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'" and seven
// more when there is no card) go through the handler ALSA lets a program set: this one drops
// them, wherever standard error goes, and nothing of the program's own. The sound library
// loads ALSA at run time; call this before it does. Without ALSA on the machine, nothing.
void dropAlsaMessages();

class StandardErrorSwitch {
 public:
  StandardErrorSwitch() = default;  // does nothing
  // Ready to switch when standard error is a terminal; else does nothing.
  static StandardErrorSwitch whenTerminal();
  ~StandardErrorSwitch();
  StandardErrorSwitch(StandardErrorSwitch&& other) noexcept;
  StandardErrorSwitch& operator=(StandardErrorSwitch&& other) noexcept;
  StandardErrorSwitch(const StandardErrorSwitch&) = delete;
  StandardErrorSwitch& operator=(const StandardErrorSwitch&) = delete;

  // Async-signal-safe (dup2 only), for the terminal's signal handlers.
  void quiet() const noexcept;
  void speak() const noexcept;

 private:
  void close() noexcept;
  int saved_ = -1;  // the terminal, as standard error was
  int null_ = -1;   // /dev/null
};

// Standard error quiet for as long as it lives (when it is a terminal).
class QuietStandardError {
 public:
  QuietStandardError() : switch_(StandardErrorSwitch::whenTerminal()) { switch_.quiet(); }
  ~QuietStandardError() { switch_.speak(); }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  StandardErrorSwitch switch_;
};

}  // namespace bravik::host
