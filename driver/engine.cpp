#include "driver/engine.h"

#include "core/release.h"
#include "driver/config.h"
#include "driver/settings.h"
#include "platform/sysinfo.h"

namespace {

// The configuration part of the root search context; the core reads no
// configuration itself.
void ConfigureRootSearch(CRootSearch& root, CPosition& game, bool xboardMode, bool postThinking) {
  root.game = &game;
  root.search.Clear();
  root.search.Init(game, 0, true);
  root.statsText.clear();
  root.windowText.clear();
  root.pvText.clear();
  root.lastThinkingLine.clear();
  root.tellWord = HAS_TELL_COMMAND_KEY ? g_configuration.GetString("tell_command", DEFAULT_TELL_COMMAND) : "";
  root.numberOfProcessors = HAS_NUMBER_OF_PROCESSORS_KEY
                                ? g_configuration.GetInt("number_of_processors", DEFAULT_NUMBER_OF_PROCESSORS)
                                : DEFAULT_NUMBER_OF_PROCESSORS;
  if (root.numberOfProcessors == -1) {
    root.numberOfProcessors = platform::ProcessorCount();
    // This search runs on one thread whatever the machine has.
    if constexpr (!HAS_PARALLEL_ROOT) root.numberOfProcessors = 1;
  }
  root.ClearForSearch();
  root.chosenMove = CMove();
  root.xboardMode = xboardMode;
  root.postThinking = postThinking;
  root.showDetailedThinking = g_configuration.GetSwitch("show_detailed_thinking", DEFAULT_SHOW_DETAILED_THINKING);
  root.optimizeTime =
      !HAS_OPTIMIZE_TIME_KEY || g_configuration.GetSwitch("optimize_time", DEFAULT_OPTIMIZE_TIME);
  if constexpr (HINTS_KEY_IS_NUMBER) {
    root.useHints = g_configuration.GetInt(KEY_HINTS, DEFAULT_HINTS) != 0;
  } else {
    root.useHints = g_configuration.GetSwitch(KEY_HINTS, DEFAULT_USE_HINTS);
  }
  root.computerOpponent = false;
  root.icsMode = false;
  root.easyMove = false;
  root.probeTablebases = true;
  g_progressChar = '.';
}

}  // namespace

CEngine::CEngine() {
  position.Clear();
  ConfigureRootSearch(rootSearch, position, false, true);
  xboardMode = false;
  postThinking = true;
  movesPerControl = g_configuration.GetInt("level_moves", DEFAULT_LEVEL_MOVES);
  const int minutes = g_configuration.GetInt("level_time", DEFAULT_LEVEL_TIME);
  increment = g_configuration.GetInt("level_increment", DEFAULT_LEVEL_INCREMENT);
  mode = MODE_PLAY;
  ponderEnabled = IsPonderingHard(g_configuration.GetString("pondering", DEFAULT_PONDERING));
  beepAfterMove = g_configuration.GetSwitch("beep_after_move", DEFAULT_BEEP_AFTER_MOVE);
  claimTimeExceed = g_configuration.GetSwitch("claim_time_exceed", DEFAULT_CLAIM_TIME_EXCEED);
  baseTime = minutes * 60;
  ownClock = baseTime;
  opponentClock = 0;
  NewGame();
}
