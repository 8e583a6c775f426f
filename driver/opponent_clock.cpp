#include "core/log.h"
#include "driver/engine.h"

// "otim" in centiseconds. A clock at or below one centisecond means the
// interface shows the opponent's flag down; the game goes on until the
// interface ends it.
void CEngine::SetOpponentClock(int centiseconds) {
  opponentClock = centiseconds / 100;
  if (centiseconds <= 1 && claimTimeExceed) PrintAndLog(engineIsWhite ? "1-0 {Time exceeded}" : "0-1 {Time exceeded}");
}
