#include "core/fen.h"
#include "core/log.h"
#include "core/thinking_state.h"
#include "core/search.h"
#include "core/transp.h"
#include "driver/book_random.h"
#include "driver/engine.h"
#include "platform/clock.h"

// The fields are checked on a separate position first: a bad record leaves
// the game, its mode and the tables exactly as they were.
bool CEngine::SetBoard(const std::string& placement, const std::string& side, const std::string& castling,
                       const std::string& enPassant) {
  CPosition parsed;
  if (!ParseFen(placement, side, castling, enPassant, parsed)) return false;
  SeedBookRandom(static_cast<unsigned>(platform::Ticks()));
  if (mode == MODE_PLAY) EnterForceMode();
  position = parsed;
  // The game record starts at this position.
  position.keyHistory[0] = position.hashKey;
  position.contemptHorizon = 0;
  // The engine plays the side that is not to move.
  engineIsWhite = position.sideToMove != WHITE;
  computerOpponent = false;
  g_thinkingState.ClearPonderMoves();
  DisplayBoard();
  ResetSearchTables(position, false);
  g_transpTable.Clear();
  // A tool's own set-ups are no positions to analyse; the tool resumes the
  // analysis once it is done.
  if (mode == MODE_ANALYZE && !g_thinkingState.IsToolRunning()) ThinkAndMove(false);
  return true;
}

void CEngine::SetBoardCommand(const std::string& line, const std::vector<std::string>& words) {
  // Cleared first: an accepted position may at once be analysed.
  positionRefused = false;
  if (!SetBoard(words[1], words[2], words[3], words[4])) RefusePosition(line);
}

void CEngine::RefusePosition(const std::string& line) {
  PrintForPerson("Bad command: " + line);
  if (!xboardMode) return;
  positionRefused = true;
  PrintAndLog("tellusererror Illegal position");
}
