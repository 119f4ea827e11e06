#pragma once
// UTF-8 for the scripted machine's screen text and typed keys.
#include <string>
#include <string_view>

#include "platform/utf8.h"  // appendUtf8

namespace bravik::scripted {

// Code points of well-formed UTF-8; a malformed byte gives U+FFFD.
std::u32string decodeUtf8(std::string_view text);

}  // namespace bravik::scripted
