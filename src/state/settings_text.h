#pragma once
// The settings record as text, for the bravik-cfg tool: each field by its name, and
// `field=value` assignments checked against each field's range. Text is UTF-8 outside and
// code page 437 in the record.
#include <optional>
#include <string>
#include <string_view>

#include "state/settings.h"

namespace bravik::state {

// One line per field, "name = value", in record order.
std::string describeSettings(const Settings& settings);

// Applies one "field=value"; gives the reason when the assignment is refused (unknown field,
// value out of range, a character code page 437 lacks), leaving the settings as they were.
std::optional<std::string> assignSettingsField(Settings& settings, std::string_view assignment);

// UTF-8 to code page 437; nothing when a character has no CP437 form or the UTF-8 is broken.
std::optional<std::string> utf8ToCp437(std::string_view utf8);
std::string cp437ToUtf8(std::string_view cp437);

}  // namespace bravik::state
