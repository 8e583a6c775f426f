// The engine's side of a game: allotting time, choosing and announcing the
// move, adjudicating the end of the game, resigning, keeping the own clock
// and thinking on the opponent's time.
#include <algorithm>

#include "core/log.h"
#include "core/movetext.h"
#include "core/root_search.h"
#include "core/search.h"
#include "core/text.h"
#include "core/thinking_state.h"
#include "core/transp.h"
#include "driver/engine.h"
#include "driver/game_rules.h"
#include "driver/input_thread.h"
#include "driver/queue.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "releases/r5_22/lazy_statistics.h"
#include "releases/r6_15/parallel_root.h"

int g_giveUpMargin = -30000;

namespace {

// A move remembered from elsewhere (the transposition table, a ponder
// search) is played only when it is one of the legal moves here.
bool IsLegalHere(CPosition& position, CMove move) {
  return move && FindLegalMove(position, MoveToCoordinates(move)) == move;
}

// Arms the move timer for a search about to begin. Starting the timer
// clears a stop request; one whose line still waits in the queue was meant
// for this search (it arrived while the command before it ran, e.g.
// "analyze" at once followed by "exit", or two moves in a row while
// analysing), so it is raised again rather than lost, which would leave an
// analysis or a ponder search running for good, or on an old position.
// `endsSearch` tells the lines that would have stopped this search.
void StartMoveTimer(std::int64_t allotmentMs, bool (*endsSearch)(const std::string&)) {
  g_moveTimer.Start(allotmentMs);
  if (g_commandQueue.HoldsLine(endsSearch)) g_moveTimer.RequestStop();
}

// The engine's choice in a game or an analysis, on the timer armed for it.
// The parallel releases search with their own root driver; it never takes a
// shortcut while pondering.
CMove ChooseMove(CRootSearch& root, bool pondering) {
  if constexpr (HAS_PARALLEL_ROOT) return SearchRootParallel(root, g_moveTimer.allotment, !pondering);
  return root.Think(true);
}

}  // namespace

std::int64_t CEngine::ComputeMoveTime() const {
  CTimeControl control;
  control.movesPerControl = movesPerControl;
  control.baseTime = baseTime;
  control.increment = increment;
  control.ownClock = ownClock;
  control.opponentClock = opponentClock;
  control.ponderEnabled = ponderEnabled;
  control.analyzing = mode == MODE_ANALYZE;
  control.moveCount = position.moveCount;
  return ::ComputeMoveTime(control);
}

void CEngine::PrepareRootSearch() {
  rootSearch.ClearForSearch();
  rootSearch.xboardMode = xboardMode;
  rootSearch.postThinking = postThinking;
  rootSearch.computerOpponent = computerOpponent;
  rootSearch.icsMode = icsMode;
}

// Result texts name the winner from the position itself: the side to move
// is the one mated.
void CEngine::AnnounceResult(const std::string& text) {
  if (mode == MODE_ANALYZE) return;  // an analysis adjudicates nothing
  PrintAndLog(text);
}

// Mate or stalemate of the side to move, as GenerateRootMoves reports it.
bool CEngine::AnnounceNoMoves(int rootState) {
  if (rootState == 1) {
    AnnounceResult(position.sideToMove == WHITE ? "0-1 {Black mates}" : "1-0 {White mates}");
    return true;
  }
  if (rootState == 2) {
    AnnounceResult("1/2-1/2 {Stalemate}");
    return true;
  }
  return false;
}

bool CEngine::CheckNoLegalMoves() {
  const int state = rootSearch.GenerateRootMoves();
  // An illegal position (the side not to move in check) is not searched.
  return AnnounceNoMoves(state) || state == 0;
}

bool CEngine::CheckGameEnd() {
  PrepareRootSearch();
  if (AnnounceNoMoves(rootSearch.GenerateRootMoves())) return true;
  if (IsDrawByRepetition(position)) {
    AnnounceResult("1/2-1/2 {Draw by triple repetition}");
    return true;
  }
  if (IsFiftyMoveDraw(position)) {
    AnnounceResult("1/2-1/2 {The 50 moves rule}");
    return true;
  }
  if (IsInsufficientMaterial(position)) {
    AnnounceResult("1/2-1/2 {Insufficient material}");
    return true;
  }
  return false;
}

bool CEngine::ResignIfLost() {
  if (mode == MODE_ANALYZE) return false;
  // The opponent may still lose on time.
  if (opponentClock < 60 && opponentClock < ownClock) return false;
  // The engine is to move: it is the side that gives up.
  PrintAndLog(position.sideToMove == WHITE ? "0-1 {White resigned}" : "1-0 {Black resigned}");
  return true;
}

void CEngine::UpdateOwnClock(std::int64_t start) {
  if (movesPerControl == 0 || (position.moveCount / 2) % movesPerControl != 0) {
    const std::int64_t spent = (platform::Ticks() - start + 500) / 1000;
    ownClock -= spent;
  } else {
    ownClock = baseTime;
  }
  if (CLOCK_ADDS_INCREMENT && movesPerControl == 0) ownClock += increment;
  // A clock set below zero ("time" with a negative value) has run out: the
  // report shows it empty rather than as negative minutes and seconds.
  const std::int64_t shown = std::max<std::int64_t>(ownClock, 0);
  PrintForPerson("On my clock is: " + IntToString(shown / 60) + "min. " + IntToString(shown % 60) + "s.");
  PrintForPerson("If there is a difference use the time command to correct the remaining time.");
}

void CEngine::ReportMoveTimes() {
  if constexpr (HAS_MOVE_TIME_REPORT) {
    const std::int64_t now = platform::Ticks();
    const std::int64_t moveTime = g_moveTimer.deadline - g_moveTimer.startTicks;
    const std::int64_t used = std::max<std::int64_t>(now - g_moveTimer.startTicks, 0);
    const std::int64_t saved = std::max<std::int64_t>(g_moveTimer.deadline - now, 0);
    std::string line = "Move time = ";
    line += IntToString(moveTime);
    line += "ms., used time = ";
    line += IntToString(used);
    line += "ms., saved time = ";
    line += IntToString(saved);
    line += "ms.";
    if (postThinking && !xboardMode) platform::WriteStdoutLine(line);
    LogLine(line, LOG_OUTPUT);
  }

  std::string predicted = "Predicted answer = ";
  const CMove reply = g_thinkingState.GetPredictedMove();
  if (reply) predicted += position.MoveToSan(reply, true);
  PrintForPerson(predicted);
}

void CEngine::ReportSearchStatistics() {
  PrintForPerson("Number of nodes = " + IntToString(rootSearch.nodes));
  if constexpr (HAS_LAZY_STATISTICS) {
    PrintForPerson("Number of leaves = " + IntToString(rootSearch.leaves));
    PrintForPerson("Number of evaluations = " + IntToString(rootSearch.evaluations));
  }
  PrintForPerson("Transp hit ratio = " + IntToString(g_transpTable.GetHitRatio()));
  PrintForPerson("Pawns hit ratio = " + IntToString(g_pawnsTable.GetHitRatio()));
  if constexpr (HAS_LAZY_STATISTICS)
    PrintForPerson("Lazy Eval Cutoff ratio = " + IntToString(LazyEvalCutoffRatio(&g_lazyCutoffs, rootSearch.evaluations)));
}

// The side not to move in check ("white" and "black" can leave it so) has
// no game behind it, and its king could be taken at once. A full record
// has no room for the engine's move nor for the lines the search plays on
// top of it.
bool CEngine::RefuseToThink() {
  // The interface has been told already; the position here is not its.
  if (positionRefused) return true;
  if (position.IsOpponentInCheck()) {
    PrintAndLog("Error (illegal position): the side not to move is in check");
    return true;
  }
  if (position.IsHistoryFull()) {
    PrintAndLog(RECORD_FULL_TEXT);
    return true;
  }
  return false;
}

void CEngine::ThinkAndMove(bool ponderHit) {
  if (RefuseToThink()) return;
  StartMoveTimer(ComputeMoveTime(), mode == MODE_ANALYZE ? EndsAnalysis : IsStopLine);
  const std::int64_t moveStart = platform::Ticks();
  PrepareRootSearch();
  if (CheckNoLegalMoves()) return;

  CMove move;
  const CMove ponderAnswer = g_thinkingState.GetPonderBestMove();
  // The ponder answer belongs to the position it was searched in: after a
  // hit that is the position now on the board.
  if (ponderEnabled && ponderHit && ponderAnswer && ponderKey == position.hashKey &&
      IsLegalHere(position, ponderAnswer)) {
    move = ponderAnswer;
  } else {
    if (mode == MODE_ANALYZE) g_thinkingState.SetAnalysisToResume(false);
    g_thinkingState.SetAnalyzing(mode == MODE_ANALYZE);
    move = ChooseMove(rootSearch, false);
    g_thinkingState.SetAnalyzing(false);
    if (rootSearch.previousScore < g_giveUpMargin && ResignIfLost()) return;
  }
  ponderKey = 0;

  if (mode == MODE_ANALYZE) {
    ResetSearchTables(position, true);
    return;
  }
  if (!move) return;

  if (ponderEnabled) {
    g_thinkingState.SetPondering(true);
    g_thinkingState.ClearPonderMoves();
  }
  position.MakeMove(move);

  if (ponderEnabled) {
    const int index = g_transpTable.Probe(static_cast<std::uint32_t>(position.hashKey),
                                          static_cast<std::uint32_t>(position.hashKey >> 32));
    const CMove reply = index >= 0 ? g_transpTable.GetMove(index) : CMove();
    if (IsLegalHere(position, reply))
      g_thinkingState.SetPredictedMove(reply);
    else
      g_thinkingState.SetPondering(false);
  }

  ReportSearchStatistics();
  DisplayBoard();
  SendMove(move);
  ReportMoveTimes();

  if (CheckGameEnd()) {
    // Nothing to ponder on; a pondering flag left on would keep the next
    // search from ever stopping on time.
    g_thinkingState.SetPondering(false);
    g_thinkingState.ClearPonderMoves();
    return;
  }
  UpdateOwnClock(moveStart);
  ResetSearchTables(position, true);

  // The timer is armed before pondering is tested: the opponent's move may
  // come at any moment, and its stop request must not be cleared after the
  // test has seen pondering still on.
  StartMoveTimer(ComputeMoveTime(), IsStopLine);
  const CMove predicted = g_thinkingState.GetPredictedMove();
  // A full record takes no reply, so there is nothing to ponder on.
  if (!ponderEnabled || !predicted || !g_thinkingState.IsPondering() || position.IsHistoryFull()) {
    g_thinkingState.SetPondering(false);
    return;
  }
  const int saved = position.MakeMove(predicted);
  PrepareRootSearch();
  if (rootSearch.GenerateRootMoves() == 3) {
    const CMove answer = ChooseMove(rootSearch, true);
    g_thinkingState.SetPonderBestMove(answer);
    ponderKey = position.hashKey;
  }
  position.UnmakeMove(predicted, saved);
  g_thinkingState.SetPondering(false);
  ResetSearchTables(position, true);
}
