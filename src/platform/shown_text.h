#pragma once
// What the programs print from a file name or a file is shown as text, never sent raw to a
// terminal: a name or a file can hold escape sequences (one that sets the clipboard, say).
#include <string>
#include <string_view>

namespace bravik::platform {

// A file name: UTF-8 stays as it is, but control characters (C0, DEL, C1), bytes that are not
// UTF-8 and the backslash are written as \xNN.
std::string shownName(std::string_view name);

// Bytes of a file in the game's code page: printable ASCII as it is, every other byte (and the
// backslash) as \xNN.
std::string shownBytes(std::string_view bytes);

}  // namespace bravik::platform
