// The game in a browser page: the page's code page and the fonts built into the page for it,
// the web machine, and the end of the run reported to the page (which offers a new game).
#include "flow/game.h"

#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "host/program_ending.h"
#include "web/browser/page.h"
#include "web/browser/web_machine.h"

namespace {

std::optional<bravik::window::VgaFonts> builtInFonts(bravik::platform::CodePage codePage) {
  std::ifstream in(bravik::web::fontFile(codePage), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return bravik::window::unpackFonts(bytes);
}

}  // namespace

int main() {
  const bravik::platform::CodePage codePage = bravik::web::page::codePage();
  auto fonts = builtInFonts(codePage);
  if (!fonts) {
    bravik::web::page::gameEnded(1, "bravik: the page's fonts are missing or damaged");
    return 1;
  }
  bravik::web::WebMachine machine(std::move(*fonts), codePage);
  const bravik::host::ProgramEnding ending =
      bravik::host::runToEnding([&] { bravik::flow::playOnMachine(machine.machine()); });
  machine.session().flush();
  bravik::web::page::gameEnded(ending.status, ending.report);
  return ending.status;
}
