// ansidat: builds and inspects the screen archive Ansi.dat.
#include <cstdio>
#include <string>

#include "commands.h"

namespace {

constexpr const char* usage =
    "usage: ansidat pack OUT.dat NAME=FILE.ans ...   build an archive, records in this order\n"
    "       ansidat list FILE                        name, length and offset of every record\n"
    "       ansidat extract FILE NAME                the first record of that name to stdout\n"
    "       ansidat show FILE NAME                   draw it at 80x25 and wait for a key\n"
    "       ansidat dump FILE NAME [--text]          the 4000 bytes of video memory it leaves\n"
    "                                                (--text: the screen as UTF-8 with colours)\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace bravik::tools::ansidat;
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  const Arguments args(argv + 2, argv + argc);
  if (command == "pack") return pack(args);
  if (command == "list") return list(args);
  if (command == "extract") return extract(args);
  if (command == "show") return show(args);
  if (command == "dump") return dump(args);
  std::fputs(usage, stderr);
  return 2;
}
