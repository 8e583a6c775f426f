// State shared between the input thread and the search about pondering and
// quitting, and the move timer the search polls.
//
// CThinkingState fields are written only under its spin lock, and read under
// it too, except the pondering flag: the search reads that one at every node,
// so it is an atomic that IsPondering loads without the lock.
// The timer's stop flags are atomics read with relaxed loads: the search only
// needs to see a change at its next poll; the other timer fields are written
// by the main thread alone.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/move.h"
#include "platform/spinlock.h"

class CThinkingState {
 public:
  void Reset();             // all moves 0, not pondering; quit stays requested once seen
  void ClearPonderMoves();  // predicted reply and ponder answer := 0
  bool IsPondering() const { return ponderActive_.load(std::memory_order_relaxed); }
  void SetPondering(bool value);  // true is ignored once quit was requested
  void RequestQuit();             // sets quitRequested and ends pondering
  bool IsQuitRequested();
  CMove GetPredictedMove();
  void SetPredictedMove(CMove move);
  CMove GetPonderBestMove();
  void SetPonderBestMove(CMove move);

 private:
  platform::SpinLock lock_;
  CMove predictedMove_;
  CMove ponderBestMove_;
  std::atomic<bool> ponderActive_{false};
  bool quitRequested_ = false;
};

struct CMoveTimer {
  std::int64_t startTicks = 0;
  std::int64_t deadline = 0;
  std::int64_t allotment = 0;
  std::int64_t iterationStart = 0;
  std::atomic<bool> stopNow{false};
  std::atomic<bool> stopAfterThird{false};

  // Arms the timer for a search of `allotment` milliseconds from now and
  // clears both stop flags.
  void Start(std::int64_t allotmentMs);
  void RequestStop() { stopNow.store(true, std::memory_order_relaxed); }
  bool StopRequested() const { return stopNow.load(std::memory_order_relaxed); }
};

extern CThinkingState g_thinkingState;
extern CMoveTimer g_moveTimer;
