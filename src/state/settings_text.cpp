/*
 * Turns Settings into readable lines and applies typed changes to them. assignSettingsField splits
 * the assignment, picks a setter by field name and lets it work on a copy of the settings; the
 * setters return an error text, or nothing on success. Text passes through utf8ToCodePage on the
 * way in and codePageToUtf8 on the way out, so the record holds one byte per character.
 */
#include "state/settings_text.h"

#include <charconv>
#include <vector>

#include "platform/utf8.h"

namespace bravik::state {

namespace {

// Decodes UTF-8 into code points; nothing when it is malformed.
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    // The last continuation byte must lie inside the text: a text of the single byte C2h gives 0 +
    // 1 >= 1 and is refused.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    // The mask keeps the lead byte's payload bits: 1Fh, 0Fh or 07h for one, two or three extra
    // bytes. For "½" (C2h BDh) c starts as 2 and becomes 2 * 64 + 61 = 189, which is U+00BD.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::optional<int> parseNumber(std::string_view text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Both checks are needed: ec catches a value too large for int, ptr catches trailing text as in
  // "12x". A minus sign passes here and is left to the caller's range.
  if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

std::string quoted(const std::string& bytes, platform::CodePage codePage) {
  return "\"" + codePageToUtf8(bytes, codePage) + "\"";
}

std::string keyText(std::uint8_t code, platform::CodePage codePage) {
  std::string text = std::to_string(code);
  // Codes 72 and 80 are tested before the general case, which would name only the letter.
  if (code == 72) return text + " (H, and the up arrow)";
  if (code == 80) return text + " (P, and the down arrow)";
  if (code == 27) return text + " (Esc)";
  if (code == 13) return text + " (Enter)";
  if (code > 32 && code != 127)
    return text + " (" + codePageToUtf8(std::string(1, static_cast<char>(code)), codePage) + ")";
  return text;
}

std::optional<std::string> setString(std::string& field, std::string_view name, std::string_view value,
                                     std::size_t capacity, platform::CodePage codePage) {
  auto text = utf8ToCodePage(value, codePage);
  if (!text)
    return std::string(name) + ": \"" + std::string(value) + "\" holds a character that code page " +
           std::to_string(codePage.number()) + " lacks";
  // The size is counted after conversion, in stored bytes: "½" is two bytes of UTF-8 but takes one
  // of the capacity.
  if (text->size() > capacity) return std::string(name) + ": at most " + std::to_string(capacity) + " characters";
  field = *text;
  return std::nullopt;
}

// low and high must lie within 0 to 255, or the cast at the end would change an accepted number.
std::optional<std::string> setByte(std::uint8_t& field, std::string_view name, std::string_view value, int low,
                                   int high) {
  const auto number = parseNumber(value);
  if (!number || *number < low || *number > high)
    return std::string(name) + ": \"" + std::string(value) + "\" is not a whole number from " +
           std::to_string(low) + " to " + std::to_string(high);
  field = static_cast<std::uint8_t>(*number);
  return std::nullopt;
}

// A key as one character (typed, e.g. "½" or "m") or as its code ("171"); a single digit is
// taken as the digit's character, so codes 1..9 are written with a leading 0 ("09").
std::optional<std::string> setKey(std::uint8_t& field, std::string_view value, platform::CodePage codePage) {
  const auto text = utf8ToCodePage(value, codePage);
  const bool oneCharacter = text && text->size() == 1;
  const bool digitsOnly = !value.empty() && value.find_first_not_of("0123456789") == value.npos;
  // The character reading wins for a single digit: "9" stores 57, while "09" goes on to the number
  // branch and stores 9.
  if (oneCharacter && !(digitsOnly && value.size() > 1)) {
    const auto code = static_cast<std::uint8_t>((*text)[0]);
    if (code == 0) return std::string("menuKey: code 0 starts every arrow key");
    field = code;
    return std::nullopt;
  }
  if (digitsOnly) return setByte(field, "menuKey", value, 1, 255);
  return "menuKey: \"" + std::string(value) + "\" is neither one character of code page " +
         std::to_string(codePage.number()) + " nor a code from 1 to 255";
}

}  // namespace

std::optional<std::string> utf8ToCodePage(std::string_view utf8, platform::CodePage codePage) {
  const auto points = decodeUtf8(utf8);
  if (!points) return std::nullopt;
  std::string out;
  for (char32_t c : *points) {
    const int byte = codePage.typed(c);
    // One character without a byte refuses the whole text, so no caller gets a shortened string;
    // empty input gives an empty string, not a refusal.
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

std::string codePageToUtf8(std::string_view bytes, platform::CodePage codePage) {
  std::string out;
  // Where char is signed, byte 171 arrives as -85; the cast brings it back to 0 to 255 for the
  // glyph lookup.
  for (char ch : bytes) platform::appendUtf8(out, codePage.glyph(static_cast<std::uint8_t>(ch)));
  return out;
}

std::string describeSettings(const Settings& s, platform::CodePage codePage) {
  std::string out;
  out += "creditName  = " + quoted(s.creditName, codePage) + "\n";
  out += "songFile    = " + quoted(s.songFile, codePage) + "\n";
  // The number is shown as stored, so a record with 2 here reads "2 (no music)".
  out += "musicOn     = " + std::to_string(s.musicOn) + (s.musicOn == 1 ? " (music on)\n" : " (no music)\n");
  out += "beerLimit   = " + std::to_string(s.beerLimit) + "\n";
  out += "sipsPerBeer = " + std::to_string(s.sipsPerBeer) + "\n";
  out += "menuKey     = " + keyText(s.menuKey, codePage) + "\n";
  return out;
}

std::optional<std::string> assignSettingsField(Settings& settings, std::string_view assignment,
                                               platform::CodePage codePage) {
  // Only the first equals sign splits, so "creditName=A=B" stores A=B. Nothing is trimmed:
  // "beerLimit =5" is refused as an unknown field.
  const auto equals = assignment.find('=');
  if (equals == assignment.npos) return "\"" + std::string(assignment) + "\" is not of the form field=value";
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view value = assignment.substr(equals + 1);
  Settings changed = settings;
  std::optional<std::string> error;
  if (name == "creditName") {
    error = setString(changed.creditName, name, value, creditNameCapacity, codePage);
  } else if (name == "songFile") {
    error = setString(changed.songFile, name, value, songFileCapacity, codePage);
  } else if (name == "musicOn") {
    if (value == "on") {
      changed.musicOn = 1;
    } else if (value == "off") {
      changed.musicOn = 0;
    } else {
      error = setByte(changed.musicOn, name, value, 0, 1);
    }
  } else if (name == "beerLimit") {
    error = setByte(changed.beerLimit, name, value, 1, 255);
  } else if (name == "sipsPerBeer") {
    error = setByte(changed.sipsPerBeer, name, value, 1, 255);
  } else if (name == "menuKey") {
    error = setKey(changed.menuKey, value, codePage);
  } else {
    return "unknown field \"" + std::string(name) +
           "\" (fields: creditName songFile musicOn beerLimit sipsPerBeer menuKey)";
  }
  // The caller's settings are written only here, after the setter has accepted the value.
  if (!error) settings = changed;
  return error;
}

}  // namespace bravik::state
