#include "commands.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "platform/ansi_driver.h"
#include "screen/screen_archive.h"
#include "screen_text.h"
#include "terminal/terminal_machine.h"

namespace bravik::tools::ansidat {
namespace {

using Bytes = std::vector<std::uint8_t>;

void error(const std::string& message) { std::fprintf(stderr, "ansidat: %s\n", message.c_str()); }

std::optional<Bytes> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error("cannot open " + path);
    return std::nullopt;
  }
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error("cannot read " + path);
    return std::nullopt;
  }
  return bytes;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) error("cannot write " + path);
  return static_cast<bool>(out);
}

// A stored name made readable: bytes outside printable ASCII as \xNN.
std::string printable(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    }
  }
  return out;
}

// The first record whose 8-character name matches, as the game looks it up.
std::optional<screen::ArchiveRecord> findRecord(const Bytes& archive, const std::string& name) {
  const std::string wanted = screen::comparisonName(name);
  for (const screen::ArchiveRecord& record : screen::listArchive(archive).records)
    if (screen::comparisonName(record.storedName) == wanted) return record;
  return std::nullopt;
}

// The bytes of the record `name` in the archive `file`; nothing, after saying why, when the
// archive cannot be read or holds no such record.
std::optional<Bytes> recordData(const std::string& file, const std::string& name) {
  const auto archive = readFile(file);
  if (!archive) return std::nullopt;
  const auto record = findRecord(*archive, name);
  if (!record) {
    error("no record named '" + name + "' in " + file);
    return std::nullopt;
  }
  return Bytes(record->data.begin(), record->data.end());
}

// The screen a record leaves, drawn by the project's own driver from the driver's start state.
std::optional<platform::VideoState> render(const Arguments& args) {
  if (args.size() < 2) {
    error("give the archive and the record name");
    return std::nullopt;
  }
  const auto data = recordData(args[0], args[1]);
  if (!data) return std::nullopt;
  platform::VideoState video;
  platform::AnsiDriver driver(video);
  for (std::uint8_t byte : *data) driver.write(byte);
  return video;
}

}  // namespace

int pack(const Arguments& args) {
  if (args.size() < 2) {
    error("usage: ansidat pack OUT.dat NAME=FILE.ans ...");
    return 2;
  }
  Bytes archive;
  std::map<std::string, std::string> seen;  // comparison name -> first stored name
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& entry = args[i];
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      error("'" + entry + "' is not NAME=FILE");
      return 2;
    }
    const std::string name = entry.substr(0, equals);
    const std::string path = entry.substr(equals + 1);
    const auto data = readFile(path);
    if (!data) return 1;
    const screen::AppendResult result = screen::appendRecord(archive, name, *data);
    if (!result.error.empty()) {
      error(path + ": " + result.error);
      return 1;
    }
    if (result.padded)
      std::fprintf(stderr,
                   "ansidat: %s: %zu bytes cannot be written as a length (1000 or more ending "
                   "in 0); one ^Z byte added, which shows nothing\n",
                   path.c_str(), data->size());
    const auto [it, fresh] = seen.emplace(screen::comparisonName(name), name);
    if (!fresh)
      std::fprintf(stderr, "ansidat: warning: '%s' compares equal to '%s' packed before it; "
                           "only the first is ever shown\n",
                   printable(name).c_str(), printable(it->second).c_str());
  }
  return writeFile(args[0], archive) ? 0 : 1;
}

int list(const Arguments& args) {
  if (args.size() != 1) {
    error("usage: ansidat list FILE");
    return 2;
  }
  const auto archive = readFile(args[0]);
  if (!archive) return 1;
  const screen::ArchiveListing listing = screen::listArchive(*archive);
  std::printf("%-12s %6s %8s\n", "name", "length", "offset");
  std::map<std::string, std::size_t> first;
  for (const screen::ArchiveRecord& record : listing.records) {
    std::printf("%-12s %6u %8zu\n", printable(record.storedName).c_str(), record.length,
                record.offset);
    const auto [it, fresh] = first.emplace(screen::comparisonName(record.storedName), record.offset);
    if (!fresh)
      std::fprintf(stderr, "ansidat: warning: the record at %zu has the name of the record at "
                           "%zu; only the first is ever shown\n",
                   record.offset, it->second);
  }
  if (listing.damagedTail)
    std::fprintf(stderr, "ansidat: warning: damaged tail at offset %zu: the file ends inside a "
                         "record (%zu bytes after it)\n",
                 listing.tailOffset, archive->size() - listing.tailOffset);
  return 0;
}

int extract(const Arguments& args) {
  if (args.size() != 2) {
    error("usage: ansidat extract FILE NAME");
    return 2;
  }
  const auto data = recordData(args[0], args[1]);
  if (!data) return 1;
  std::fwrite(data->data(), 1, data->size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int dump(const Arguments& args, platform::CodePage codePage) {
  const auto video = render(args);
  if (!video) return 1;
  if (args.size() > 2 && args[2] == "--text") {
    std::fputs(screenAsText(*video, true, codePage).c_str(), stdout);
  } else {
    std::fwrite(video->text.data(), 1, video->text.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int show(const Arguments& args, platform::CodePage codePage) {
  if (args.size() != 2) {
    error("usage: ansidat show FILE NAME");
    return 2;
  }
  const auto data = recordData(args[0], args[1]);
  if (!data) return 1;
  // Through the game's own path: the output channel into the real machine's ANSI driver, on
  // the 80x25 screen the terminal front end shows.
  return terminal::runOnRealMachine([&](platform::Machine& machine) {
    screen::OutputChannel channel;
    screen::setUpChannel(channel, machine.standardOutput, machine.serial, 0);
    machine.video.setCursorShape(platform::cursorHidden);
    for (std::uint8_t byte : *data) screen::sendChar(channel, byte);
    (void)machine.keyboard.readKey();
  }, terminal::TerminalOptions{codePage});
}

}  // namespace bravik::tools::ansidat
