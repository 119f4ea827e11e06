#pragma once
// The ansidat sub-commands. Each takes the arguments after its name and returns the exit
// status; messages go to stderr, listings and extracted data to stdout.
#include <string>
#include <vector>

#include "platform/code_page.h"

namespace bravik::tools::ansidat {

using Arguments = std::vector<std::string>;

int pack(const Arguments& args);     // OUT.dat NAME=FILE ...
int list(const Arguments& args);     // FILE
int extract(const Arguments& args);  // FILE NAME
// The screen drawn in the code page.
int show(const Arguments& args, platform::CodePage codePage);  // FILE NAME
int dump(const Arguments& args, platform::CodePage codePage);  // FILE NAME [--text]

}  // namespace bravik::tools::ansidat
