/*
 * Carries the game's calls to the page object and its answers back. Each C++ function wraps one or
 * two small JavaScript bodies, which see only numbers and addresses in the module's memory; texts
 * and bytes are copied into buffers the C++ side owns. A negative number stands for "nothing
 * there" and becomes an empty optional, except for the key list, where it is the size needed. Only
 * the wait suspends the game; the other calls run straight through.
 */
#include "web/browser/page.h"

#include <emscripten.h>

#include <algorithm>
#include <charconv>

#include "platform/utf8.h"
#include "web/code_page_choice.h"

// The JavaScript side of each call: Module.page is the page object bravik.js hands to the
// module when it starts it. Strings cross as UTF-8, bytes as views of the module's memory.
// clang-format off
EM_ASYNC_JS(void, bravik_js_wait, (int timeoutMs), {
  await Module.page.waitForEvents(timeoutMs);
});
// stringToUTF8 writes at most `size` bytes including the closing zero and returns the count
// without it. So 0 means an empty text, while -1 is left to mean no event.
EM_JS(int, bravik_js_take_input, (char* buffer, int size), {
  const text = Module.page.takeInput();
  if (text === null) return -1;
  return stringToUTF8(text, buffer, size);
});
EM_JS(void, bravik_js_note_wait, (int settled), {
  Module.page.noteWait(settled !== 0);
});
// subarray is a view, not a copy: the pixels are the renderer's own memory, so the page must use
// them before the call returns.
EM_JS(void, bravik_js_present, (const void* pixels, int width, int height, int x, int y, int w, int h), {
  Module.page.presentFrame(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height, x, y, w, h);
});
// slice copies, so the page may keep this screen while the game goes on changing its own.
EM_JS(void, bravik_js_publish, (const void* text, int mode, const void* graphics, int graphicsBytes), {
  Module.page.publishScreen(HEAPU8.slice(text, text + 4000), mode, HEAPU8.slice(graphics, graphics + graphicsBytes));
});
EM_JS(void, bravik_js_prompt, (int ask, const char* players, int menuKey, const char* menuGlyph), {
  Module.page.setPrompt(ask, UTF8ToString(players), menuKey, UTF8ToString(menuGlyph));
});
EM_JS(int, bravik_js_sound_available, (void), {
  return Module.page.soundAvailable() ? 1 : 0;
});
EM_JS(double, bravik_js_audio_position, (void), {
  return Module.page.audioPosition();
});
EM_JS(void, bravik_js_want_reports, (int wanted), {
  Module.page.wantAudioReports(wanted !== 0);
});
// HEAPF64 is indexed in doubles, hence the shift by 3: address 1024 is element 128, and three
// writes take elements 128 to 133. The copy is needed because the caller's vector is gone after
// the call.
EM_JS(void, bravik_js_post_writes, (const double* writes, int count), {
  Module.page.postWrites(HEAPF64.slice(writes >> 3, (writes >> 3) + count * 2));
});
EM_JS(int, bravik_js_query, (const char* name, char* buffer, int size), {
  const value = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (value === null) return -1;
  return stringToUTF8(value, buffer, size);
});
EM_JS(int, bravik_js_code_page_choice, (char* buffer, int size), {
  return stringToUTF8(Module.page.codePageChoice(), buffer, size);
});
EM_JS(int, bravik_js_language, (char* buffer, int size), {
  return stringToUTF8(navigator.language || "", buffer, size);
});
EM_JS(void, bravik_js_ended, (int status, const char* report), {
  Module.page.gameEnded(status, UTF8ToString(report));
});
// Stored values hold one character per byte, so the string's length is the number of bytes to make
// room for.
EM_JS(int, bravik_js_storage_length, (const char* key), {
  const value = Module.page.storageGet(UTF8ToString(key));
  return value === null ? -1 : value.length;
});
// The key must exist and `out` must have room for the length reported by bravik_js_storage_length.
EM_JS(void, bravik_js_storage_read, (const char* key, unsigned char* out), {
  const value = Module.page.storageGet(UTF8ToString(key));
  for (let i = 0; i < value.length; ++i) HEAPU8[out + i] = value.charCodeAt(i) & 0xFF;
});
// apply passes every byte as an argument, and engines limit how many a call may have, so the text
// is built in pieces: 10000 bytes go as 4096, 4096 and 1808.
EM_JS(int, bravik_js_storage_set, (const char* key, const unsigned char* bytes, int length), {
  let value = "";
  for (let i = 0; i < length; i += 4096)
    value += String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(length, i + 4096)));
  return Module.page.storageSet(UTF8ToString(key), value) ? 1 : 0;
});
// When the list and its closing zero do not fit, nothing is written and the size needed comes back
// negated.
EM_JS(int, bravik_js_storage_keys, (char* buffer, int size), {
  const keys = Module.page.storageKeys().join("\n");
  const needed = lengthBytesUTF8(keys) + 1;
  if (needed > size) return -needed;
  return stringToUTF8(keys, buffer, size);
});
EM_JS(void, bravik_js_settings_answer, (int ok, const char* message, const char* fields, const char* text), {
  Module.page.settingsAnswer(ok !== 0, UTF8ToString(message), UTF8ToString(fields), UTF8ToString(text));
});
// clang-format on

namespace bravik::web::page {
namespace {

// Input events and query values are short; keys of the storage a few dozen.
constexpr int textBuffer = 512;

// A string_view need not end in a zero, but UTF8ToString reads up to one.
std::string cString(std::string_view text) { return std::string(text); }

// A parameter that is present but empty gives an empty string, not nullopt.
std::optional<std::string> query(const char* name) {
  std::string buffer(textBuffer, '\0');
  const int n = bravik_js_query(name, buffer.data(), textBuffer);
  if (n < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

std::optional<unsigned> number(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits that fit in unsigned: "12" passes, while "12a", "+12" and "" do
  // not.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void waitForEvents(int timeoutMs) { bravik_js_wait(timeoutMs); }

std::optional<std::string> takeInput() {
  std::string buffer(textBuffer, '\0');
  const int n = bravik_js_take_input(buffer.data(), textBuffer);
  if (n < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

void noteWait(bool settled) { bravik_js_note_wait(settled ? 1 : 0); }

void presentFrame(std::span<const window::Rgba> pixels, int width, int height, window::PixelRect changed) {
  // JavaScript reads width * height pixels from the bare address, so a shorter span is not
  // presented.
  if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
  bravik_js_present(pixels.data(), width, height, changed.x, changed.y, changed.width, changed.height);
}

void publishScreen(const platform::VideoState& video) {
  bravik_js_publish(video.text.data(), video.mode, video.graphics.data(),
                    static_cast<int>(video.graphics.size() * sizeof(platform::GraphicsCell)));
}

void setPrompt(const TouchPrompt& prompt, char32_t menuGlyph) {
  std::string glyph;
  // A blank on a button would be invisible, so the open box character stands for the space key.
  platform::appendUtf8(glyph, prompt.menuKey == ' ' ? U'\u2423' : menuGlyph);
  bravik_js_prompt(pageAskCode(prompt.ask), prompt.players.c_str(), prompt.menuKey, glyph.c_str());
}

bool soundAvailable() { return bravik_js_sound_available() != 0; }

std::optional<std::uint64_t> audioPosition() {
  const double position = bravik_js_audio_position();
  // Written as a negation so that NaN, which fails every comparison, also counts as no position.
  if (!(position >= 0)) return std::nullopt;
  return static_cast<std::uint64_t>(position);
}

void wantAudioReports(bool wanted) { bravik_js_want_reports(wanted ? 1 : 0); }

void postWrites(std::span<const TimedWrite> writes) {
  if (writes.empty()) return;
  // Sample and register as doubles: a sample count stays exact far beyond any party.
  std::vector<double> packed;
  packed.reserve(writes.size() * 2);
  for (const TimedWrite& w : writes) {
    packed.push_back(static_cast<double>(w.sample));
    // Register and value share one double: register 32 with value 5 becomes 32 * 256 + 5 = 8197.
    packed.push_back(w.reg * 256.0 + w.value);
  }
  bravik_js_post_writes(packed.data(), static_cast<int>(writes.size()));
}

platform::CodePage codePage() {
  std::string choice(textBuffer, '\0');
  // The call fills the buffer before resize cuts it to the returned length; a negative result
  // leaves it empty.
  choice.resize(static_cast<std::size_t>(std::max(0, bravik_js_code_page_choice(choice.data(), textBuffer))));
  std::string language(textBuffer, '\0');
  language.resize(static_cast<std::size_t>(std::max(0, bravik_js_language(language.data(), textBuffer))));
  return pageCodePage(choice, language);
}

std::optional<std::uint64_t> replaySeed() {
  const auto text = query("seed");
  if (!text) return std::nullopt;
  return number(*text);
}

std::optional<platform::TimeOfDay> replayClock() {
  const auto text = query("clock");
  // Exactly five characters: "07:05" gives seven hours and five minutes, while "7:05" is refused
  // and no clock is replayed.
  if (!text || text->size() != 5 || (*text)[2] != ':') return std::nullopt;
  const auto hour = number(text->substr(0, 2));
  const auto minute = number(text->substr(3, 2));
  if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  return platform::TimeOfDay{static_cast<std::uint8_t>(*hour), static_cast<std::uint8_t>(*minute), 0, 0};
}

void gameEnded(int status, std::string_view report) { bravik_js_ended(status, cString(report).c_str()); }

std::optional<std::vector<std::uint8_t>> storageGet(std::string_view key) {
  const std::string k = cString(key);
  // Asks for the length first, to size the vector. A key with an empty value gives an empty
  // vector, and only a missing key gives nullopt.
  const int length = bravik_js_storage_length(k.c_str());
  if (length < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (length > 0) bravik_js_storage_read(k.c_str(), bytes.data());
  return bytes;
}

bool storageSet(std::string_view key, std::span<const std::uint8_t> bytes) {
  return bravik_js_storage_set(cString(key).c_str(), bytes.data(), static_cast<int>(bytes.size())) != 0;
}

std::vector<std::string> storageKeys() {
  std::string buffer(textBuffer, '\0');
  int n = bravik_js_storage_keys(buffer.data(), static_cast<int>(buffer.size()));
  if (n < 0) {
    // The negated result already counts the closing zero, so the second call has exactly the room
    // it asked for.
    buffer.assign(static_cast<std::size_t>(-n), '\0');
    n = bravik_js_storage_keys(buffer.data(), static_cast<int>(buffer.size()));
  }
  std::vector<std::string> keys;
  std::string_view all(buffer.data(), static_cast<std::size_t>(n < 0 ? 0 : n));
  // The last key has no line break after it, so the loop ends there; an empty list gives no keys
  // at all.
  while (!all.empty()) {
    const auto end = all.find('\n');
    keys.emplace_back(all.substr(0, end));
    if (end == std::string_view::npos) break;
    all.remove_prefix(end + 1);
  }
  return keys;
}

void settingsAnswer(bool ok, std::string_view message, std::string_view fields, std::string_view text) {
  // The temporary strings live until the end of this statement, so the pointers stay valid
  // throughout the call.
  bravik_js_settings_answer(ok ? 1 : 0, cString(message).c_str(), cString(fields).c_str(), cString(text).c_str());
}

}  // namespace bravik::web::page
