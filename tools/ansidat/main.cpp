// ansidat: builds and inspects the screen archive Ansi.dat.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "support/output.h"
#include "support/text.h"
#include "support/version.h"

namespace {

constexpr const char* usage =
    "usage: ansidat pack [--long-names] OUT.dat NAME=FILE.ans ...\n"
    "                                                build an archive, records in this order\n"
    "       ansidat list FILE                        name, length and offset of every record\n"
    "       ansidat extract FILE NAME                the first record of that name to stdout\n"
    "       ansidat show FILE NAME                   draw it at 80x25 and wait for a key\n"
    "       ansidat dump FILE NAME [--text]          the 4000 bytes of video memory it leaves\n"
    "                                                (--text: the screen as UTF-8 with colours)\n"
    "Record names are at most 8 characters, as the game compares them (--long-names: longer ones\n"
    "with a warning). show and dump --text draw in the code page of --codepage 437|865, else the\n"
    "locale's (865 where it is Danish or Norwegian, else 437).\n";

// Gives 2 for a wrong command line, 0 for help and otherwise the sub-command's own status, which
// main passes on to finishStandardOutput.
int run(int argc, char** argv) {
  using namespace bravik::tools::ansidat;
  Arguments all(argv + 1, argv + argc);
  auto codePage = bravik::platform::localeCodePage([](const char* name) { return std::getenv(name); });
  // Has to come before the command is picked: all.front() is taken as the command name, and the
  // loop below refuses options it does not know.
  if (const auto error = bravik::platform::takeCodePageOption(all, codePage)) {
    std::fprintf(stderr, "ansidat: %s\n", error->c_str());
    return 2;
  }
  if (all.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string command = all.front();
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(usage, stdout);
    return 0;
  }
  const Arguments args(all.begin() + 1, all.end());
  // Arguments are looked at in order, so "list --help" prints the usage with status 0, while "list
  // -x --help" stops at -x with status 2.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    // pack reads its own options (and NAME=FILE entries may start with '-').
    const bool option = a.size() > 1 && a[0] == '-' && !(command == "dump" && a == "--text");
    // A lone "-" counts as an ordinary argument, and --text passes for dump only: "show FILE NAME
    // --text" ends here with status 2.
    if (option && command != "pack") {
      std::fprintf(stderr, "ansidat: unknown option '%s'\n", bravik::tools::shownName(a).c_str());
      return 2;
    }
  }
  if (command == "pack") return pack(args);
  if (command == "list") return list(args);
  if (command == "extract") return extract(args);
  if (command == "show") return show(args, codePage);
  if (command == "dump") return dump(args, codePage);
  // Reached only when the loop above found nothing to refuse, so an unknown command with an
  // unknown option is reported for the option.
  std::fprintf(stderr, "ansidat: unknown command '%s' (ansidat --help lists them)\n",
               bravik::tools::shownName(command).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A version request never reaches run, so it needs no command.
  if (bravik::tools::printedVersion("ansidat", argc, argv))
    return bravik::tools::finishStandardOutput("ansidat", 0);
  return bravik::tools::finishStandardOutput("ansidat", run(argc, argv));
}
