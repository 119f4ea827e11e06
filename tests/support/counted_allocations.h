#pragma once
// Counts every allocation of the test program that includes this (in one file only: it
// replaces the global operator new and delete).
#include <atomic>
#include <cstdlib>
#include <new>

namespace bravik::test_support {
inline std::atomic<long> allocations{0};
}  // namespace bravik::test_support

void* operator new(std::size_t size) {
  ++bravik::test_support::allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
