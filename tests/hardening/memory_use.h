#pragma once
// Bytes the program holds on the heap now: the sanitizer's count under ASan, glibc's otherwise.
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRAVIK_HARDENING_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BRAVIK_HARDENING_ASAN 1
#endif

#ifdef BRAVIK_HARDENING_ASAN
#include <cstddef>
// The sanitizer run-time's allocator statistics (declared here: GCC does not install the
// header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace bravik::hardening {

inline long memoryInUse() {
#ifdef BRAVIK_HARDENING_ASAN
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long>(mallinfo2().uordblks);
#endif
}

}  // namespace bravik::hardening
