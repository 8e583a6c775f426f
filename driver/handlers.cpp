#include <string>

#include "core/log.h"
#include "core/movetext.h"
#include "core/release.h"
#include "core/text.h"
#include "core/thinking_state.h"
#include "driver/engine.h"
#include "platform/console.h"

namespace {

// Ends whatever search or ponder search is running. For lines read from
// standard input the input thread has done this already; the handlers do it
// again so that they stand on their own, whoever calls them.
void StopThinking() {
  g_thinkingState.SetPondering(false);
  g_moveTimer.RequestStop();
}

}  // namespace

void CEngine::PrintForPerson(const std::string& line) const {
  if (!xboardMode) platform::WriteStdoutLine(line);
  LogLine(line, LOG_OUTPUT);
}

void SendFeatures(const std::string& version) {
  if (version != "2") return;
  PrintAndLog(std::string("feature myname=\"") + ENGINE_NAME + "\"");
  PrintAndLog("feature setboard=1");
  PrintAndLog("feature ping=1");
  PrintAndLog("feature usermove=1");
  if constexpr (HAS_ICS) PrintAndLog("feature ics=1");
  if constexpr (HAS_ANALYZE) PrintAndLog("feature analyze=1");
  PrintAndLog("feature done=1");
}

void SendPong(const std::string& number) { PrintAndLog("pong " + IntToString(AtoI(number))); }

// The predicted reply belongs to the position the engine moved into; every
// handler that leaves that position or that game makes it stale, so that it
// can never be matched (and its ponder answer played) somewhere else.
void CEngine::EnterForceMode() {
  mode = MODE_FORCE;
  StopThinking();
  g_thinkingState.ClearPonderMoves();
}

void CEngine::DisablePondering() {
  ponderEnabled = false;
  StopThinking();
  g_thinkingState.ClearPonderMoves();
}

// Naming the side already on move changes nothing but the engine's colour
// and the mode: interfaces send it before "go", and an en passant right
// must survive it. A real flip ends the en passant right (it belonged to
// the other side) and starts the record afresh, as "setboard" does: the
// moves behind it were played with the other side on move, and taking them
// back would bring men back in the wrong colour.
void CEngine::SetSideToMove(std::uint8_t side) {
  if (position.sideToMove != side) {
    position.SetSideToMove(side);
    position.SetEnPassantFile(-1);
    position.StartRecord();
  }
  engineIsWhite = side == BLACK;
  mode = MODE_FORCE;
  g_thinkingState.ClearPonderMoves();
}

void CEngine::SetWhiteToMove() { SetSideToMove(WHITE); }

void CEngine::SetBlackToMove() { SetSideToMove(BLACK); }

void CEngine::Go() {
  // A refused "go" leaves the mode and colours as they were.
  if (RefuseToThink()) return;
  mode = MODE_PLAY;
  engineIsWhite = position.sideToMove == WHITE;
  ThinkAndMove(false);
}

void CEngine::UndoMove() {
  if (mode == MODE_PLAY) EnterForceMode();
  g_thinkingState.ClearPonderMoves();
  if (position.moveCount > 0) position.TakeBack();
  engineIsWhite = !engineIsWhite;
  DisplayBoard();
  if (mode == MODE_ANALYZE) ThinkAndMove(false);
}

void CEngine::RemoveMoves() {
  StopThinking();
  g_thinkingState.ClearPonderMoves();
  for (int i = 0; i < 2; ++i) {
    if (position.moveCount > 0) position.TakeBack();
  }
  DisplayBoard();
  if (mode == MODE_ANALYZE) ThinkAndMove(false);
}

void CEngine::GameResult() {
  StopThinking();
  NewGame();
}

void CEngine::UserMove(const std::string& text) {
  // Only a legal move of the game position is played: the position code
  // trusts its inputs, and a move that leaves the own king in check or
  // lacks its promotion letter would corrupt the game and every search on
  // it. A full game record has no room left for the move: the move is
  // refused, but not as an illegal one. (Trying a move at the record's end
  // is safe: the record has room for the search's plies above it.)
  // After a refused "setboard" no move is playable: the interface's move
  // belongs to the position it set, not to the one held here.
  const CMove move = positionRefused ? CMove() : FindLegalMove(position, text);
  if (!move) {
    PrintAndLog("Bad move: " + text);
    return;
  }
  if (position.IsHistoryFull()) {
    PrintAndLog(RECORD_FULL_TEXT);
    return;
  }
  position.MakeMove(move);
  const CMove predicted = g_thinkingState.GetPredictedMove();
  const bool ponderHit = ponderEnabled && predicted && text == MoveToCoordinates(predicted);
  // Only a hit in play mode hands the prediction on to be used.
  if (!ponderHit || mode != MODE_PLAY) g_thinkingState.ClearPonderMoves();
  DisplayBoard();
  if (mode == MODE_PLAY) {
    ThinkAndMove(ponderHit);
  } else if (mode == MODE_ANALYZE) {
    ThinkAndMove(false);
  }
}

void CEngine::DisplayBoard() {
  const std::string diagram = engineIsWhite ? position.DrawBoardFlipped() : position.DrawBoard();
  if (!xboardMode) platform::WriteStdout(diagram);
  LogText(diagram, LOG_OUTPUT);
  PrintFen();
  const int evaluation = position.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, -1);
  PrintForPerson("Hash code = " + UInt64ToString(position.hashKey));
  PrintForPerson("Evaluation = " + IntToString(evaluation));
}

void CEngine::PrintFen() { PrintForPerson(position.GetFen()); }

void CEngine::SendMove(CMove move) {
  std::string line = "move " + MoveToCoordinates(move);
  if (!xboardMode) line += " <<<<<<<<<<<<<<<<<<<<<<<";
  PrintAndLog(line);
  if (beepAfterMove) platform::Beep();
}
