// bravik-cfg: the settings file bravik.cfg by field name.
//
//   bravik-cfg show [FILE]                    every field by its name
//   bravik-cfg set [FILE] field=value ...     change fields (the file is created when missing)
//   bravik-cfg defaults [FILE]                write the built-in defaults
//
// FILE is bravik.cfg in the current folder unless given.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "state/settings.h"
#include "state/settings_text.h"

namespace fs = std::filesystem;
using bravik::state::Settings;

namespace {

constexpr const char* usage =
    "usage: bravik-cfg show [FILE]\n"
    "       bravik-cfg set [FILE] field=value ...\n"
    "       bravik-cfg defaults [FILE]\n"
    "FILE is bravik.cfg unless given. Fields:\n"
    "  creditName   the name on the credits screen, at most 20 characters\n"
    "  songFile     the in-game song (an .amd module) for four players, at most 255 characters\n"
    "  musicOn      1 (or on): music; 0 (or off): none\n"
    "  beerLimit    beers that fill the drink meter, 1..255\n"
    "  sipsPerBeer  sips in one beer, 1..255\n"
    "  menuKey      the key of the status screen: one character (m, \xC2\xBD) or a code 1..255\n";

struct Loaded {
  std::vector<std::uint8_t> bytes;  // the whole file
  bool exists = false;
};

std::optional<Loaded> load(const fs::path& file) {
  Loaded loaded;
  std::error_code ec;
  if (!fs::exists(file, ec)) return loaded;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "bravik-cfg: cannot open " << file.string() << " for reading\n";
    return std::nullopt;
  }
  loaded.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  loaded.exists = true;
  return loaded;
}

// Writes beside the file and renames it over, so a failed write keeps the old settings.
bool store(const fs::path& file, std::vector<std::uint8_t> bytes) {
  const fs::path temporary = file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::cerr << "bravik-cfg: cannot write " << temporary.string() << "\n";
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) {
    std::cerr << "bravik-cfg: cannot replace " << file.string() << ": " << ec.message() << "\n";
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

void warnIfReadOnly(const fs::path& file) {
  std::error_code ec;
  const auto perms = fs::status(file, ec).permissions();
  if (!ec && (perms & fs::perms::owner_write) == fs::perms::none)
    std::cerr << "note: " << file.string()
              << " is read-only; the game cannot open it and plays with the defaults\n";
}

int show(const fs::path& file) {
  const auto loaded = load(file);
  if (!loaded) return 1;
  if (!loaded->exists) {
    std::cerr << "bravik-cfg: " << file.string()
              << " does not exist; the game then uses these defaults:\n";
    std::cout << bravik::state::describeSettings(bravik::state::defaultSettings());
    return 1;
  }
  const auto settings = bravik::state::decodeSettings(loaded->bytes);
  if (!settings) {
    std::cerr << "bravik-cfg: " << file.string() << " holds " << loaded->bytes.size()
              << " bytes, fewer than the 281 of a settings record; the game stops with run-time"
                 " error 100 (bravik-cfg defaults writes a good one)\n";
    return 1;
  }
  std::cout << bravik::state::describeSettings(*settings);
  if (settings->creditName.size() == bravik::state::creditNameCapacity && loaded->bytes[0] > 20)
    std::cerr << "note: the creditName length byte is " << int(loaded->bytes[0])
              << "; its 20 stored characters are used\n";
  warnIfReadOnly(file);
  return 0;
}

int set(const fs::path& file, const std::vector<std::string>& assignments) {
  if (assignments.empty()) {
    std::cerr << usage;
    return 2;
  }
  const auto loaded = load(file);
  if (!loaded) return 1;
  Settings settings = bravik::state::defaultSettings();
  if (loaded->exists) {
    const auto decoded = bravik::state::decodeSettings(loaded->bytes);
    if (!decoded) {
      std::cerr << "bravik-cfg: " << file.string() << " holds " << loaded->bytes.size()
                << " bytes, fewer than one settings record; nothing changed (bravik-cfg"
                   " defaults writes a good one)\n";
      return 1;
    }
    settings = *decoded;
  }
  for (const std::string& a : assignments) {
    if (const auto error = bravik::state::assignSettingsField(settings, a)) {
      std::cerr << "bravik-cfg: " << *error << "; nothing changed\n";
      return 1;
    }
  }
  if (!store(file, bravik::state::replaceSettingsRecord(settings, loaded->bytes))) return 1;
  std::cout << bravik::state::describeSettings(settings);
  warnIfReadOnly(file);
  return 0;
}

int defaults(const fs::path& file) {
  const auto loaded = load(file);
  if (!loaded) return 1;
  const Settings settings = bravik::state::defaultSettings();
  if (!store(file, bravik::state::replaceSettingsRecord(settings, loaded->bytes)))
    return 1;
  std::cout << bravik::state::describeSettings(settings);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
    std::cout << usage;
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  fs::path file = bravik::state::settingsFileName;
  if (!args.empty() && args[0].find('=') == std::string::npos) {
    file = args[0];
    args.erase(args.begin());
  }
  if (command == "show" && args.empty()) return show(file);
  if (command == "defaults" && args.empty()) return defaults(file);
  if (command == "set") return set(file, args);
  std::cerr << usage;
  return 2;
}
