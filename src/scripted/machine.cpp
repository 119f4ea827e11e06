#include "platform/scripted/scripted_machine.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/scripted/utf8.h"

namespace bravik::platform {

ScriptedMachine::ScriptedMachine() = default;

RunResult ScriptedMachine::run(const std::function<void(Machine&)>& program) {
  try {
    program(machine);
    return RunResult{};
  } catch (const ProgramExit& exit) {
    return RunResult{exit.status, exit.report, true};
  } catch (const ScriptExhausted& e) {
    throw ScriptExhausted(std::string(e.what()) + "\n" + dump());
  }
}

std::string ScriptedMachine::text(int column, int row, int length) const {
  std::string out;
  for (const char c : bytes(column, row, length)) appendUtf8(out, cp437ToUnicode[static_cast<std::uint8_t>(c)]);
  return out;
}

std::string ScriptedMachine::bytes(int column, int row, int length) const {
  std::string out;
  for (int i = 0; i < length; ++i) {
    // Cells run on into the next row, as video memory does.
    const int cell = (row - 1) * textColumns + (column - 1) + i;
    if (cell < 0 || cell >= textColumns * textRows) break;
    out.push_back(static_cast<char>(video.text[static_cast<std::size_t>(cell) * 2]));
  }
  return out;
}

std::string ScriptedMachine::graphicsText(int column, int row, int length) const {
  std::string out;
  for (int c = column; c < column + length && c < graphicsColumns; ++c) {
    if (c < 0 || row < 0 || row >= graphicsRows) continue;
    const GraphicsCell cell = video.graphics[static_cast<std::size_t>(row * graphicsColumns + c)];
    appendUtf8(out, cp437ToUnicode[cell.character]);
  }
  return out;
}

std::string ScriptedMachine::dump() const {
  std::string out = "screen (mode " + std::to_string(video.mode) + ", cursor " +
                    std::to_string(video.cursorColumn + 1) + "," + std::to_string(video.cursorRow + 1) + "):\n";
  char number[8];
  for (int row = 1; row <= textRows; ++row) {
    std::snprintf(number, sizeof number, "%02d|", row);
    out += number + text(1, row, textColumns) + "|\n";
  }
  out += "attributes:\n";
  for (int row = 1; row <= textRows; ++row) {
    std::snprintf(number, sizeof number, "%02d|", row);
    out += number;
    for (int column = 1; column <= textColumns; ++column) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", video.attribute(column, row));
      out += hex;
    }
    out += "|\n";
  }
  return out;
}

bool ScriptedMachine::logged(std::string_view event) const { return indexOf(event) >= 0; }

long ScriptedMachine::indexOf(std::string_view event, std::size_t from) const {
  for (std::size_t i = from; i < events.size(); ++i)
    if (events[i] == event) return static_cast<long>(i);
  return -1;
}

}  // namespace bravik::platform
