/*
 * Answers a tool's version request when that is its only argument.
 */
#include "support/version.h"

#include <cstdio>

#ifndef BRAVIK_VERSION
// Joined into a printf format below: a string literal without percent signs.
#define BRAVIK_VERSION "4.2"
#endif

namespace bravik::tools {

bool printedVersion(std::string_view tool, int argc, const char* const* argv) {
  if (argc != 2) return false;
  const std::string_view option = argv[1];
  if (option != "--version" && option != "-V") return false;
  std::printf("%.*s " BRAVIK_VERSION "\n", static_cast<int>(tool.size()), tool.data());
  return true;
}

}  // namespace bravik::tools
