// web_reference KEYS DATA: plays the games of a key script (tests/web/game.keys) on the
// scripted machine, with the same random draws and time of day as the page's replay
// parameters, and prints as JSON the screens the game waits on after each step's keys: what
// the browser test expects the page to show for the same keys.
//
// web_reference --cp437: the glyph of every CP437 byte as one JSON string, from the game's own
// table, with which the browser test shows the rows of a screen that differs.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "flow/game.h"
#include "host/replay.h"
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "platform/watched_keyboard.h"
#include "scripted/machine.h"
#include "scripted/utf8.h"
#include "state/high_scores.h"
#include "state/settings.h"
#include "state/settings_text.h"
#include "web/browser_keys.h"
#include "web/code_page_choice.h"
#include "web/native/memory_store.h"
#include "web/settings_panel.h"
#include "web/stored_files.h"

namespace {

using namespace bravik;

struct Run {
  std::uint64_t seed = 0;
  platform::TimeOfDay clock{};
  std::vector<std::string> settings;  // field=value, codePage=N the panel's code page
  std::vector<std::vector<std::string>> steps;
};

struct Game {
  std::string name;
  std::string language;  // the browser's (navigator.language)
  std::vector<Run> runs;
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::vector<Game> readScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Game> games;
  for (std::string line; std::getline(in, line);) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    const auto w = words(line);
    if (w.empty()) continue;
    if (w[0] == "game") {
      games.push_back(Game{w.size() > 1 ? w[1] : "", "", {}});
      for (std::size_t i = 2; i < w.size(); ++i)
        if (w[i].rfind("language=", 0) == 0) games.back().language = w[i].substr(9);
    } else if (w[0] == "run") {
      if (games.empty()) throw std::runtime_error("a run before the first game");
      Run run;
      for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i].rfind("seed=", 0) == 0) run.seed = std::stoull(w[i].substr(5));
        else if (w[i].rfind("clock=", 0) == 0)
          run.clock = {static_cast<std::uint8_t>(std::stoi(w[i].substr(6, 2))),
                       static_cast<std::uint8_t>(std::stoi(w[i].substr(9, 2))), 0, 0};
        else if (w[i].rfind("set:", 0) == 0) run.settings.push_back(w[i].substr(4));
      }
      games.back().runs.push_back(run);
    } else if (w[0] == "step") {
      if (games.empty() || games.back().runs.empty()) throw std::runtime_error("a step before the first run");
      games.back().runs.back().steps.emplace_back(w.begin() + 1, w.end());
    }
  }
  return games;
}

std::u32string codePoints(const std::string& utf8) { return scripted::decodeUtf8(utf8); }

void typeCharacter(scripted::ScriptedKeyboard& keys, char32_t c, platform::CodePage codePage) {
  const auto key = web::typedKey(c, codePage);
  if (key) keys.key(key->code);
}

// The codes of one token, as the page turns the same key, text or button into codes.
void script(scripted::ScriptedKeyboard& keys, const std::string& token, std::uint8_t menuKey,
            platform::CodePage codePage) {
  static const std::map<std::string, std::vector<std::uint8_t>> named{
      {"Enter", {13}},      {"Escape", {27}},       {"Backspace", {8}},     {"Tab", {9}},
      {"ArrowUp", {0, 72}}, {"ArrowDown", {0, 80}}, {"ArrowLeft", {0, 75}}, {"ArrowRight", {0, 77}}};
  static const std::map<std::string, std::vector<std::uint8_t>> buttons{
      {"Previous", {0, 72}}, {"Higher", {0, 72}}, {"Next", {0, 80}}, {"Lower", {0, 80}},
      {"Take", {13}},        {"Done", {13}},      {"Go_on", {13}},   {"Yes", {'Y'}},
      {"No", {'N'}},         {"End", {27}},       {"Rub_out", {8}},  {"Keyboard", {}}};
  if (token.rfind("glyphs:", 0) == 0) return;  // a check of the page's drawing, no key
  if (const auto it = named.find(token); it != named.end()) {
    for (const auto code : it->second) keys.key(code);
  } else if (token.rfind("text:", 0) == 0) {
    for (const char32_t c : codePoints(token.substr(5))) typeCharacter(keys, c, codePage);
  } else if (token.rfind("tap:", 0) == 0) {
    const std::string label = token.substr(4);
    if (label == "Status") keys.key(menuKey);
    else if (label.rfind("Player_", 0) == 0) keys.key(static_cast<std::uint8_t>(label.back()));
    else if (const auto b = buttons.find(label); b != buttons.end())
      for (const auto code : b->second) keys.key(code);
    else throw std::runtime_error("no button " + label);
  } else {
    const auto c = codePoints(token);
    if (c.size() != 1) throw std::runtime_error("unknown key " + token);
    typeCharacter(keys, c[0], codePage);
  }
}

std::optional<std::vector<std::uint8_t>> fileOf(const std::string& folder, const std::string& name) {
  std::ifstream in(folder + "/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex(const std::uint8_t* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

std::string screenJson(const platform::VideoState& v) {
  return "{\"mode\":" + std::to_string(v.mode) + ",\"text\":\"" + hex(v.text.data(), v.text.size()) +
         "\",\"graphics\":\"" +
         hex(reinterpret_cast<const std::uint8_t*>(v.graphics.data()),
             v.graphics.size() * sizeof(platform::GraphicsCell)) +
         "\"}";
}

// What a game keeps from one run to the next: the browser's storage, with the files the game
// and the settings panel wrote and the code page chosen in the panel.
struct Kept {
  web::testing::MemoryStore store;
  std::string codePageChoice;
};

constexpr std::string_view codePageField = "codePage=";

std::vector<std::string> lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The settings panel as the browser test uses it: it shows the stored settings in the page's
// code page, takes the fields the run sets, keeps its own code page and saves every field in
// that one. Gives the code page the next game plays in.
platform::CodePage usePanel(const Run& run, const std::string& language, Kept& kept) {
  if (run.settings.empty()) return web::pageCodePage(kept.codePageChoice, language);
  const web::PanelView shown =
      web::showStoredSettings(kept.store, web::pageCodePage(kept.codePageChoice, language));
  std::vector<std::string> fields = lines(shown.fields);
  for (const std::string& change : run.settings) {
    if (change.rfind(codePageField, 0) == 0) {
      kept.codePageChoice = change.substr(codePageField.size());
      continue;
    }
    const std::string name = change.substr(0, change.find('=') + 1);
    const auto field =
        std::find_if(fields.begin(), fields.end(), [&](const std::string& f) { return f.rfind(name, 0) == 0; });
    if (field == fields.end()) throw std::runtime_error("the panel has no field " + change);
    *field = change;
  }
  const platform::CodePage codePage = web::pageCodePage(kept.codePageChoice, language);
  const web::PanelView saved = web::changeStoredSettings(kept.store, fields, codePage);
  if (!saved.ok) throw std::runtime_error(saved.message);
  return codePage;
}

// The screens of one run, step by step, each distinct screen once in a row.
std::vector<std::vector<std::string>> play(const Run& run, const std::string& data, const std::string& language,
                                           Kept& kept) {
  // Longer than any timed wait of the game: the browser test sends the next keys only once
  // the game waits after the last ones.
  constexpr std::uint32_t betweenSteps = 10'000;
  scripted::ScriptedMachine pc;
  // The page ships the pictures, every song the build makes and a bravik.cfg of the defaults;
  // the stored files take their places.
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    if (name != "Ansi.dat" && entry.path().extension() != ".amd") continue;
    if (const auto bytes = fileOf(data, name)) pc.files.put(name, *bytes);
  }
  pc.files.put(state::settingsFileName, state::replaceSettingsRecord(state::defaultSettings(), {}));
  const platform::CodePage codePage = usePanel(run, language, kept);
  for (const auto& [key, bytes] : kept.store.values)
    if (const auto name = web::storedFileName(key)) pc.files.put(*name, bytes);
  const auto stored = pc.files.get(state::settingsFileName);
  const state::Settings settings = state::decodeSettings(*stored).value_or(state::defaultSettings());

  std::vector<std::size_t> boundaries;
  std::size_t total = 0;
  for (const auto& step : run.steps) {
    pc.keyboard.pause(betweenSteps);
    for (const std::string& token : step) script(pc.keyboard, token, settings.menuKey, codePage);
    total = pc.keyboard.pending();
    boundaries.push_back(total);
  }
  std::vector<std::vector<std::string>> screens(run.steps.size());
  platform::WatchedKeyboard keys(pc.keyboard, [&](platform::WatchedKeyboard::Call) {
    const std::size_t consumed = total - pc.keyboard.pending();
    for (std::size_t k = boundaries.size(); k-- > 0;) {
      if (boundaries[k] != consumed) continue;
      const std::string screen = screenJson(pc.video);
      if (screens[k].empty() || screens[k].back() != screen) screens[k].push_back(screen);
      break;
    }
  });
  host::FrozenTimeOfDay clock(pc.clock, run.clock);
  host::ReplayRandom random(run.seed);
  platform::Machine machine{pc.video,    keys,      clock,    random,  pc.files,    pc.standardOutput,
                            pc.programs, pc.serial, pc.timer, pc.opl2, pc.questions};
  try {
    (void)pc.run([&](platform::Machine&) { flow::playOnMachine(machine); });
  } catch (const scripted::ScriptExhausted&) {
    // The run ends waiting for a key, as the page does until the test moves on.
  }
  // The game writes the high scores, through to the storage.
  if (const auto bytes = pc.files.get(state::highScoreFileName))
    kept.store.values[web::storageKey(state::highScoreFileName)] = *bytes;
  return screens;
}

std::string glyphsJson() {
  std::string out = "\"";
  for (const char32_t c : platform::cp437ToUnicode) {
    if (c == U'"' || c == U'\\') out.push_back('\\');
    platform::appendUtf8(out, c);
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--cp437") {
    std::cout << glyphsJson() << '\n';
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: web_reference KEYS DATA | web_reference --cp437\n";
    return 2;
  }
  try {
    const auto games = readScript(argv[1]);
    std::string out = "[";
    for (std::size_t g = 0; g < games.size(); ++g) {
      Kept kept;
      out += (g ? "," : "") + std::string("{\"name\":\"") + games[g].name + "\",\"runs\":[";
      for (std::size_t r = 0; r < games[g].runs.size(); ++r) {
        out += r ? ",[" : "[";
        const auto steps = play(games[g].runs[r], argv[2], games[g].language, kept);
        for (std::size_t s = 0; s < steps.size(); ++s) {
          out += s ? ",[" : "[";
          for (std::size_t i = 0; i < steps[s].size(); ++i) out += (i ? "," : "") + steps[s][i];
          out += "]";
        }
        out += "]";
      }
      out += "]}";
    }
    std::cout << out << "]\n";
  } catch (const std::exception& error) {
    std::cerr << "web_reference: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
