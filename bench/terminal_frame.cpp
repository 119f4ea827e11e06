// The terminal front end: bytes of the first full frame of the four-player board and of a
// typical pass after a guess; CPU time from a key's bytes to the frame written; CPU used while
// the game waits for a key under a pseudo-terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "guess_board.h"
#include "platform/console.h"
#include "platform/key_queue.h"
#include "screen/screen_images.h"
#include "screen/text_utilities.h"
#include "state/scoreboard.h"
#include "terminal/key_decoder.h"
#include "terminal/renderer.h"
#include "terminal/terminal_machine.h"

namespace {

using namespace bravik;
using bench_board::Board;

std::size_t fullFrameBytes(terminal::ColourDepth depth) {
  Board board;
  board.drawPass(1);
  terminal::TerminalRenderer renderer(depth);
  std::string out;
  renderer.render(board.video, true, out);
  return out.size();
}

void fullFrame(benchmark::State& state, terminal::ColourDepth depth) {
  Board board;
  board.drawPass(1);
  terminal::TerminalRenderer renderer(depth);
  std::string out;
  for (auto _ : state) {
    renderer.invalidate();
    out.clear();
    renderer.render(board.video, true, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

void passAfterGuess(benchmark::State& state, terminal::ColourDepth depth) {
  Board board;
  terminal::TerminalRenderer renderer(depth);
  std::string out;
  board.drawPass(1);
  renderer.render(board.video, true, out);
  std::size_t bytes = 0;
  std::size_t passes = 0;
  int guess = 2;
  for (auto _ : state) {
    board.drawPass(guess++);
    out.clear();
    renderer.render(board.video, true, out);
    bytes += out.size();
    ++passes;
  }
  const double average = static_cast<double>(bytes) / static_cast<double>(passes);
  const double ratio = average / static_cast<double>(fullFrameBytes(depth));
  state.counters["bytes"] = average;
  state.counters["ratio_to_full"] = ratio;
  if (ratio > 0.1) state.SkipWithError("a pass sends more than a tenth of a full frame");
}

// From the bytes of an arrow key to the updated frame written out: decode, queue, the game's
// redraw, the diff, the write.
void keyToFrame(benchmark::State& state) {
  Board board;
  terminal::TerminalRenderer renderer(terminal::ColourDepth::trueColour);
  terminal::KeyDecoder decoder;
  platform::KeyQueue queue;
  const int sink = open("/dev/null", O_WRONLY);
  std::string out;
  board.drawPass(1);
  renderer.render(board.video, true, out);
  const std::string up = "\x1b[A";
  int guess = 2;
  std::uint64_t now = 0;
  for (auto _ : state) {
    terminal::DecodedInput input;
    decoder.feed({reinterpret_cast<const std::uint8_t*>(up.data()), up.size()}, ++now, input);
    for (const auto& key : input.keys) queue.push(key);
    while (!queue.empty()) benchmark::DoNotOptimize(queue.take());
    board.drawPass(guess++);
    out.clear();
    renderer.render(board.video, true, out);
    board.video.dirty = false;
    benchmark::DoNotOptimize(::write(sink, out.data(), out.size()));
  }
  close(sink);
}

// CPU time so far, in nanoseconds (Linux schedstat), of all threads of a process or only of
// its main thread (the game's, which draws and reads keys; the others are the sound's).
double cpuNanoseconds(pid_t pid, bool mainThreadOnly = false) {
  double total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    if (mainThreadOnly && task.path().filename() != std::to_string(pid)) continue;
    std::ifstream stat(task.path() / "schedstat");
    double ns = 0;
    if (stat >> ns) total += ns;
  }
  return total;
}

// The real machine in a pseudo-terminal, waiting for a key on the board with a blinking name
// (so the blink keeps drawing): the CPU time of the whole process per second of waiting,
// start-up left out.
void idleWait(benchmark::State& state) {
  for (auto _ : state) {
    int master = -1;
    winsize size{25, 80, 0, 0};
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      _exit(terminal::runOnTerminalMachine([](platform::Machine& m) {
        Board board;
        board.drawPass(1);
        m.video.showImage(board.video.text);
        m.video.setCursorShape(platform::cursorHidden);
        (void)m.keyboard.readKey();
      }));
    }
    char buffer[65536];
    pollfd fd{master, POLLIN, 0};
    const auto pump = [&](std::chrono::milliseconds span) {
      const auto end = std::chrono::steady_clock::now() + span;
      while (std::chrono::steady_clock::now() < end)
        if (poll(&fd, 1, 20) > 0) (void)!read(master, buffer, sizeof buffer);
    };
    pump(std::chrono::milliseconds(700));  // start-up and the first frame
    const double before = cpuNanoseconds(pid);
    const double mainBefore = cpuNanoseconds(pid, true);
    pump(std::chrono::milliseconds(3000));
    const double after = cpuNanoseconds(pid);
    const double mainAfter = cpuNanoseconds(pid, true);
    if (write(master, "q", 1) != 1) state.SkipWithError("could not send the key");
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) pump(std::chrono::milliseconds(20));
    close(master);
    const double msPerSecond = (after - before) / 1e6 / 3.0;
    state.counters["cpu_ms_per_s_waiting"] = msPerSecond;
    state.counters["cpu_percent_waiting"] = msPerSecond / 10.0;
    state.counters["game_thread_cpu_ms_per_s"] = (mainAfter - mainBefore) / 1e6 / 3.0;
  }
}

}  // namespace

BENCHMARK_CAPTURE(fullFrame, trueColour, terminal::ColourDepth::trueColour);
BENCHMARK_CAPTURE(fullFrame, xterm256, terminal::ColourDepth::xterm256);
BENCHMARK_CAPTURE(fullFrame, ansi16, terminal::ColourDepth::ansi16);
BENCHMARK_CAPTURE(passAfterGuess, trueColour, terminal::ColourDepth::trueColour);
BENCHMARK_CAPTURE(passAfterGuess, ansi16, terminal::ColourDepth::ansi16);
BENCHMARK(keyToFrame);
BENCHMARK(idleWait)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
