#include "commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "host/regular_file.h"
#include "platform/ansi_driver.h"
#include "screen/screen_archive.h"
#include "screen_text.h"
#include "support/files.h"
#include "support/text.h"
#include "terminal/terminal_machine.h"

namespace bravik::tools::ansidat {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The listing's duplicate check remembers each name it met: an archive of more records than
// this (the game shows twelve) is listed this far.
constexpr std::size_t maxListedRecords = 4096;

void error(const std::string& message) { std::fprintf(stderr, "ansidat: %s\n", message.c_str()); }

int usageError(const std::string& message) {
  error(message);
  return 2;
}

// An archive file read a window at a time, as the game reads Ansi.dat: any size costs the same
// memory. Only a regular file, as for the game: a FIFO or device could block or never end.
class ArchiveFile : public screen::ArchiveSource {
 public:
  ArchiveFile(std::string path, host::OpenedFile file) : path_(std::move(path)), file_(std::move(file)) {}

  screen::ArchiveChunk read(std::uint64_t offset, std::size_t limit) override {
    host::ReadBytes read = host::readAt(file_.file.get(), offset, limit);
    if (read.error != 0 && readError_ == 0) readError_ = read.error;
    return {std::move(read.bytes), file_.length};
  }

  // After a scan: false, after saying so, when a read failed on the way.
  bool readWhole() const {
    if (readError_ == 0) return true;
    error("cannot read " + shownName(path_) + " (" + std::strerror(readError_) + ")");
    return false;
  }
  std::uint64_t length() const { return file_.length; }

 private:
  std::string path_;
  host::OpenedFile file_;
  int readError_ = 0;
};

// The archive, or nothing after saying why it cannot be read.
std::unique_ptr<ArchiveFile> openArchive(const std::string& path) {
  host::OpenedFile opened = host::openRegularFile(path, O_RDONLY);
  if (!opened.file.valid()) {
    if (opened.notRegular) error(shownName(path) + " is not a regular file (a folder, FIFO or device)");
    else error("cannot open " + shownName(path) + " (" + std::strerror(opened.error) + ")");
    return nullptr;
  }
  return std::make_unique<ArchiveFile>(path, std::move(opened));
}

// A length field as the archive's writers write it: three digits and a blank (or a digit), or
// four digits. The game reads any four bytes as some length; a file that does not start with
// such a field is no archive.
bool wellFormedLengthField(std::span<const std::uint8_t> field) {
  auto digit = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
  return field.size() == 4 && digit(field[0]) && digit(field[1]) && digit(field[2]) &&
         (digit(field[3]) || field[3] == ' ');
}

// The bytes of the first record named `name` in the archive `file`, found as the game finds it;
// nothing, after saying why, when the archive cannot be read or holds no such record.
std::optional<Bytes> recordData(const std::string& file, const std::string& name) {
  const auto archive = openArchive(file);
  if (!archive) return std::nullopt;
  const std::string wanted = screen::comparisonName(name);
  screen::ArchiveScan scan(*archive);
  while (const auto header = scan.next()) {
    if (screen::comparisonName(header->storedName) == wanted) {
      const auto data = scan.data();
      if (!archive->readWhole()) return std::nullopt;
      return Bytes(data.begin(), data.end());
    }
  }
  if (!archive->readWhole()) return std::nullopt;
  error("no record named '" + shownName(name) + "' in " + shownName(file));
  return std::nullopt;
}

// The screen a record leaves, drawn by the project's own driver from the driver's start state.
std::optional<platform::VideoState> render(const std::string& file, const std::string& name) {
  const auto data = recordData(file, name);
  if (!data) return std::nullopt;
  platform::VideoState video;
  platform::AnsiDriver driver(video);
  for (std::uint8_t byte : *data) driver.write(byte);
  return video;
}

// Raw picture bytes hold escape sequences: they go to a file or a pipe, never to a terminal.
bool refuseTerminal(const char* command) {
  if (::isatty(STDOUT_FILENO) != 1) return false;
  error(std::string(command) + " writes raw bytes: send them to a file (> FILE), or use 'ansidat show'");
  return true;
}

bool writeAll(std::span<const std::uint8_t> bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// One NAME=FILE of pack: the record name and the file it is read from.
struct Entry {
  std::string name;
  std::string path;
};

// The entry, or the message that refuses it.
std::variant<Entry, std::string> parseEntry(const std::string& entry, bool longNames) {
  const std::size_t equals = entry.find('=');
  if (equals == std::string::npos) return "'" + shownName(entry) + "' is not NAME=FILE";
  Entry e{entry.substr(0, equals), entry.substr(equals + 1)};
  if (e.name.empty()) return "'" + shownName(entry) + "': an empty record name, which the game never looks for";
  if (e.path.empty()) return "'" + shownName(entry) + "': no file named";
  if (e.name.size() > screen::recordNameLength && !longNames)
    return "'" + shownName(e.name) +
           "' is longer than the 8 characters the game compares (--long-names packs it anyway)";
  return e;
}

}  // namespace

int pack(const Arguments& given) {
  Arguments args;
  bool longNames = false;
  for (const std::string& a : given) {
    if (a == "--long-names") longNames = true;
    else if (a.size() > 1 && a[0] == '-' && a.find('=') == std::string::npos)
      return usageError("unknown option '" + shownName(a) + "'");
    else args.push_back(a);
  }
  if (args.size() < 2) return usageError("usage: ansidat pack [--long-names] OUT.dat NAME=FILE.ans ...");
  std::vector<Entry> entries;
  for (std::size_t i = 1; i < args.size(); ++i) {
    auto parsed = parseEntry(args[i], longNames);
    if (const auto* refused = std::get_if<std::string>(&parsed)) return usageError(*refused);
    entries.push_back(std::get<Entry>(std::move(parsed)));
  }
  Bytes archive;
  std::map<std::string, std::string> seen;  // comparison name -> first stored name
  for (const Entry& e : entries) {
    std::string readError;
    const auto data = readInputFile(e.path, screen::maxRecordLength, readError, "the most a record holds");
    if (!data) {
      error(shownName(e.path) + ": " + readError);
      return 1;
    }
    const screen::AppendResult result = screen::appendRecord(archive, e.name, *data);
    if (!result.error.empty()) {
      error(shownName(e.path) + ": " + result.error);
      return 1;
    }
    if (result.padded)
      error(shownName(e.path) + ": " + std::to_string(data->size()) +
            " bytes cannot be written as a length (1000 or more ending in 0); one ^Z byte added, which shows "
            "nothing");
    if (e.name.size() > screen::recordNameLength)
      error("warning: '" + shownName(e.name) + "' is longer than 8 characters; the game compares '" +
            shownBytes(screen::comparisonName(e.name)) + "'");
    const auto [it, fresh] = seen.emplace(screen::comparisonName(e.name), e.name);
    if (!fresh)
      error("warning: '" + shownBytes(e.name) + "' compares equal to '" + shownBytes(it->second) +
            "' packed before it; only the first is ever shown");
  }
  std::string writeError;
  if (!writeOutputFile(args[0], archive, writeError)) {
    error(shownName(args[0]) + ": " + writeError);
    return 1;
  }
  return 0;
}

int list(const Arguments& args) {
  if (args.size() != 1) return usageError("usage: ansidat list FILE");
  const auto archive = openArchive(args[0]);
  if (!archive) return 1;
  const std::string file = shownName(args[0]);
  const screen::ArchiveChunk start = archive->read(0, 4);
  if (start.bytes.empty()) {
    if (!archive->readWhole()) return 1;
    error(file + " is empty: not a screen archive");
    return 1;
  }
  if (!wellFormedLengthField(start.bytes)) {
    error(file + " is not a screen archive: it does not start with a record's length field");
    return 1;
  }
  screen::ArchiveScan scan(*archive);
  std::map<std::string, std::uint64_t> first;
  std::size_t listed = 0;
  bool truncated = false;
  std::printf("%-12s %6s %8s\n", "name", "length", "offset");
  while (const auto record = scan.next()) {
    if (listed == maxListedRecords) {
      truncated = true;
      break;
    }
    ++listed;
    std::printf("%-12s %6u %8llu\n", shownBytes(record->storedName).c_str(), record->length,
                static_cast<unsigned long long>(record->offset));
    const auto [it, fresh] = first.emplace(screen::comparisonName(record->storedName), record->offset);
    if (!fresh)
      std::fprintf(stderr,
                   "ansidat: warning: the record at %llu has the name of the record at %llu; only the "
                   "first is ever shown\n",
                   static_cast<unsigned long long>(record->offset), static_cast<unsigned long long>(it->second));
  }
  if (!archive->readWhole()) return 1;
  if (listed == 0 && scan.damagedTail()) {
    error(file + " is not a screen archive: it ends inside its first record");
    return 1;
  }
  if (scan.damagedTail())
    std::fprintf(stderr,
                 "ansidat: warning: damaged tail at offset %llu: the file ends inside a record (%llu bytes "
                 "after it)\n",
                 static_cast<unsigned long long>(scan.tailOffset()),
                 static_cast<unsigned long long>(archive->length() - scan.tailOffset()));
  if (truncated) {
    error(file + " holds more than " + std::to_string(maxListedRecords) + " records; the listing stops there");
    return 1;
  }
  return 0;
}

int extract(const Arguments& args) {
  if (args.size() != 2) return usageError("usage: ansidat extract FILE NAME");
  if (refuseTerminal("extract")) return 1;
  const auto data = recordData(args[0], args[1]);
  if (!data) return 1;
  return writeAll(*data) ? 0 : 1;
}

int dump(const Arguments& args, platform::CodePage codePage) {
  if (args.size() < 2 || args.size() > 3) return usageError("usage: ansidat dump FILE NAME [--text]");
  const bool text = args.size() == 3;
  if (text && args[2] != "--text") return usageError("unknown option '" + shownName(args[2]) + "'");
  if (!text && refuseTerminal("dump")) return 1;
  const auto video = render(args[0], args[1]);
  if (!video) return 1;
  if (text) {
    const std::string screen = screenAsText(*video, true, codePage);
    return writeAll(std::span(reinterpret_cast<const std::uint8_t*>(screen.data()), screen.size())) ? 0 : 1;
  }
  return writeAll(video->text) ? 0 : 1;
}

int show(const Arguments& args, platform::CodePage codePage) {
  if (args.size() != 2) return usageError("usage: ansidat show FILE NAME");
  if (!terminal::standardStreamsAreTerminals()) {
    error("show draws on a terminal: standard input and output must be one");
    return 1;
  }
  const auto data = recordData(args[0], args[1]);
  if (!data) return 1;
  // Through the game's own path: the output channel into the real machine's ANSI driver, on
  // the 80x25 screen the terminal front end shows.
  return terminal::runOnTerminalMachine(
      [&](platform::Machine& machine) {
        screen::OutputChannel channel;
        screen::setUpChannel(channel, machine.standardOutput, machine.serial, 0);
        machine.video.setCursorShape(platform::cursorHidden);
        for (std::uint8_t byte : *data) screen::sendChar(channel, byte);
        (void)machine.keyboard.readKey();
      },
      terminal::TerminalOptions{codePage});
}

}  // namespace bravik::tools::ansidat
