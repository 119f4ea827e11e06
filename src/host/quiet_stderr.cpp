/*
 * Points standard error at /dev/null and back with dup2, from two descriptors opened beforehand.
 */
#include "host/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace bravik::host {

StandardErrorSwitch StandardErrorSwitch::whenTerminal() {
  StandardErrorSwitch s;
  if (::isatty(STDERR_FILENO) != 1) return s;
  // Numbered 3 or higher, so the copy never lands on a standard stream that happens to be closed.
  s.saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  s.null_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Both or neither: with only /dev/null open, quiet() would silence the stream and speak() could
  // not bring it back.
  if (s.saved_ < 0 || s.null_ < 0) s.close();
  return s;
}

StandardErrorSwitch::~StandardErrorSwitch() { close(); }

StandardErrorSwitch::StandardErrorSwitch(StandardErrorSwitch&& other) noexcept
    : saved_(std::exchange(other.saved_, -1)), null_(std::exchange(other.null_, -1)) {}

StandardErrorSwitch& StandardErrorSwitch::operator=(StandardErrorSwitch&& other) noexcept {
  if (this != &other) {
    close();
    saved_ = std::exchange(other.saved_, -1);
    null_ = std::exchange(other.null_, -1);
  }
  return *this;
}

void StandardErrorSwitch::quiet() const noexcept {
  if (null_ >= 0) ::dup2(null_, STDERR_FILENO);
}

void StandardErrorSwitch::speak() const noexcept {
  if (saved_ >= 0) ::dup2(saved_, STDERR_FILENO);
}

// Does not restore standard error, so speak() has to come first, while saved_ is still open. The
// -1 turns later calls into no-ops.
void StandardErrorSwitch::close() noexcept {
  for (int* fd : {&saved_, &null_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace bravik::host
