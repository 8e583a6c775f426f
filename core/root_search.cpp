/*
 * Runs the root of the search: GenerateRootMoves keeps the legal moves and their book weights, and
 * Think orders them by a quiescence pre-score and the hash move, then deepens iteration by
 * iteration with aspiration windows. Each iteration runs one or more passes of SearchRootMoves. A
 * pass ends early on timeout, on a fail high, or when a move other than chosenMove takes the lead;
 * the leader then goes to the front and the pass is repeated. rootMoves, rootNodes and rootScores
 * are parallel arrays that every reordering except the book-weight sort moves together. Callers
 * run ClearForSearch, then GenerateRootMoves, then Think, as SearchFixedIterations does.
 */
#include "core/root_search.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "core/log.h"
#include "core/margins.h"
#include "core/movegen.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/thinking_state.h"
#include "core/transp.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "releases/r5_22/lazy_statistics.h"
#include "releases/r7_51/generator_choice.h"

// Written to the console after each root move whose search finishes, as a progress mark.
char g_progressChar = '.';

namespace {

// The transposition table is probed with the key split into its low and high 32-bit halves.
std::uint32_t KeyLo(HashKey key) { return static_cast<std::uint32_t>(key); }
std::uint32_t KeyHi(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }

// Node counts stop at INT_MAX instead of wrapping; with b non-negative, INT_MAX - 5 plus 10 gives
// INT_MAX.
int SaturatingAdd(int a, int b) { return a > INT_MAX - b ? INT_MAX : a + b; }

}  // namespace

// Score of a root move that repeats a position, from the root side's view: with contemptHorizon 80
// (after SetStartPosition) and moveCount 30 it is -50, rising to 0 from half-move 80 on; 0 without
// contempt.
int RootRepetitionScore(const CPosition& game) {
  if constexpr (!HAS_CONTEMPT) return 0;
  return std::min(0, game.moveCount - game.contemptHorizon);
}

void CRootSearch::AddNodes(int count) { nodes = SaturatingAdd(nodes, count); }

// Resets counters and windows; GenerateRootMoves adds to nodes, so this comes first.
void CRootSearch::ClearForSearch() {
  rootMoveCount = 0;
  movesToGo = 0;
  bestIndex = -1;
  iteration = 0;
  windowAlpha = -INFINITE_SCORE;
  windowBeta = INFINITE_SCORE;
  previousScore = 0;
  bestScore = 0;
  nodes = 0;
  leaves = 0;
  evaluations = 0;
  ResetLazyCutoffs();
  easyMove = false;
  bookRestricted = false;
}

// Returns 0 when the side not to move is in check, 3 when legal moves exist, 1 for checkmate and 2
// for stalemate; each trial make counts one node.
int CRootSearch::GenerateRootMoves() {
  if (game->IsOpponentInCheck()) return 0;
  const bool inCheck = game->IsInCheck();
  if (inCheck) {
    rootMoveCount = game->GenerateEvasions(rootMoves);
  } else {
    rootMoveCount = GenerateMoveList<MoveListUse::ROOT>(*game, rootMoves);
  }
  const HashKey rootKey = game->hashKey;
  int i = 0;
  while (i < rootMoveCount) {
    const CMove move = rootMoves[i];
    const int saved = game->MakeMove(move);
    AddNodes(1);
    if (game->IsOpponentInCheck()) {
      game->UnmakeMove(move, saved);
      // A move that leaves its own king attacked is removed by shifting the rest down, keeping the
      // order; i stays put, so the next move is tested in its place.
      for (int j = i + 1; j < rootMoveCount; ++j) rootMoves[j - 1] = rootMoves[j];
      --rootMoveCount;
      continue;
    }
    // Computed only for kept moves at their final index, so bookWeights stays aligned with
    // rootMoves.
    bookWeights[i] = hooks.bookWeight != nullptr ? hooks.bookWeight(*this, rootKey, move, game->hashKey) : 0;
    game->UnmakeMove(move, saved);
    ++i;
  }
  if (rootMoveCount > 0) return 3;
  return inCheck ? 1 : 2;
}

// ---------------------------------------------------------------------------
// Root list orderings. Every sort is a stable insertion sort: an element
// moves only past strictly smaller keys.

void CRootSearch::MoveToFront(int index) {
  // Rotates the entry at index to the front, keeping the others in order and the three arrays in
  // step.
  const CMove move = rootMoves[index];
  const int moveNodes = rootNodes[index];
  const int score = rootScores[index];
  for (int j = index; j > 0; --j) {
    rootMoves[j] = rootMoves[j - 1];
    rootNodes[j] = rootNodes[j - 1];
    rootScores[j] = rootScores[j - 1];
  }
  rootMoves[0] = move;
  rootNodes[0] = moveNodes;
  rootScores[0] = score;
}

void CRootSearch::PreScoreRootMoves() {
  for (int i = 0; i < rootMoveCount; ++i) {
    const int saved = game->MakeMove(rootMoves[i]);
    search.Init(*game, 0, probeTablebases);
    // A depth-0 search with the full window, negated into the root side's view.
    rootScores[i] = -search.AlphaBeta(-INFINITE_SCORE, INFINITE_SCORE, 0, 0, 0, true, false);
    game->UnmakeMove(rootMoves[i], saved);
  }
}

// Sorts by score, highest first, stably: scores 10, 30a, 30b become 30a, 30b, 10.
void CRootSearch::SortRootMovesByScore() {
  for (int i = 1; i < rootMoveCount; ++i) {
    const CMove move = rootMoves[i];
    const int moveNodes = rootNodes[i];
    const int score = rootScores[i];
    int j = i;
    while (j > 0 && rootScores[j - 1] < score) {
      rootMoves[j] = rootMoves[j - 1];
      rootNodes[j] = rootNodes[j - 1];
      rootScores[j] = rootScores[j - 1];
      --j;
    }
    rootMoves[j] = move;
    rootNodes[j] = moveNodes;
    rootScores[j] = score;
  }
}

// A negative index means no entry; the search starts at 1 because a move already in front needs
// nothing, and a hash move not in the list changes nothing.
void CRootSearch::HashMoveToFront() {
  const int index = g_transpTable.Probe(KeyLo(game->hashKey), KeyHi(game->hashKey));
  if (index < 0) return;
  const CMove move = g_transpTable.GetMove(index);
  if (!move) return;
  for (int i = 1; i < rootMoveCount; ++i) {
    if (rootMoves[i] == move) {
      MoveToFront(i);
      return;
    }
  }
}

// The lead has changed, so an easy move no longer holds.
void CRootSearch::BestMoveToFront() {
  MoveToFront(bestIndex);
  bestIndex = 0;
  easyMove = false;
}

// Index 0, the best move, never moves; entries from index 1 on are sorted by nodes, most first.
void CRootSearch::SortRootMovesByNodes() {
  for (int i = 2; i < rootMoveCount; ++i) {
    const CMove move = rootMoves[i];
    const int moveNodes = rootNodes[i];
    const int score = rootScores[i];
    int j = i;
    while (j > 1 && rootNodes[j - 1] < moveNodes) {
      // Another promotion of the same pawn to a more valuable piece keeps
      // its place in front.
      const CMove other = rootMoves[j - 1];
      // An under-promotion never passes a higher promotion of the same pawn on the same squares,
      // whatever their node counts.
      if (other.From() == move.From() && other.To() == move.To() &&
          PIECE_VALUE[other.Promotion()] > PIECE_VALUE[move.Promotion()])
        break;
      rootMoves[j] = rootMoves[j - 1];
      rootNodes[j] = rootNodes[j - 1];
      rootScores[j] = rootScores[j - 1];
      --j;
    }
    rootMoves[j] = move;
    rootNodes[j] = moveNodes;
    rootScores[j] = score;
  }
}

// Only rootMoves and bookWeights move here; rootNodes and rootScores keep their old order.
void CRootSearch::SortRootMovesByBookWeight() {
  for (int i = 1; i < rootMoveCount; ++i) {
    const CMove move = rootMoves[i];
    const int weight = bookWeights[i];
    int j = i;
    while (j > 0 && bookWeights[j - 1] < weight) {
      rootMoves[j] = rootMoves[j - 1];
      bookWeights[j] = bookWeights[j - 1];
      --j;
    }
    rootMoves[j] = move;
    bookWeights[j] = weight;
  }
}

// True when bestScore lies inside the window. The first fail opens only the failed side to
// bestScore -/+ ASPIRATION_WIDEN, the second opens both sides fully, and a fail low clears
// easyMove.
bool CRootSearch::WidenAspirationWindow(int* failCount) {
  if (windowAlpha < bestScore && bestScore < windowBeta) return true;
  if (*failCount == 1) {
    if (bestScore < windowBeta) {
      windowAlpha = bestScore - ASPIRATION_WIDEN;
      easyMove = false;
    } else {
      windowBeta = bestScore + ASPIRATION_WIDEN;
    }
    *failCount = 2;
    return false;
  }
  if (bestScore <= windowAlpha) easyMove = false;
  windowAlpha = -INFINITE_SCORE;
  windowBeta = INFINITE_SCORE;
  return false;
}

// ---------------------------------------------------------------------------
// One pass over the root moves with the current window.

void CRootSearch::SearchRootMoves() {
  // The tree of every root move of this pass is searched on this copy.
  CSearchPosition local;
  local.Reset();

  // Takes the next OPEN move after nextRootMove; with none, the first move not yet DONE is taken,
  // and when every move is DONE m reaches rootMoveCount and the pass ends.
  for (;;) {
    int m = nextRootMove;
    while (m < rootMoveCount && rootMoveState[m] != ROOT_MOVE_OPEN) ++m;
    if (m < rootMoveCount) {
      nextRootMove = m + 1;
    } else {
      m = 0;
      while (m < rootMoveCount && rootMoveState[m] == ROOT_MOVE_DONE) ++m;
    }
    // A pass also ends as soon as a move has failed high.
    if (SearchTimeUp() || m >= rootMoveCount || bestScore >= windowBeta) return;

    rootMoveState[m] = ROOT_MOVE_BUSY;
    // From the second iteration, once move 0 is done, every move is first tried with a zero window
    // above the best so far.
    const bool nullWindow = iteration > 0 && rootMoveState[0] == ROOT_MOVE_DONE;
    if (xboardMode && postThinking && showDetailedThinking && iteration > 0) PrintCurrentMove(m);

    const CMove move = rootMoves[m];
    const int saved = game->MakeMove(move);
    AddNodes(1);
    // The position after the move is checked for repetition and used to initialise local; the move
    // is then taken back on game, so the searches below run on local alone.
    const bool repetition = game->IsRepetition();
    if (repetition) {
      local.Reset();
    } else {
      local.Init(*game, iteration + 1, probeTablebases);
    }
    game->UnmakeMove(move, saved);

    int n;
    bool stopped = false;
    if (repetition) {
      n = RootRepetitionScore(*game);
    } else {
      const int previous = bestScore;
      int a = windowAlpha;
      if (nullWindow) {
        a = std::max(windowAlpha, previous);
        n = -local.AlphaBeta(-a - 1, -a, iteration, 0, 0, true, false);
      } else {
        // Without a zero-window try, -INFINITE_SCORE forces the windowed search below.
        n = -INFINITE_SCORE;
      }
      if (SearchTimeUp() || bestScore >= windowBeta) {
        stopped = true;
      } else if (!nullWindow || (a < n && n < windowBeta)) {
        // In iteration 0 each move is searched from windowAlpha rather than from the best so far,
        // giving every move its own score.
        const int b = iteration == 0 ? windowAlpha : std::max(windowAlpha, previous);
        n = -local.AlphaBeta(-windowBeta, -b, iteration, 0, 0, true, false);
      }
    }

    AddNodes(local.nodes);
    if constexpr (HAS_LAZY_STATISTICS) {
      leaves += local.leaves;
      evaluations += local.evaluations;
    }
    // Nodes and score are stored even for a move cut short; such a move stays BUSY until the next
    // pass reopens it.
    rootNodes[m] = SaturatingAdd(rootNodes[m], local.nodes);
    rootScores[m] = n;
    if (stopped || SearchTimeUp() || bestScore >= windowBeta) return;

    rootMoveState[m] = ROOT_MOVE_DONE;
    rootScores[m] = n;
    // Counts down the moves left in this pass.
    --movesToGo;
    if (ConsolePost()) platform::WriteStdout(std::string(1, g_progressChar));

    if (n > bestScore || (m == 0 && n == bestScore)) {
      bestScore = n;
      bestIndex = m;
      // A later move that beats alpha after move 0 is done becomes chosenMove, and restartPass
      // makes Think move it to front and repeat the pass.
      if (m > 0 && n > windowAlpha) {
        if (n >= windowBeta) return;
        if (rootMoveState[0] == ROOT_MOVE_DONE && !(rootMoves[m] == chosenMove)) {
          FormatStats();
          chosenMove = rootMoves[m];
          restartPass = true;
          return;
        }
      }
      if (n >= windowBeta) return;
    }

    // Once move 1 finishes inside the window, a best move other than chosenMove restarts the pass
    // in the same way.
    if (m == 1 && windowAlpha < bestScore && bestScore < windowBeta && rootMoveState[0] == ROOT_MOVE_DONE &&
        !(rootMoves[bestIndex] == chosenMove)) {
      FormatStats();
      chosenMove = rootMoves[bestIndex];
      restartPass = true;
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Iterative deepening.

CMove CRootSearch::Think(bool allowShortcuts) {
  // A book move, then a tablebase move, is returned at once with no search.
  chosenMove = hooks.chooseBookMove != nullptr ? hooks.chooseBookMove(*this) : CMove();
  if (chosenMove) return chosenMove;
  chosenMove = hooks.chooseTablebaseMove != nullptr ? hooks.chooseTablebaseMove(*this) : CMove();
  if (chosenMove) return chosenMove;

  // Callers think only when GenerateRootMoves found moves; without any
  // the pass loop below would wait for the clock.
  if (rootMoveCount == 0) return chosenMove;

  // Each Think shrinks both margins by a quarter, down to 100: 400 becomes 300, 225, 168, 126 and
  // then 100.
  g_lazyMargin = std::max(g_lazyMargin * 3 / 4, 100);
  g_deltaMargin = std::max(g_deltaMargin * 3 / 4, 100);

  if (rootMoveCount == 1 && allowShortcuts) {
    chosenMove = rootMoves[0];
    return chosenMove;
  }

  thinkStartTicks = platform::Ticks();
  // Pre-score, sort by score, then the hash move in front; chosenMove starts as that front move.
  PreScoreRootMoves();
  SortRootMovesByScore();
  HashMoveToFront();
  chosenMove = rootMoves[0];
  previousScore = rootScores[0];
  bool scoreDropped = false;
  bool extraTimeAdded = false;
  easyMove = false;
  const int lastIteration = std::min(iterationLimit, MAX_ITERATIONS);

  for (;;) {
    if (SearchTimeUp()) break;
    g_moveTimer.stopAfterThird.store(easyMove, std::memory_order_relaxed);
    g_moveTimer.iterationStart = platform::Ticks();

    // After iteration 0 the window is centred on the score of the last completed iteration.
    if (iteration > 0) {
      windowAlpha = previousScore - ASPIRATION_WINDOW;
      windowBeta = previousScore + ASPIRATION_WINDOW;
    } else {
      windowAlpha = -INFINITE_SCORE;
      windowBeta = INFINITE_SCORE;
    }
    int failCount = 1;
    // Nodes add up over every pass of an iteration, so SortRootMovesByNodes sees the whole
    // iteration's effort.
    for (int i = 0; i < rootMoveCount; ++i) rootNodes[i] = 0;

    for (;;) {
      if (SearchTimeUp()) break;
      for (int i = 0; i < rootMoveCount; ++i) rootMoveState[i] = ROOT_MOVE_OPEN;
      g_rootAlpha = windowAlpha;
      g_rootBeta = windowBeta;
      nextRootMove = 0;
      bestIndex = -1;
      bestScore = -INFINITE_SCORE;
      movesToGo = rootMoveCount;
      restartPass = false;

      SearchRootMoves();

      const bool firstMovesDone =
          rootMoveState[0] == ROOT_MOVE_DONE && (rootMoveCount == 1 || rootMoveState[1] == ROOT_MOVE_DONE);
      // A pass counts once both first moves are done or a move failed high; it ends the iteration
      // only if no restart is pending and the window held.
      if (bestIndex >= 0 && (firstMovesDone || bestScore >= windowBeta)) {
        PrintThinking();
        if (bestIndex > 0) BestMoveToFront();
        if (!restartPass && WidenAspirationWindow(&failCount)) break;
      }
      // Marks the pass as not completing the iteration; when the clock breaks the loop, bestIndex
      // stays -1 and no iteration is credited.
      bestIndex = -1;
    }

    if (bestIndex == 0) {
      scoreDropped = previousScore - bestScore >= EXTRA_TIME_SCORE_DROP;
      SortRootMovesByNodes();
      // In the first iteration a front move that leads the move now second by more than
      // EASY_MOVE_LEAD and lands on the square of the last move played is an easy move.
      if (iteration == 0 && allowShortcuts && rootMoveCount > 1 &&
          rootScores[0] > rootScores[1] + EASY_MOVE_LEAD && game->moveCount > 0) {
        const CMove last = game->moveHistory[game->moveCount - 1];
        if (last && rootMoves[0].To() == last.To()) easyMove = true;
      }
      chosenMove = rootMoves[0];
      previousScore = bestScore;
      ++iteration;
    } else if (ConsolePost()) {
      platform::WriteStdoutLine("");
      LogLine("", LOG_OUTPUT);
    }

    // Stops on a mate score, after extra time was already granted once, or at the iteration limit.
    if (previousScore >= MATE_BOUND || previousScore <= -MATE_BOUND || extraTimeAdded ||
        iteration >= lastIteration)
      break;

    const std::int64_t now = platform::Ticks();
    // An easy move ends thinking once a third of the allotment has passed, unless pondering or
    // past the deadline.
    if (easyMove && !g_thinkingState.IsPondering() &&
        std::max<std::int64_t>(now - g_moveTimer.startTicks, 0) >= g_moveTimer.allotment / 3 &&
        now < g_moveTimer.deadline) {
      PrintAndLog("Easy move");
      break;
    }

    if (optimizeTime && !g_thinkingState.IsPondering()) {
      const std::int64_t left = std::max<std::int64_t>(g_moveTimer.deadline - now, 0);
      // When less than twice the last iteration's time is left, the search stops unless the score
      // dropped; then the deadline grows once by three quarters of the allotment, 6000 for an
      // allotment of 8000.
      if (left < 2 * (now - g_moveTimer.iterationStart)) {
        if (!scoreDropped) break;
        const std::int64_t extra = g_moveTimer.allotment * 3 / 4;
        g_moveTimer.deadline += extra;
        const std::string text = "Added extra time = " + IntToString(extra);
        if (ConsolePost()) platform::WriteStdoutLine(text);
        LogLine(text, LOG_OUTPUT);
        extraTimeAdded = true;
      }
    }
  }

  if (xboardMode && icsMode) PrintAndLog(lastThinkingLine);
  return chosenMove;
}

// ---------------------------------------------------------------------------
// Fixed-depth searching for tests and the bench.

CMove SearchFixedIterations(CPosition& game, int iterations, int* score, long long* nodes) {
  // Tables are allocated only if absent; then tables, PV and root window are reset, so each call
  // starts from the same state.
  if (g_transpTable.primaryCount == 0 || g_pawnsTable.count == 0) InitHashTables(16, 4);
  ResetSearchTables(game, false);
  g_transpTable.Clear();
  g_lastPv.clear();
  g_rootAlpha = -INFINITE_SCORE;
  g_rootBeta = INFINITE_SCORE;

  auto root = std::make_unique<CRootSearch>();
  root->game = &game;
  root->xboardMode = true;
  root->postThinking = false;
  root->iterationLimit = iterations;
  root->ClearForSearch();

  CMove move;
  int result = 0;
  const int status = root->GenerateRootMoves();
  // Status 1 (checkmate) scores -MATE_SCORE; stalemate and an illegal position return an empty
  // move with score 0.
  if (status == 3) {
    // A timer that cannot run out: only the iteration limit (or a mate)
    // ends the search.
    g_moveTimer.Start(std::int64_t{1} << 50);
    move = root->Think(false);
    // The score of the last completed iteration, or the front move's pre-score if none completed.
    result = root->previousScore;
  } else if (status == 1) {
    result = -MATE_SCORE;
  }
  if (score != nullptr) *score = result;
  if (nodes != nullptr) *nodes = root->nodes;
  return move;
}
