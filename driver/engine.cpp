/*
 * Builds the engine from the configuration store. g_configuration must be loaded before the
 * constructor runs, or every default applies. The constructor reads the time control, pondering
 * and the switches, configures the root search, and only then starts a new game.
 * ConfigureRootSearch points the root search at the engine's own position and installs the book
 * hooks, then the tablebase hooks.
 */
#include "driver/engine.h"

#include "driver/book_choice.h"
#include "driver/config.h"
#include "driver/settings.h"
#include "driver/startup.h"
#include "tablebase/setup.h"

CEngine::CEngine() {
  position.Clear();
  xboardMode = false;
  postThinking = true;
  // A key that is present gives its value even when that is 0, which means incremental or
  // sudden-death play.
  movesPerControl = g_configuration.GetInt("level_moves", DEFAULT_LEVEL_MOVES);
  const int minutes = g_configuration.GetInt("level_time", DEFAULT_LEVEL_TIME);
  increment = g_configuration.GetInt("level_increment", DEFAULT_LEVEL_INCREMENT);
  mode = MODE_PLAY;
  ponderEnabled = IsPonderingHard(g_configuration.GetString("pondering", DEFAULT_PONDERING));
  beepAfterMove = g_configuration.GetSwitch("beep_after_move", DEFAULT_BEEP_AFTER_MOVE);
  claimTimeExceed = g_configuration.GetSwitch("claim_time_exceed", DEFAULT_CLAIM_TIME_EXCEED);
  computerOpponent = false;
  icsMode = false;
  ConfigureRootSearch();
  g_giveUpMargin = g_configuration.GetInt("give_up_margin", DEFAULT_GIVE_UP_MARGIN);
  // The minutes become seconds in 64 bits, so a large level_time cannot overflow int; for example,
  // 5 gives 300.
  baseTime = std::int64_t{minutes} * 60;
  ownClock = baseTime;
  opponentClock = 0;
  // NewGame runs last, after the clocks and the root search are set up.
  NewGame();
}

void CEngine::ConfigureRootSearch() {
  // A pointer into this object: CEngine cannot be copied, so the pointer stays valid for the
  // engine's lifetime.
  rootSearch.game = &position;
  rootSearch.search.Init(position, 0, true);
  if constexpr (HAS_TELL_COMMAND_KEY)
    rootSearch.tellWord = g_configuration.GetString("tell_command", DEFAULT_TELL_COMMAND);
  if constexpr (HAS_NUMBER_OF_PROCESSORS_KEY) rootSearch.numberOfProcessors = RootSearchThreads();
  rootSearch.showDetailedThinking =
      g_configuration.GetSwitch("show_detailed_thinking", DEFAULT_SHOW_DETAILED_THINKING);
  rootSearch.optimizeTime =
      HAS_OPTIMIZE_TIME_KEY && g_configuration.GetSwitch("optimize_time", DEFAULT_OPTIMIZE_TIME);
  // Depending on the build, the hints key is either a number, where any nonzero value turns hints
  // on, or an on/off switch.
  if constexpr (HINTS_KEY_IS_NUMBER)
    rootSearch.useHints = g_configuration.GetInt(KEY_HINTS, DEFAULT_HINTS) != 0;
  else
    rootSearch.useHints = g_configuration.GetSwitch(KEY_HINTS, DEFAULT_USE_HINTS);
  rootSearch.computerOpponent = false;
  rootSearch.icsMode = false;
  rootSearch.easyMove = false;
  rootSearch.probeTablebases = true;
  InstallBookHooks(rootSearch.hooks);
  InstallTablebaseHooks(rootSearch.hooks);
  g_progressChar = '.';
}
