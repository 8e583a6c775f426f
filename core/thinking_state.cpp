#include "core/thinking_state.h"

#include "platform/clock.h"

CThinkingState g_thinkingState;
CMoveTimer g_moveTimer;

void CThinkingState::Reset() {
  platform::LockGuard guard(lock_);
  predictedMove_ = CMove();
  ponderBestMove_ = CMove();
  ponderActive_ = false;
  // quitRequested_ is deliberately kept: "quit" may already sit in the line
  // queue behind a "new", and the engine must not start pondering again.
}

void CThinkingState::ClearPonderMoves() {
  platform::LockGuard guard(lock_);
  predictedMove_ = CMove();
  ponderBestMove_ = CMove();
}

void CThinkingState::SetPondering(bool value) {
  platform::LockGuard guard(lock_);
  if (value && quitRequested_) return;
  ponderActive_ = value;
}

void CThinkingState::RequestQuit(CMoveTimer& timer) {
  platform::LockGuard guard(lock_);
  quitRequested_ = true;
  ponderActive_ = false;
  if (!toolRunning_) timer.RequestStop();
}

void CThinkingState::SetToolRunning(bool value) {
  platform::LockGuard guard(lock_);
  toolRunning_ = value;
}

bool CThinkingState::IsToolRunning() {
  platform::LockGuard guard(lock_);
  return toolRunning_;
}

bool CThinkingState::QuitEndsSearches() {
  platform::LockGuard guard(lock_);
  return quitRequested_ && !toolRunning_;
}

bool CThinkingState::IsQuitRequested() {
  platform::LockGuard guard(lock_);
  return quitRequested_;
}

CMove CThinkingState::GetPredictedMove() {
  platform::LockGuard guard(lock_);
  return predictedMove_;
}

void CThinkingState::SetPredictedMove(CMove move) {
  platform::LockGuard guard(lock_);
  predictedMove_ = move;
}

CMove CThinkingState::GetPonderBestMove() {
  platform::LockGuard guard(lock_);
  return ponderBestMove_;
}

void CThinkingState::SetPonderBestMove(CMove move) {
  platform::LockGuard guard(lock_);
  ponderBestMove_ = move;
}

void CMoveTimer::Start(std::int64_t allotmentMs) {
  const std::int64_t now = platform::Ticks();
  startTicks = now;
  deadline = now + allotmentMs;
  allotment = allotmentMs;
  iterationStart = 0;
  stopAfterThird.store(false, std::memory_order_relaxed);
  stopNow.store(false, std::memory_order_relaxed);
  // Once "quit" has been read it is waiting in the queue: a game search,
  // ponder or analysis begun by an earlier line must end at its first poll
  // instead of running its time. A tool command's searches are exempt: the
  // tool finishes before the quit is taken. Cleared first, tested second: a
  // quit arriving in between stores its own stop after the clear.
  if (g_thinkingState.QuitEndsSearches()) RequestStop();
}
