// State shared between the input thread and the search about pondering and
// quitting, and the move timer the search polls.
//
// CThinkingState fields are written only under its lock (a spin lock, or
// the operating-system mutex of the releases that guard with one), and read
// under it too, except the pondering flag: the search reads that one at
// every node, so it is an atomic that IsPondering loads without the lock.
// The timer's stop flags are atomics read with relaxed loads: the search only
// needs to see a change at its next poll; the other timer fields are written
// by the main thread alone.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/move.h"
#include "core/release.h"

struct CMoveTimer;

class CThinkingState {
 public:
  void Reset();             // all moves 0, not pondering; quit stays requested once seen
  void ClearPonderMoves();  // predicted reply and ponder answer := 0
  bool IsPondering() const { return ponderActive_.load(std::memory_order_relaxed); }
  void SetPondering(bool value);  // true is ignored once quit was requested
  // Brackets an analysis search, which, like a ponder search, runs until a
  // line ends it (its time is a day).
  void SetAnalyzing(bool value) { analyzing_.store(value, std::memory_order_relaxed); }
  bool IsAnalyzing() const { return analyzing_.load(std::memory_order_relaxed); }
  // An analysis stopped only to let the command loop drain a full line
  // queue is to resume on the same position once the queue is empty; a line
  // that ends the analysis for its own sake cancels that.
  void SetAnalysisToResume(bool value) { analysisToResume_.store(value); }
  bool IsAnalysisToResume() const { return analysisToResume_.load(); }
  // Whether one is due; the answer is given once.
  bool TakeAnalysisToResume() { return analysisToResume_.exchange(false); }
  // The running search, if any, ends only when a line arrives (pondering or
  // analysis). Any other search ends on its own time.
  bool OnlyALineEndsSearch() const {
    return IsPondering() || IsAnalyzing();
  }
  // Sets quitRequested, ends pondering and stops the search running on
  // `timer`, except a tool command's: those run to their end on their own
  // time, and the program ends after the tool. Decided and stored under the
  // lock, so a tool run that begins at the same moment never sees the stop.
  void RequestQuit(CMoveTimer& timer);
  bool IsQuitRequested();
  // Brackets a tool command (test_epd, annotate) that searches positions of
  // its own; other stop lines still end its single searches.
  void SetToolRunning(bool value);
  bool IsToolRunning();
  // Quit was read and no tool command runs: a search begun now is to end at
  // its first poll.
  bool QuitEndsSearches();
  CMove GetPredictedMove();
  void SetPredictedMove(CMove move);
  CMove GetPonderBestMove();
  void SetPonderBestMove(CMove move);

 private:
  SharedStateLock lock_;
  CMove predictedMove_;
  CMove ponderBestMove_;
  std::atomic<bool> ponderActive_{false};
  std::atomic<bool> analyzing_{false};
  std::atomic<bool> analysisToResume_{false};
  bool quitRequested_ = false;
  bool toolRunning_ = false;
};

struct CMoveTimer {
  std::int64_t startTicks = 0;
  std::int64_t deadline = 0;
  std::int64_t allotment = 0;
  std::int64_t iterationStart = 0;
  std::atomic<bool> stopNow{false};
  std::atomic<bool> stopAfterThird{false};

  // Arms the timer for a search of `allotment` milliseconds from now and
  // clears both stop flags; raises stopNow again when quit ends searches
  // (CThinkingState::QuitEndsSearches).
  void Start(std::int64_t allotmentMs);
  void RequestStop() { stopNow.store(true, std::memory_order_relaxed); }
  bool StopRequested() const { return stopNow.load(std::memory_order_relaxed); }
};

extern CThinkingState g_thinkingState;
extern CMoveTimer g_moveTimer;
