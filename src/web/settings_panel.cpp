/*
 * Shows and changes the settings record kept in the browser's storage. Each call loads the stored
 * bytes, decodes them where it needs the values, and answers with a PanelView holding the outcome
 * and the fields to display. Both writing calls end in save, the one place that touches the
 * storage, so an error found earlier leaves the file as it was.
 */
#include "web/settings_panel.h"

#include <optional>
#include <vector>

#include "state/settings.h"
#include "state/settings_text.h"

namespace bravik::web {
namespace {

// A menu key as it can be typed back: its character where it has one, else its code (with a
// leading 0 below 10, as a lone digit means that digit's key).
std::string menuKeyValue(std::uint8_t code, platform::CodePage codePage) {
  // Code 65 comes out as "A" and the digit key 53 as "5", while code 5 becomes "05" and 13 stays
  // "13".
  if (code > 32 && code != 127) return state::codePageToUtf8(std::string(1, static_cast<char>(code)), codePage);
  return code < 10 ? "0" + std::to_string(code) : std::to_string(code);
}

std::string assignments(const state::Settings& s, platform::CodePage codePage) {
  std::string out;
  out += "creditName=" + state::codePageToUtf8(s.creditName, codePage) + "\n";
  out += "songFile=" + state::codePageToUtf8(s.songFile, codePage) + "\n";
  out += "musicOn=" + std::to_string(s.musicOn) + "\n";
  out += "beerLimit=" + std::to_string(s.beerLimit) + "\n";
  out += "sipsPerBeer=" + std::to_string(s.sipsPerBeer) + "\n";
  out += "menuKey=" + menuKeyValue(s.menuKey, codePage) + "\n";
  return out;
}

PanelView view(bool ok, std::string message, const state::Settings& s, platform::CodePage codePage) {
  return PanelView{ok, std::move(message), assignments(s, codePage), state::describeSettings(s, codePage)};
}

struct Stored {
  std::vector<std::uint8_t> bytes;
  bool exists = false;
};

// An entry of zero bytes still counts as existing, so it goes to the decoder and is not mistaken
// for a missing file.
Stored loadSettingsFile(KeyValueStore& store) {
  auto bytes = store.get(storageKey(state::settingsFileName));
  if (!bytes) return {};
  return {std::move(*bytes), true};
}

std::string shortFile(std::size_t size) {
  return "bravik.cfg holds " + std::to_string(size) +
         " bytes, fewer than the 281 of a settings record: the game stops with run-time error 100."
         " Defaults writes a good one.";
}

PanelView save(KeyValueStore& kv, const state::Settings& s, const Stored& old, std::string message,
               platform::CodePage codePage) {
  // After a refusal the view shows what the storage still holds: the old record, or the defaults
  // without a file. The fallback to s serves storeDefaultSettings, where the old bytes may not
  // decode and s is the defaults anyway.
  if (!kv.set(storageKey(state::settingsFileName), state::replaceSettingsRecord(s, old.bytes)))
    return view(false, "The browser's storage refused bravik.cfg (full or switched off); nothing changed.",
                old.exists ? state::decodeSettings(old.bytes).value_or(s) : state::defaultSettings(), codePage);
  return view(true, std::move(message), s, codePage);
}

}  // namespace

PanelView showStoredSettings(KeyValueStore& store, platform::CodePage codePage) {
  const Stored file = loadSettingsFile(store);
  if (!file.exists)
    return view(true, "Nothing saved in this browser yet: the game plays with the defaults.",
                state::defaultSettings(), codePage);
  const auto settings = state::decodeSettings(file.bytes);
  // The fields are filled with defaults so that the panel has values to show, but the text stays
  // empty because no settings could be read.
  if (!settings)
    return PanelView{false, shortFile(file.bytes.size()), assignments(state::defaultSettings(), codePage), {}};
  return view(true, "bravik.cfg as the next game reads it.", *settings, codePage);
}

PanelView changeStoredSettings(KeyValueStore& store, std::span<const std::string> changes,
                               platform::CodePage codePage) {
  const Stored file = loadSettingsFile(store);
  state::Settings settings = state::defaultSettings();
  if (file.exists) {
    const auto decoded = state::decodeSettings(file.bytes);
    // Changes need a readable record to start from; storeDefaultSettings is the way past a file
    // that has none.
    if (!decoded)
      return PanelView{
          false, shortFile(file.bytes.size()) + " Nothing changed.", assignments(settings, codePage), {}};
    settings = *decoded;
  }
  // The loop below edits settings in place. If the third change is refused, the first two are
  // already in it, so the error view needs this untouched copy.
  const state::Settings before = settings;
  for (const std::string& change : changes)
    if (const auto error = state::assignSettingsField(settings, change, codePage))
      return view(false, *error + "; nothing changed.", before, codePage);
  // An empty list of changes also gets here, and writes the defaults if there was no file.
  return save(store, settings, file, "Saved: the next game plays with these settings.", codePage);
}

PanelView storeDefaultSettings(KeyValueStore& kv, platform::CodePage codePage) {
  // The old bytes are loaded but not decoded first, so a file that is too short does not stop the
  // defaults from being written.
  return save(kv, state::defaultSettings(), loadSettingsFile(kv),
              "Saved the defaults: they count from the next game.", codePage);
}

}  // namespace bravik::web
