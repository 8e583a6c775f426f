#include "driver/engine.h"

#include "driver/config.h"
#include "driver/settings.h"

CEngine::CEngine() {
  position.Clear();
  xboardMode = false;
  postThinking = true;
  movesPerControl = g_configuration.GetInt("level_moves", DEFAULT_LEVEL_MOVES);
  const int minutes = g_configuration.GetInt("level_time", DEFAULT_LEVEL_TIME);
  increment = g_configuration.GetInt("level_increment", DEFAULT_LEVEL_INCREMENT);
  mode = MODE_PLAY;
  ponderEnabled = IsPonderingHard(g_configuration.GetString("pondering", DEFAULT_PONDERING));
  beepAfterMove = g_configuration.GetSwitch("beep_after_move", DEFAULT_BEEP_AFTER_MOVE);
  claimTimeExceed = g_configuration.GetSwitch("claim_time_exceed", DEFAULT_CLAIM_TIME_EXCEED);
  computerOpponent = false;
  icsMode = false;
  baseTime = minutes * 60;
  ownClock = baseTime;
  opponentClock = 0;
  NewGame();
}
