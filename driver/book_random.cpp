#include "driver/book_random.h"

#include <atomic>
#include <cstdint>

namespace {
// Only the main thread draws, but a relaxed atomic costs nothing and keeps
// a stray call from another thread well-defined.
std::atomic<std::uint32_t> g_bookRandomState{1};
}  // namespace

void SeedBookRandom(unsigned seed) { g_bookRandomState.store(seed, std::memory_order_relaxed); }

int BookRandom() {
  // Classic 32-bit linear congruential step; the high bits are the good ones.
  std::uint32_t state = g_bookRandomState.load(std::memory_order_relaxed);
  state = state * 214013u + 2531011u;
  g_bookRandomState.store(state, std::memory_order_relaxed);
  return static_cast<int>((state >> 16) & BOOK_RANDOM_MAX);
}
