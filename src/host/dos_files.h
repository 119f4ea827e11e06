#pragma once
// Files in one folder of the host, reached as DOS reached the current directory: a name is a
// path relative to the folder ('\' or '/' between parts), each part found by an exact match
// first, else by the one entry that matches without regard to case. Errors are DOS numbers.
#include <filesystem>
#include <limits>

#include "platform/files.h"

namespace bravik::host {

class DosFiles : public platform::Files {
 public:
  explicit DosFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // readWrite fails with 5 on a file without write permission (the DOS read-only attribute),
  // whoever runs the program.
  platform::FileRead read(std::string_view name, platform::OpenMode mode,
                          std::size_t limit = std::numeric_limits<std::size_t>::max()) override;
  int replace(std::string_view name, std::span<const std::uint8_t> bytes) override;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace bravik::host
