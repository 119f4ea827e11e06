#pragma once
// The sub-commands' input and output files, read and written whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::tools {

// Larger files are no module, source or VGM of this chip worth reading.
inline constexpr std::size_t maxInputBytes = 64u << 20;

// The file's bytes; nothing, and why ("cannot open the file", "the file is too large",
// "cannot read the file"), when it cannot be read.
std::optional<std::vector<std::uint8_t>> readInputFile(const std::string& name, std::string& error);

// Replaces the file with `bytes`; false when it cannot be written.
bool writeOutputFile(const std::string& name, std::string_view bytes);

}  // namespace bravik::tools
