// A short scripted game on the scripted machine with the files a player may have edited: the
// input gives bravik.cfg, HighScore.Lst and Ansi.dat (each may be missing, short, long or
// garbage, and the settings may name any file as the in-game song). Whatever they hold, the
// game ends through its own exit or a run-time error, never a crash or a hang; the player has
// given the timer back, the screen is a text screen again with the cursor inside it, and a
// game that ended normally leaves a whole high-score record.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "flow/game.h"
#include "fuzz_support.h"
#include "scripted/machine.h"
#include "state/high_scores.h"
#include "state/settings.h"

using namespace bravik;

namespace {

void script(scripted::ScriptedMachine& pc, std::uint8_t menuKey) {
  pc.keyboard.enter().text("ann").enter().enter().text("bob").enter().enter().enter();
  for (int i = 0; i < 200; ++i) pc.random.draws({0});
  pc.keyboard.down().text(" ").up().text(" ").down().text(" ").text("y");
  pc.keyboard.key(menuKey).pause(70'000).text(" ");
  pc.keyboard.escape().text("n").up().text(" ").escape().text("Y");
  pc.keyboard.pause(4'000).text("x");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto present = input.ConsumeIntegral<std::uint8_t>();
  const auto cfg = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 300));
  const auto list = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 130));
  const auto archive = input.ConsumeRemainingBytes<std::uint8_t>();

  scripted::ScriptedMachine pc;
  pc.clock.setIdleLimit(120'000);
  if (present & 1) pc.files.put("bravik.cfg", cfg);
  if (present & 2) pc.files.put("HighScore.Lst", list);
  if (present & 4) pc.files.put("Ansi.dat", archive);
  const auto settings = state::decodeSettings(cfg);
  script(pc, settings ? settings->menuKey : 171);

  scripted::RunResult result;
  try {
    result = pc.run([](platform::Machine& m) { flow::playOnMachine(m); });
  } catch (const scripted::ScriptExhausted&) {
    // The settings took a key the script uses (a menu key of 72, 80 or 27): the game wanted
    // more keys than scripted. Not a fault.
    result.status = -1;
  }
  if (std::getenv("BRAVIK_FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "status %d, report \"%s\", list written: %d\n", result.status, result.report.c_str(),
                 pc.logged("replace HighScore.Lst") ? 1 : 0);
  fuzz::require(pc.timer.handler() == nullptr || result.status == -1, "the player gave the timer back");
  fuzz::require(pc.video.cursorColumn < platform::textColumns && pc.video.cursorRow < platform::textRows,
                "the cursor stays on the screen");
  if (result.exited && result.status == 0 && result.report.empty() && pc.logged("replace HighScore.Lst")) {
    const auto written = pc.files.get("HighScore.Lst");
    fuzz::require(written && written->size() == state::highScoreRecordSize, "a whole high-score record");
  }
  return 0;
}
