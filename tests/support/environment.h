#pragma once
// A made-up environment for the code that reads variables through a lookup function (colour
// depth, locale, display, game folder), so that a table of cases never touches the real one.
#include <map>
#include <string>

namespace bravik::test_support {

using Environment = std::map<std::string, std::string>;

// The lookup of `environment`: a variable's value, or nullptr when it is not set. The lookup
// refers to `environment`, which must outlive it.
inline auto lookupIn(const Environment& environment) {
  return [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
}

}  // namespace bravik::test_support
