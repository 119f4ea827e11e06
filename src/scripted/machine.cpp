/*
 * Runs a program against the scripted devices and turns the recorded screen and events into values
 * a test can compare. A ProgramExit becomes a result, while an exhausted script is thrown again
 * with the screen attached. The readers look at the video state as it stands and change nothing,
 * so dump() can build on them.
 */
#include "scripted/machine.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/exit.h"
#include "scripted/utf8.h"

namespace bravik::scripted {

ScriptedMachine::ScriptedMachine() = default;

RunResult ScriptedMachine::run(const std::function<void(platform::Machine&)>& program) {
  try {
    program(machine);
    return RunResult{};
  } catch (const platform::ProgramExit& exit) {
    return RunResult{exit.status, exit.report, true};
  } catch (const ScriptExhausted& e) {
    // Other exceptions, such as ScriptError, pass through without the dump.
    throw ScriptExhausted(std::string(e.what()) + "\n" + dump());
  }
}

std::string ScriptedMachine::text(int column, int row, int length) const {
  std::string out;
  for (const char c : bytes(column, row, length))
    platform::appendUtf8(out, platform::cp437ToUnicode[static_cast<std::uint8_t>(c)]);
  return out;
}

std::string ScriptedMachine::bytes(int column, int row, int length) const {
  std::string out;
  for (int i = 0; i < length; ++i) {
    // Cells run on into the next row, as video memory does.
    const int cell = (row - 1) * platform::textColumns + (column - 1) + i;
    // Reading stops at the first cell off the screen, so a start before it gives an empty string
    // and a run past its end a shortened one.
    if (cell < 0 || cell >= platform::textColumns * platform::textRows) break;
    out.push_back(static_cast<char>(video.text[static_cast<std::size_t>(cell) * 2]));
  }
  return out;
}

std::string ScriptedMachine::graphicsText(int column, int row, int length) const {
  std::string out;
  for (int c = column; c < column + length && c < platform::graphicsColumns; ++c) {
    // Columns left of the grid are skipped without ending the loop: column -2 with length 5 gives
    // columns 0 to 2.
    if (c < 0 || row < 0 || row >= platform::graphicsRows) continue;
    const platform::GraphicsCell cell =
        video.graphics[static_cast<std::size_t>(row * platform::graphicsColumns + c)];
    platform::appendUtf8(out, platform::cp437ToUnicode[cell.character]);
  }
  return out;
}

std::string ScriptedMachine::dump() const {
  std::string out = "screen (mode " + std::to_string(video.mode) + ", cursor " +
                    std::to_string(video.cursorColumn + 1) + "," + std::to_string(video.cursorRow + 1) + "):\n";
  char number[8];
  for (int row = 1; row <= platform::textRows; ++row) {
    std::snprintf(number, sizeof number, "%02d|", row);
    out += number + text(1, row, platform::textColumns) + "|\n";
  }
  out += "attributes:\n";
  for (int row = 1; row <= platform::textRows; ++row) {
    std::snprintf(number, sizeof number, "%02d|", row);
    out += number;
    for (int column = 1; column <= platform::textColumns; ++column) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", video.attribute(column, row));
      out += hex;
    }
    out += "|\n";
  }
  return out;
}

bool ScriptedMachine::logged(std::string_view event) const { return indexOf(event) >= 0; }

// The whole event text must match. Passing an earlier result plus one as `from` finds the next
// occurrence; a `from` past the end gives -1.
long ScriptedMachine::indexOf(std::string_view event, std::size_t from) const {
  for (std::size_t i = from; i < events.size(); ++i)
    if (events[i] == event) return static_cast<long>(i);
  return -1;
}

}  // namespace bravik::scripted
