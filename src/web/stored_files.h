#pragma once
// The game's folder in a browser: the files that come with the page (Ansi.dat, the songs) in
// the page's in-memory file system, and the files the game writes (HighScore.Lst) and the
// settings panel writes (bravik.cfg) kept in the browser's storage as well, so that they
// survive a reload. Each stored file is one entry, replaced whole in one step: a list read
// back is the old one or the whole new one, as on disk.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_files.h"
#include "platform/files.h"

namespace bravik::web {

// The browser's storage as the page offers it: whole values under string keys.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) = 0;
  // Replaces the value in one step; false when the storage refused it (full, switched off).
  virtual bool set(std::string_view key, std::span<const std::uint8_t> bytes) = 0;
  virtual std::vector<std::string> keys() = 0;
};

// The storage key of a file of the game's folder (its name in UTF-8 after a prefix).
std::string storageKey(std::string_view fileName);
// The file name of a storage key, or nothing for a key that is not one of the game's files.
std::optional<std::string> storedFileName(std::string_view key);

class StoredFiles final : public platform::Files {
 public:
  StoredFiles(host::DosFiles& folder, KeyValueStore& store) : folder_(folder), store_(store) {}

  // Puts every stored file into the folder; returns how many (run once before the game).
  int restore();

  platform::FileRead read(std::string_view name, platform::OpenMode mode, std::size_t limit,
                          std::uint64_t offset = 0) override {
    return folder_.read(name, mode, limit, offset);
  }
  // Stores the file first: when the storage refuses, nothing changed and the game gets the
  // DOS write error, as from a full disk.
  int replace(std::string_view name, std::span<const std::uint8_t> bytes) override;
  // A page runs one game in one thread, which reads, changes and replaces a file without a
  // wait between, so nothing of this page can come in between; the settings panel writes
  // bravik.cfg to the storage alone, for the next game. Another page of the same site open at
  // the same time has a folder of its own, filled when it loaded, and may have stored the file
  // since: the locked read starts from the stored copy, so that the second of two games
  // merges into the list the first one wrote.
  int lock(std::string_view name) override;
  void unlock(std::string_view) override {}

 private:
  host::DosFiles& folder_;
  KeyValueStore& store_;
};

}  // namespace bravik::web
