// bravik-cfg: the settings file bravik.cfg by field name.
//
//   bravik-cfg show [FILE]                    every field by its name
//   bravik-cfg set [FILE] field=value ...     change fields (the file is created when missing)
//   bravik-cfg defaults [FILE]                write the built-in defaults
//
// FILE is bravik.cfg in the current folder unless given; after "--" (set FILE -- field=value)
// a FILE may hold "=" too. Text is in the code page of --codepage 437|865, else the locale's
// (865 for Danish and Norwegian), as the game's.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/file_replacement.h"
#include "host/folder_lock.h"
#include "host/regular_file.h"
#include "platform/code_page.h"
#include "state/settings.h"
#include "state/settings_text.h"
#include "support/output.h"
#include "support/text.h"
#include "support/version.h"

namespace fs = std::filesystem;
using bravik::platform::CodePage;
using bravik::state::Settings;
using bravik::tools::shownName;

namespace {

constexpr const char* tool = "bravik-cfg";

constexpr const char* usage =
    "usage: bravik-cfg show [FILE]\n"
    "       bravik-cfg set [FILE] field=value ...\n"
    "       bravik-cfg set FILE -- field=value ...   (a FILE whose name holds '=')\n"
    "       bravik-cfg defaults [FILE]\n"
    "FILE is bravik.cfg unless given. --codepage 437|865 names the code page of the text\n"
    "(865 where the locale is Danish or Norwegian, else 437). Fields:\n"
    "  creditName   the name on the credits screen, at most 20 characters\n"
    "  songFile     the in-game song (an .amd module) for four players, at most 255 characters\n"
    "  musicOn      1 (or on): music; 0 (or off): none\n"
    "  beerLimit    beers that fill the drink meter, 1..255\n"
    "  sipsPerBeer  sips in one beer, 1..255\n"
    "  menuKey      the key of the status screen: one character (m, \xC2\xBD) or a code 1..255\n";

// A settings file holds one 281-byte record, which is all the game reads; what a file holds
// after it is kept by set and defaults, up to this much.
constexpr std::size_t maxSettingsFile = 64 * 1024;

void complain(const std::string& message) { std::cerr << tool << ": " << message << "\n"; }

struct Loaded {
  std::vector<std::uint8_t> bytes;  // the file's first bytes, up to the limit read
  bool exists = false;
  bool larger = false;  // it holds more than the limit read
};

// Reads up to `limit` bytes of a regular file; says why and gives nothing when it cannot. A
// FIFO or device (bravik.cfg linked to /dev/zero, say) is refused as the game refuses it.
std::optional<Loaded> load(const fs::path& file, std::size_t limit) {
  Loaded loaded;
  const bravik::host::OpenedFile opened = bravik::host::openRegularFile(file, O_RDONLY);
  if (!opened.file.valid()) {
    if (opened.error == ENOENT) return loaded;
    if (opened.notRegular)
      complain(shownName(file.string()) +
               " is not a regular file (a folder, FIFO or device); the game cannot "
               "open it and plays with the defaults");
    else complain("cannot open " + shownName(file.string()) + " for reading: " + std::strerror(opened.error));
    return std::nullopt;
  }
  bravik::host::ReadBytes read = bravik::host::readAt(opened.file.get(), 0, limit + 1);
  if (read.error != 0) {
    complain("cannot read " + shownName(file.string()) + ": " + std::strerror(read.error));
    return std::nullopt;
  }
  loaded.exists = true;
  loaded.larger = read.bytes.size() > limit;
  read.bytes.resize(std::min(read.bytes.size(), limit));
  loaded.bytes = std::move(read.bytes);
  return loaded;
}

void warnIfReadOnly(const fs::path& file) {
  std::error_code ec;
  const auto perms = fs::status(file, ec).permissions();
  if (!ec && (perms & fs::perms::owner_write) == fs::perms::none)
    std::cerr << tool << ": note: " << shownName(file.string())
              << " is read-only; the game cannot open it and plays with the defaults\n";
}

int show(const fs::path& file, CodePage codePage) {
  const auto loaded = load(file, bravik::state::settingsRecordSize);
  if (!loaded) return 1;
  if (!loaded->exists) {
    complain(shownName(file.string()) + " does not exist; the game then uses these defaults:");
    std::cout << bravik::state::describeSettings(bravik::state::defaultSettings(), codePage);
    return 1;
  }
  const auto settings = bravik::state::decodeSettings(loaded->bytes);
  if (!settings) {
    complain(shownName(file.string()) + " holds " + std::to_string(loaded->bytes.size()) +
             " bytes, fewer than the 281 of a settings record; the game stops with run-time error 100"
             " (bravik-cfg defaults writes a good one)");
    return 1;
  }
  std::cout << bravik::state::describeSettings(*settings, codePage);
  if (settings->creditName.size() == bravik::state::creditNameCapacity && loaded->bytes[0] > 20)
    std::cerr << tool << ": note: the creditName length byte is " << int(loaded->bytes[0])
              << "; its 20 stored characters are used\n";
  warnIfReadOnly(file);
  return 0;
}

// Reads the file, applies the assignments (none: writes the defaults) and replaces it, all
// under the folder's lock, so that two runs at once never lose one's change and a game never
// reads half a file.
int rewrite(const fs::path& file, const std::vector<std::string>& assignments, bool toDefaults,
            CodePage codePage) {
  bravik::host::FolderLock lock;
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (lock.acquire(folder) == bravik::host::FolderLock::Outcome::busy) {
    complain("another program keeps " + shownName(folder.string()) + " locked; nothing changed");
    return 1;
  }
  if (lock.held()) bravik::host::clearStaleTemporaries(file);
  const auto loaded = load(file, maxSettingsFile);
  if (!loaded) return 1;
  if (loaded->larger) {
    complain(shownName(file.string()) + " is larger than " + std::to_string(maxSettingsFile) +
             " bytes, far more than a settings record of 281; nothing changed");
    return 1;
  }
  Settings settings = bravik::state::defaultSettings();
  if (loaded->exists && !toDefaults) {
    const auto decoded = bravik::state::decodeSettings(loaded->bytes);
    if (!decoded) {
      complain(shownName(file.string()) + " holds " + std::to_string(loaded->bytes.size()) +
               " bytes, fewer than one settings record; nothing changed (bravik-cfg defaults writes a good one)");
      return 1;
    }
    settings = *decoded;
  }
  for (const std::string& a : assignments) {
    if (const auto error = bravik::state::assignSettingsField(settings, a, codePage)) {
      complain(shownName(*error) + "; nothing changed");
      return 1;
    }
  }
  const int error = bravik::host::replaceFile(file, bravik::state::replaceSettingsRecord(settings, loaded->bytes));
  if (error != 0) {
    complain("cannot replace " + shownName(file.string()) + ": " + std::strerror(error) + "; nothing changed");
    return 1;
  }
  std::cout << bravik::state::describeSettings(settings, codePage);
  warnIfReadOnly(file);
  return 0;
}

int set(const fs::path& file, const std::vector<std::string>& assignments, CodePage codePage) {
  if (assignments.empty()) {
    complain("set wants at least one field=value");
    std::cerr << usage;
    return 2;
  }
  return rewrite(file, assignments, false, codePage);
}

int defaults(const fs::path& file, CodePage codePage) { return rewrite(file, {}, true, codePage); }

struct CommandLine {
  std::string command;
  fs::path file = bravik::state::settingsFileName;
  std::vector<std::string> assignments;
};

// The command line, or the exit status when it is wrong (2) or asks for help (0).
std::variant<CommandLine, int> parse(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::cerr << usage;
    return 2;
  }
  if (args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
    std::cout << usage;
    return 0;
  }
  CommandLine line;
  line.command = args[0];
  if (line.command != "show" && line.command != "set" && line.command != "defaults") {
    complain("unknown command '" + shownName(line.command) + "' (bravik-cfg --help lists them)");
    return 2;
  }
  std::vector<std::string> before, after;
  bool separated = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (separated) {
      after.push_back(a);
    } else if (a == "--") {
      separated = true;
    } else if (a == "-h" || a == "--help") {
      std::cout << usage;
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      complain("unknown option '" + shownName(a) + "'");
      return 2;
    } else {
      before.push_back(a);
    }
  }
  std::vector<std::string> files;
  if (line.command == "set") {
    // Without "--" the first argument is the FILE when it is no assignment.
    if (separated) {
      files = before;
      line.assignments = after;
    } else {
      if (!before.empty() && before[0].find('=') == std::string::npos) {
        files.push_back(before[0]);
        before.erase(before.begin());
      }
      line.assignments = before;
    }
  } else {
    files = before;
    files.insert(files.end(), after.begin(), after.end());
  }
  if (files.size() > 1) {
    complain(line.command + " takes one FILE, not '" + shownName(files[0]) + "' and '" + shownName(files[1]) +
             "'");
    return 2;
  }
  if (!files.empty()) line.file = files[0];
  return line;
}

int run(std::vector<std::string> args) {
  CodePage codePage = bravik::platform::localeCodePage([](const char* name) { return std::getenv(name); });
  if (const auto error = bravik::platform::takeCodePageOption(args, codePage)) {
    complain(*error);
    return 2;
  }
  const auto parsed = parse(args);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const CommandLine& line = std::get<CommandLine>(parsed);
  if (line.command == "show") return show(line.file, codePage);
  if (line.command == "defaults") return defaults(line.file, codePage);
  return set(line.file, line.assignments, codePage);
}

}  // namespace

int main(int argc, char** argv) {
  if (bravik::tools::printedVersion(tool, argc, argv)) return bravik::tools::finishStandardOutput(tool, 0);
  return bravik::tools::finishStandardOutput(tool, run(std::vector<std::string>(argv + 1, argv + argc)));
}
