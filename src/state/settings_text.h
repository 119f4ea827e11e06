#pragma once
// The settings record as text, for the bravik-cfg tool: each field by its name, and
// `field=value` assignments checked against each field's range. Text is UTF-8 outside and
// bytes of the chosen code page (437 unless told) in the record.
#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "state/settings.h"

namespace bravik::state {

// One line per field, "name = value", in record order.
std::string describeSettings(const Settings& settings, platform::CodePage codePage = platform::CodePage::cp437());

// Applies one "field=value"; gives the reason when the assignment is refused (unknown field,
// value out of range, a character the code page lacks), leaving the settings as they were.
// Characters are taken as the keyboard takes them (with 437, ø as its look-alike EDh).
std::optional<std::string> assignSettingsField(Settings& settings, std::string_view assignment,
                                               platform::CodePage codePage = platform::CodePage::cp437());

// UTF-8 to the code page's bytes; nothing when a character has no form there or the UTF-8 is
// broken.
std::optional<std::string> utf8ToCodePage(std::string_view utf8, platform::CodePage codePage);
std::string codePageToUtf8(std::string_view bytes, platform::CodePage codePage);

}  // namespace bravik::state
