// The settings panel's calls into the page's module: bravik.cfg in the browser's storage,
// shown and changed by the game's own settings code, in the code page the panel has chosen
// (or the browser's language's). Each answers through the page; none waits, so the page may
// call them while the game sleeps.
#include <emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "web/browser/browser_store.h"
#include "web/browser/page.h"
#include "web/settings_panel.h"

namespace {

void answer(const bravik::web::PanelView& view) {
  bravik::web::page::settingsAnswer(view.ok, view.message, view.fields, view.text);
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end != 0) out.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void bravik_settings_show() {
  bravik::web::BrowserStore store;
  answer(bravik::web::showStoredSettings(store, bravik::web::page::codePage()));
}

// One "field=value" per line.
EMSCRIPTEN_KEEPALIVE void bravik_settings_change(const char* assignments) {
  bravik::web::BrowserStore store;
  answer(bravik::web::changeStoredSettings(store, lines(assignments), bravik::web::page::codePage()));
}

EMSCRIPTEN_KEEPALIVE void bravik_settings_defaults() {
  bravik::web::BrowserStore store;
  answer(bravik::web::storeDefaultSettings(store, bravik::web::page::codePage()));
}
}
