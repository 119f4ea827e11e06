#pragma once
// The controlling terminal on standard input and output, taken over for the whole run: raw
// mode, the alternate screen, autowrap off, cursor hidden. The terminal is given back on every
// way out: the destructor, exit(), a signal that ends the program, a crash, a suspension.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace bravik::terminal {

class Terminal {
 public:
  struct Size {
    int columns = 0;
    int rows = 0;
  };

  // Throws std::runtime_error when standard input or output is not a terminal. Only one
  // Terminal may exist at a time (the signal handlers reach it).
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Gives the terminal back (modes, colours, cursor, main screen); safe to call twice.
  void restore();

  // Writes all bytes; false when the terminal is gone (hang-up, closed).
  bool write(std::string_view bytes);
  // Reads what input is waiting, without blocking; returns the byte count, or -1 when the
  // terminal is gone.
  long read(std::span<std::uint8_t> buffer);
  // The window size; 80x25 is assumed when the terminal does not tell.
  Size size() const;

  int inputFd() const;
  // Readable whenever a redraw was asked for (resize, return from suspension).
  int wakeFd() const;
  // Any thread: makes the wake pipe readable, without asking for a redraw.
  void wake();
  // Empties the wake pipe; true when the whole screen must be drawn again.
  bool takeRedrawRequest();

 private:
  std::vector<std::byte> signalStack_;
};

// True when both standard input and standard output are terminals.
bool standardStreamsAreTerminals();

}  // namespace bravik::terminal
