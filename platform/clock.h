// Monotonic millisecond clock. Every time the engine reads goes through
// Ticks(), so tests and the bench can freeze or script time.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock (64-bit: never wraps).
std::int64_t Ticks();

// Tests only: replace the clock by a function (nullptr restores the real one).
using TickSource = std::int64_t (*)();
void SetTickSource(TickSource source);

void SleepMs(int milliseconds);

}  // namespace platform
