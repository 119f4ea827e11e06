#pragma once
// The code page of a page: where the desktop has --codepage and the locale, a browser has the
// settings panel's choice and its own language.
#include <string_view>

#include "platform/code_page.h"

namespace bravik::web {

// The one chosen in the settings panel ("437" or "865"), else the browser's language
// (navigator.language: "nb-NO", "da"): 865 for Danish and Norwegian, else 437.
platform::CodePage pageCodePage(std::string_view chosen, std::string_view language);

}  // namespace bravik::web
