/*
 * The text screen is searched row by row for known wordings, and the first match in a fixed order
 * decides the prompt. Outside text mode, or when nothing matches, the answer is the default, any
 * key.
 */
#include "web/touch_prompt.h"

#include <string_view>

namespace bravik::web {
namespace {

// Columns count from 1. Each row is searched by itself, so a wording that runs over two rows is
// not found.
std::string rowText(const platform::VideoState& video, int row) {
  std::string text;
  for (int column = 1; column <= platform::textColumns; ++column)
    text.push_back(static_cast<char>(video.character(column, row)));
  return text;
}

// The row holding the text, from 1, or 0.
int rowWith(const platform::VideoState& video, std::string_view text) {
  for (int row = 1; row <= platform::textRows; ++row)
    if (rowText(video, row).find(text) != std::string::npos) return row;
  return 0;
}

}  // namespace

TouchPrompt touchPrompt(const platform::VideoState& video) {
  if (video.mode != platform::modeText) return {};
  constexpr std::string_view handOn = "Wich Player?";
  if (const int row = rowWith(video, handOn)) {
    const std::string line = rowText(video, row);
    TouchPrompt prompt{Ask::player, {}};
    // Digits count only after the question: "Wich Player? 1 2 4" gives "124".
    for (std::size_t i = line.find(handOn) + handOn.size(); i < line.size(); ++i)
      if (line[i] >= '1' && line[i] <= '4') prompt.players.push_back(line[i]);
    return prompt;
  }
  if (rowWith(video, "[Y/N]") != 0) return {Ask::yesNo, {}};
  // The name is typed over the gallery, with the cursor shown.
  if (rowWith(video, "Press arrowkeys") != 0) return {video.cursorVisible() ? Ask::name : Ask::gallery, {}};
  // The result line can share the screen with the board, so it is tested before a guess is
  // offered.
  if (rowWith(video, " DRiNK: ") != 0) {
    if (rowWith(video, "..... It was ") != 0) return {};
    return {Ask::guess, {}};
  }
  return {};
}

}  // namespace bravik::web
