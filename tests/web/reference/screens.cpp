// web_reference KEYS DATA: plays the games of a key script (tests/web/game.keys) on the
// scripted machine, with the same random draws and time of day as the page's replay
// parameters, and prints as JSON the screens the game waits on after each step's keys: what
// the browser test expects the page to show for the same keys.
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
#include <vector>

#include "flow/game.h"
#include "host/replay.h"
#include "platform/watched_keyboard.h"
#include "scripted/machine.h"
#include "scripted/utf8.h"
#include "state/settings.h"
#include "state/settings_text.h"
#include "web/browser_keys.h"

namespace {

using namespace bravik;

struct Run {
  std::uint64_t seed = 0;
  platform::TimeOfDay clock{};
  std::vector<std::string> settings;  // field=value
  std::vector<std::vector<std::string>> steps;
};

struct Game {
  std::string name;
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
      games.push_back(Game{w.size() > 1 ? w[1] : "", {}});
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

void typeCharacter(scripted::ScriptedKeyboard& keys, char32_t c) {
  const auto key = web::typedKey(c);
  if (key) keys.key(key->code);
}

// The codes of one token, as the page turns the same key, text or button into codes.
void script(scripted::ScriptedKeyboard& keys, const std::string& token, std::uint8_t menuKey) {
  static const std::map<std::string, std::vector<std::uint8_t>> named{
      {"Enter", {13}}, {"Escape", {27}}, {"Backspace", {8}}, {"Tab", {9}},
      {"ArrowUp", {0, 72}}, {"ArrowDown", {0, 80}}, {"ArrowLeft", {0, 75}}, {"ArrowRight", {0, 77}}};
  static const std::map<std::string, std::vector<std::uint8_t>> buttons{
      {"Previous", {0, 72}}, {"Higher", {0, 72}}, {"Next", {0, 80}}, {"Lower", {0, 80}}, {"Take", {13}},
      {"Done", {13}}, {"Go_on", {13}}, {"Yes", {'Y'}}, {"No", {'N'}}, {"End", {27}}, {"Rub_out", {8}},
      {"Keyboard", {}}};
  if (const auto it = named.find(token); it != named.end()) {
    for (const auto code : it->second) keys.key(code);
  } else if (token.rfind("text:", 0) == 0) {
    for (const char32_t c : codePoints(token.substr(5))) typeCharacter(keys, c);
  } else if (token.rfind("tap:", 0) == 0) {
    const std::string label = token.substr(4);
    if (label == "Status") keys.key(menuKey);
    else if (label.rfind("Player_", 0) == 0) keys.key(static_cast<std::uint8_t>(label.back()));
    else if (const auto b = buttons.find(label); b != buttons.end()) for (const auto code : b->second) keys.key(code);
    else throw std::runtime_error("no button " + label);
  } else {
    const auto c = codePoints(token);
    if (c.size() != 1) throw std::runtime_error("unknown key " + token);
    typeCharacter(keys, c[0]);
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
         hex(reinterpret_cast<const std::uint8_t*>(v.graphics.data()), v.graphics.size() * sizeof(platform::GraphicsCell)) +
         "\"}";
}

// The files a game keeps from one run to the next, as the browser's storage keeps them.
using Kept = std::map<std::string, std::vector<std::uint8_t>>;

// The screens of one run, step by step, each distinct screen once in a row.
std::vector<std::vector<std::string>> play(const Run& run, const std::string& data, Kept& kept) {
  // Longer than any timed wait of the game: the browser test sends the next keys only once
  // the game waits after the last ones.
  constexpr std::uint32_t betweenSteps = 10'000;
  scripted::ScriptedMachine pc;
  // The page ships the pictures and every song the build makes.
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    if (name != "Ansi.dat" && entry.path().extension() != ".amd") continue;
    if (const auto bytes = fileOf(data, name)) pc.files.put(name, *bytes);
  }
  // The page comes with the defaults, as a game folder does; the panel changes them.
  state::Settings settings = state::defaultSettings();
  if (const auto it = kept.find(state::settingsFileName); it != kept.end())
    settings = state::decodeSettings(it->second).value_or(settings);
  for (const std::string& change : run.settings)
    if (const auto error = state::assignSettingsField(settings, change)) throw std::runtime_error(*error);
  kept[state::settingsFileName] = state::replaceSettingsRecord(settings, {});
  for (const auto& [name, bytes] : kept) pc.files.put(name, bytes);

  std::vector<std::size_t> boundaries;
  std::size_t total = 0;
  for (const auto& step : run.steps) {
    pc.keyboard.pause(betweenSteps);
    for (const std::string& token : step) script(pc.keyboard, token, settings.menuKey);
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
  platform::Machine machine{pc.video, keys, clock, random, pc.files, pc.standardOutput,
                            pc.programs, pc.serial, pc.timer, pc.opl2};
  try {
    (void)pc.run([&](platform::Machine&) { flow::playOnMachine(machine); });
  } catch (const scripted::ScriptExhausted&) {
    // The run ends waiting for a key, as the page does until the test moves on.
  }
  for (const char* name : {"HighScore.Lst", "bravik.cfg"})
    if (const auto bytes = pc.files.get(name)) kept[name] = *bytes;
  return screens;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: web_reference KEYS DATA\n";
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
        const auto steps = play(games[g].runs[r], argv[2], kept);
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
