#include "core/thinking_state.h"

#include "platform/clock.h"

CThinkingState g_thinkingState;
CMoveTimer g_moveTimer;

void CThinkingState::Reset() {
  platform::SpinLockGuard guard(lock_);
  predictedMove_ = CMove();
  ponderBestMove_ = CMove();
  ponderActive_ = false;
  // quitRequested_ is deliberately kept: "quit" may already sit in the line
  // queue behind a "new", and the engine must not start pondering again.
}

void CThinkingState::ClearPonderMoves() {
  platform::SpinLockGuard guard(lock_);
  predictedMove_ = CMove();
  ponderBestMove_ = CMove();
}

void CThinkingState::SetPondering(bool value) {
  platform::SpinLockGuard guard(lock_);
  if (value && quitRequested_) return;
  ponderActive_ = value;
}

void CThinkingState::RequestQuit() {
  platform::SpinLockGuard guard(lock_);
  quitRequested_ = true;
  ponderActive_ = false;
}

bool CThinkingState::IsQuitRequested() {
  platform::SpinLockGuard guard(lock_);
  return quitRequested_;
}

CMove CThinkingState::GetPredictedMove() {
  platform::SpinLockGuard guard(lock_);
  return predictedMove_;
}

void CThinkingState::SetPredictedMove(CMove move) {
  platform::SpinLockGuard guard(lock_);
  predictedMove_ = move;
}

CMove CThinkingState::GetPonderBestMove() {
  platform::SpinLockGuard guard(lock_);
  return ponderBestMove_;
}

void CThinkingState::SetPonderBestMove(CMove move) {
  platform::SpinLockGuard guard(lock_);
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
  // Once "quit" has been read it is waiting in the queue: a search begun by
  // an earlier line must end at its first poll instead of running its time.
  // Cleared first, tested second: a quit arriving in between still leaves
  // the input thread's own store of true as the last one.
  if (g_thinkingState.IsQuitRequested()) RequestStop();
}
