/*
 * Keeps library messages off standard error in two ways: a do-nothing handler set in ALSA, and a
 * switch that points the descriptor at /dev/null and back with dup2. The switch owns a saved copy
 * of standard error and an open /dev/null. Both are -1 while it is inactive, which turns quiet and
 * speak into no-ops.
 */
#include "host/quiet_stderr.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace bravik::host {
namespace {

// ALSA's error handler type (snd_lib_error_handler_t), without its headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void dropAlsaMessages() {
  // Once: ALSA stays loaded from here on (never closed), so the handler holds when the sound
  // library opens the same library later and gets this copy.
  static const bool dropped = [] {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return false;
    const auto set = reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    return set != nullptr && set(&ignoreAlsa) == 0;
  }();
  (void)dropped;
}

StandardErrorSwitch StandardErrorSwitch::whenTerminal() {
  StandardErrorSwitch s;
  if (::isatty(STDERR_FILENO) != 1) return s;
  // The copy is numbered 3 or higher, so it never lands in a standard stream's slot.
  s.saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  s.null_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Both or neither: with /dev/null alone, quiet would work but speak could not undo it.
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

// This does not restore standard error, so speak must come before the switch is destroyed or
// assigned over.
void StandardErrorSwitch::close() noexcept {
  for (int* fd : {&saved_, &null_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace bravik::host
