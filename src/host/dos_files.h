#pragma once
// Files in one folder of the host, reached as DOS reached the current directory: a name is a
// path relative to the folder ('\' or '/' between parts), each part found by an exact match
// first, else by the one entry that matches without regard to case. Errors are DOS numbers.
#include <chrono>
#include <filesystem>

#include "host/folder_lock.h"
#include "platform/code_page.h"
#include "platform/files.h"

namespace bravik::host {

class DosFiles : public platform::Files {
 public:
  // `lockPatience`: how long lock waits for another run of ours to finish with the folder.
  explicit DosFiles(std::filesystem::path folder, std::chrono::milliseconds lockPatience = defaultLockPatience)
      : folder_(std::move(folder)), lockPatience_(lockPatience) {}
  // `codePage`: what the bytes above 7Fh of a name are, as the player types and sees them; the
  // host's names are their UTF-8.
  DosFiles(std::filesystem::path folder, platform::CodePage codePage)
      : folder_(std::move(folder)), codePage_(codePage), lockPatience_(defaultLockPatience) {}

  // readWrite fails with 5 on a file without write permission (the DOS read-only attribute),
  // whoever runs the program.
  platform::FileRead read(std::string_view name, platform::OpenMode mode, std::size_t limit,
                          std::uint64_t offset = 0) override;
  // Through file_replacement.h: never through a link, the mode kept without set-id bits, the
  // owner and group where the process may. Under the lock, the file's stale temporaries go.
  int replace(std::string_view name, std::span<const std::uint8_t> bytes) override;
  // The folder the file is in, locked (folder_lock.h); 33 (lock violation) when another run
  // keeps it for longer than the patience.
  int lock(std::string_view name) override;
  void unlock(std::string_view name) override;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  platform::CodePage codePage_ = platform::CodePage::cp437();
  std::chrono::milliseconds lockPatience_;
  FolderLock lock_;
};

}  // namespace bravik::host
