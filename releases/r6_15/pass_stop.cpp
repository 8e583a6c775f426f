#include "releases/r6_15/pass_stop.h"

#include "driver/book.h"
#include "platform/clock.h"

std::atomic<int> g_stopPass{0};

bool IsTimeToStop(const CMoveTimer& timer) {
  if (g_thinkingState.IsPondering()) return false;
  // The stop request stands for what the input thread and the handlers of
  // these releases did by zeroing the deadline: stop at once.
  if (timer.StopRequested()) return true;
  const std::int64_t now = platform::Ticks();
  if (timer.stopAfterThird.load(std::memory_order_relaxed) && timer.deadline - now < (2 * timer.allotment) / 3)
    return true;
  return now >= timer.deadline;
}

bool IsBookPosition(const CPosition& position) { return g_openingBook.GetWeight(position.hashKey) > 0; }
