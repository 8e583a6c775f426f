/*
 * Serves the engine's millisecond clock from a replaceable function pointer, falling back to the
 * steady clock while none is set; SetTickSource stores the pointer that Ticks reads.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {
std::atomic<TickSource> g_tickSource{nullptr};
}

std::int64_t Ticks() {
  if (TickSource source = g_tickSource.load(std::memory_order_relaxed)) return source();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetTickSource(TickSource source) { g_tickSource.store(source, std::memory_order_relaxed); }

void SleepMs(int milliseconds) {
  // Zero or a negative count returns at once without sleeping.
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
