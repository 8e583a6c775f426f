#include "core/thinking_state.h"
#include "core/search.h"
#include "core/transp.h"
#include "driver/book_random.h"
#include "driver/engine.h"
#include "platform/clock.h"
#include "releases/r4_7/tt_aging.h"

// "new", "result" and the engine's construction. The time control and the
// switches the interface set stay as they are.
void CEngine::NewGame() {
  SeedBookRandom(static_cast<unsigned>(platform::Ticks()));  // the book's choice among its moves
  position.SetStartPosition();
  if (mode == MODE_FORCE) mode = MODE_PLAY;
  engineIsWhite = false;
  ownClock = baseTime;
  opponentClock = 0;
  computerOpponent = false;
  positionRefused = false;
  // Drops the predicted reply and any pondering; a "quit" already read
  // stays requested.
  g_thinkingState.Reset();
  if constexpr (HAS_TT_AGING) {
    // Nothing of the last game is worth aging: both tables start empty.
    ClearTablesForNewGame();
  } else {
    ResetSearchTables(position, false);
    g_transpTable.Clear();
  }
  if (mode == MODE_ANALYZE) ThinkAndMove(false);
}
