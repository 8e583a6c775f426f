/*
 * Searches the root on several threads: SearchRootParallel first tries the book and a tablebase
 * hook, then deepens iteration by iteration with aspiration windows. Each pass clears shared state
 * in ResetRootPass; RunRootPass then starts extra threads that take free root moves from the back
 * while the main thread takes moves from the front. All workers share the CRootSearch context
 * under its lock: per-move states, best score, node counts, and g_stopPass, which ends the pass
 * for every worker. After a completed pass the best move goes to the front and moves from index 2
 * on are reordered by the nodes their trees took.
 */
#include "releases/r6_15/parallel_root.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "core/log.h"
#include "core/margins.h"
#include "core/text.h"
#include "core/thinking_state.h"
#include "driver/book.h"
#include "driver/book_choice.h"
#include "driver/book_random.h"
#include "driver/hints.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

// For non-negative b: INT_MAX - 5 plus 10 gives INT_MAX instead of overflowing.
int SaturatingAdd(int a, int b) { return a > INT_MAX - b ? INT_MAX : a + b; }

// Progress marks and person-directed lines go to the console only when posting outside xboard
// mode.
bool ConsolePost(const CRootSearch& root) { return root.postThinking && !root.xboardMode; }

bool IsPondering() { return g_thinkingState.IsPondering(); }

// A worker's searches are credited to the context (under its lock).
void AddWorkerCounts(CRootSearch& root, int index, const CSearchPosition& local) {
  // nodes adds up over the whole search; rootNodes[index] takes this move's count, which the node
  // sort after the pass reads.
  root.nodes = SaturatingAdd(root.nodes, local.nodes);
  root.rootNodes[index] = local.nodes;
  if constexpr (HAS_LAZY_STATISTICS) {
    root.leaves += local.leaves;
    root.evaluations += local.evaluations;
  }
}

// Under the lock: makes root move i on the context position and copies the
// position after it into the worker's search position, unless it repeats
// an earlier position. Returns true for a repetition.
bool PrepareRootMove(CRootSearch& root, int index, CSearchPosition& local) {
  CPosition& game = *root.game;
  const CMove move = root.rootMoves[index];
  // The shared game is changed and restored before the caller unlocks, so other workers only see
  // it unchanged; making the root move counts one node.
  const int saved = game.MakeMove(move);
  root.nodes = SaturatingAdd(root.nodes, 1);
  const bool repetition = game.IsRepetition();
  if (repetition) {
    // A repetition is not searched, so its counts are zeroed before AddWorkerCounts reads them.
    local.nodes = 0;
    local.leaves = 0;
    local.evaluations = 0;
  } else {
    local.Init(game, root.iteration + 1, true);
    // The worker's copy inherits the book cut so its search sees the same restriction.
    local.bookRestricted = root.bookRestricted;
  }
  game.UnmakeMove(move, saved);
  return repetition;
}

void PrintCurrentMoveLine(CRootSearch& root, int index) {
  // Example: index 2 of 30 shows "(3/30 " and the move in SAN between the stats and window texts.
  platform::WriteStdoutLine(root.statsText + " (" + IntToString(index + 1) + "/" + IntToString(root.rootMoveCount) +
                            " " + root.game->MoveToSan(root.rootMoves[index], true) + ") " + root.windowText);
}

// The pass worker of either end of the root list. The main thread (front)
// takes moves in order, also those an extra thread holds, and ends the pass
// when its first move fails low; an extra thread (back) takes only free
// moves, from the last one down, and ends the pass only on a fail high.
void SearchRootMoves(CRootSearch& root, bool front) {
  // The tree of every move this worker takes is searched on this copy. An
  // extra thread that cannot have one takes no move: the main thread
  // searches every move anyway.
  std::unique_ptr<CSearchPosition> local;
  try {
    local = std::make_unique<CSearchPosition>();
  } catch (const std::bad_alloc&) {
    if (front) throw;
    return;
  }
  local->Reset();
  // The character posted for each finished move shows which end searched it.
  const char progress = front ? '.' : ',';
  // g_stopPass is cleared by the driver before the pass and never here: an
  // extra thread that starts late would otherwise undo an end of the pass
  // already decided (the main thread's first move failing low) and search
  // the rest of the list alone while the driver waits for it.

  for (;;) {
    root.lock.Lock();
    int index;
    if (front) {
      // ROOT_MOVE_EXTRA is not skipped, so both ends can search one move at once; the finished
      // check further down keeps the first result.
      while (root.nextRootMove < root.rootMoveCount && (root.rootMoveState[root.nextRootMove] == ROOT_MOVE_MAIN ||
                                                        root.rootMoveState[root.nextRootMove] == ROOT_MOVE_FINISHED))
        ++root.nextRootMove;
      index = root.nextRootMove;
    } else {
      while (root.lastRootMove >= 0 && root.rootMoveState[root.lastRootMove] != ROOT_MOVE_FREE) --root.lastRootMove;
      index = root.lastRootMove;
    }
    const bool exhausted = front ? index >= root.rootMoveCount : index < 0;
    // Leaves on g_stopPass, on time, when its end of the list is used up, or once another worker's
    // score has already reached beta.
    if (IsPassStopped() || IsTimeToStop(g_moveTimer) || exhausted || root.bestScore >= root.windowBeta) {
      root.lock.Unlock();
      return;
    }
    root.rootMoveState[index] = front ? ROOT_MOVE_MAIN : ROOT_MOVE_EXTRA;
    const int alpha = root.windowAlpha;
    const int beta = root.windowBeta;
    int best = root.bestScore;
    const int depth = root.iteration;
    // Null-window search only after iteration 0, once move 0 is finished, or for an extra thread
    // whose room above max(alpha, best) is at most NARROW_WINDOW; example: alpha 10, best 25, beta
    // 40 leaves 15.
    const bool pvs = root.iteration > 0 &&
                     (root.rootMoveState[0] == ROOT_MOVE_FINISHED ||
                      (!front && root.windowBeta - std::max(root.windowAlpha, root.bestScore) <= NARROW_WINDOW));
    const bool repetition = PrepareRootMove(root, index, *local);
    if (root.xboardMode && root.postThinking && root.showDetailedThinking && root.iteration > 0)
      PrintCurrentMoveLine(root, index);
    if (front) {
      // The cursor passes the move only after its state is set, so the other end's scan already
      // sees it taken.
      ++root.nextRootMove;
    } else {
      --root.lastRootMove;
    }
    // Unlocked for the search itself so other workers can take moves meanwhile.
    root.lock.Unlock();

    int s;
    if (repetition) {
      s = RootRepetitionScore(*root.game);
    } else {
      bool fullWindow = !pvs;
      if (pvs) {
        const int m = std::max(alpha, best);
        // Zero-width window at m = max(alpha, best): only a score above m can beat the best and
        // needs a full search.
        s = -local->AlphaBeta(-m - 1, -m, depth, 0, 0, true, false);
        root.lock.Lock();
        // The pass may have ended during the null-window search: counts are still credited, and
        // the front also raises g_stopPass for every worker.
        if (IsPassStopped() || IsTimeToStop(g_moveTimer) || root.bestScore >= root.windowBeta) {
          AddWorkerCounts(root, index, *local);
          if (front) g_stopPass.store(1, std::memory_order_relaxed);
          root.lock.Unlock();
          return;
        }
        best = root.bestScore;
        root.lock.Unlock();
        // Re-search only when the null-window score lies strictly between the current lower bound
        // and beta: m 30 and s 31 with beta 60 re-search, s 60 fails high as it is.
        fullWindow = std::max(alpha, best) < s && s < beta;
      }
      if (fullWindow) {
        // From depth 1 on, the lower bound is the best score so far; depth 0 always comes here
        // with the full window.
        s = depth > 0 ? -local->AlphaBeta(-beta, -std::max(alpha, best), depth, 0, 0, true, false)
                      : -local->AlphaBeta(-beta, -alpha, depth, 0, 0, true, false);
      }
    }

    root.lock.Lock();
    AddWorkerCounts(root, index, *local);
    // A result reached after the pass ended is dropped, but g_stopPass is set again so every
    // worker leaves.
    if (IsPassStopped() || IsTimeToStop(g_moveTimer) || root.bestScore >= root.windowBeta) {
      g_stopPass.store(1, std::memory_order_relaxed);
      root.lock.Unlock();
      return;
    }
    if (root.rootMoveState[index] != ROOT_MOVE_FINISHED) {
      // The first of two workers that searched the same move records it.
      root.rootMoveState[index] = ROOT_MOVE_FINISHED;
      root.rootScores[index] = s;
      // movesToGo counts unfinished moves; at 0 the pass ends below.
      --root.movesToGo;
      if (ConsolePost(root)) platform::WriteStdout(std::string(1, progress));
      // Move 0 from the front also wins a tie, so it becomes best on equal score and its fail-low
      // test is still reached.
      const bool better = s > root.bestScore || (front && index == 0 && s == root.bestScore);
      if (better) {
        root.bestScore = s;
        root.bestIndex = index;
        const bool failHigh = s >= root.windowBeta;
        // Move 0 at or below alpha ends the pass; the driver then lowers alpha and searches the
        // pass again.
        const bool firstFailsLow = front && index == 0 && s <= root.windowAlpha;
        if (failHigh || firstFailsLow) {
          g_stopPass.store(1, std::memory_order_relaxed);
          root.lock.Unlock();
          return;
        }
      }
    }
    if (root.movesToGo == 0) g_stopPass.store(1, std::memory_order_relaxed);
    root.lock.Unlock();
  }
}

// The thinking line of a finished pass, and the server lines of the
// releases that have them.
void PrintPassThinking(CRootSearch& root) {
  // One blank per unfinished move, none when the count is negative.
  if (ConsolePost(root)) platform::WriteStdout(std::string(std::max(root.movesToGo, 0), ' '));
  root.FormatStats();
  root.FormatWindow();
  const bool insideWindow = root.windowAlpha < root.bestScore && root.bestScore < root.windowBeta;
  root.pvText.clear();
  if (insideWindow && root.bestIndex >= 0)
    root.pvText = root.BuildPvText(root.game->moveCount / 2 + 1, root.rootMoves[root.bestIndex]);

  std::string screenLine = root.xboardMode ? root.statsText : root.statsText + " " + root.windowText;
  std::string logLine = root.statsText + " " + root.windowText;
  if (!root.pvText.empty()) {
    screenLine += " " + root.pvText;
    logLine += " " + root.pvText;
  }
  // In xboard mode only exact scores are shown; the log always gets the line.
  if (root.postThinking && (!root.xboardMode || insideWindow)) platform::WriteStdoutLine(" " + screenLine);
  LogLine(logLine, LOG_OUTPUT);

  if (!insideWindow || root.bestIndex < 0) return;
  // Ticks are milliseconds (the deadline is Ticks plus allotmentMs), so dividing by 1000 gives
  // seconds and the score is divided by 100 into pawns.
  const long long elapsed = root.lastStatsTicks - root.thinkStartTicks;
  const std::string time = TrimLeadingBlanks(FormatFixed10(elapsed / 1000.0));
  const std::string score = TrimLeadingBlanks(FormatFixed10(root.bestScore / 100.0));
  root.lastThinkingLine = root.GetTellCommand() + " [" + IntToString(root.iteration + 1) + "] " + time + "s. " +
                          ScoreSign(root.bestScore) + score + " " + root.pvText;
  if constexpr (HAS_ICS) {
    if (root.xboardMode && root.icsMode) PrintAndLog(root.lastThinkingLine);
  } else if constexpr (RELEASE == 500) {
    if (root.xboardMode && root.postThinking) {
      // t is in hundredths of a second: 2340 ms gives 234.
      PrintAndLog("tellics kibitz d=" + IntToString(root.iteration + 1) + ", n=" + IntToString(root.nodes) +
                  ", t=" + IntToString(elapsed / 10) + ", v=" + IntToString(root.bestScore) + ", " + root.pvText);
    }
  }
}

// Moves 2 and on by the nodes their trees took, most first; moves 0 and 1
// keep their places. Stable.
void SortRootMovesFromThirdByNodes(CRootSearch& root) {
  // Insertion sort with entry 2 as its starting run and strict < keeping equal counts in order;
  // node counts 5, 9, 7 at indices 2 to 4 become 9, 7, 5.
  for (int i = 3; i < root.rootMoveCount; ++i) {
    const CMove move = root.rootMoves[i];
    const int moveNodes = root.rootNodes[i];
    const int score = root.rootScores[i];
    int j = i;
    while (j > 2 && root.rootNodes[j - 1] < moveNodes) {
      root.rootMoves[j] = root.rootMoves[j - 1];
      root.rootNodes[j] = root.rootNodes[j - 1];
      root.rootScores[j] = root.rootScores[j - 1];
      --j;
    }
    root.rootMoves[j] = move;
    root.rootNodes[j] = moveNodes;
    root.rootScores[j] = score;
  }
}

// Hints and book. Returns the move to play, or 0 to search; cuts the root
// list to the book moves (bookRestricted) from the fifth move on.
CMove ChooseFromBook(CRootSearch& root) {
  CPosition& game = *root.game;
  const bool inBookPhase = game.moveCount / 2 <= BOOK_MAX_MOVES;
  if (root.useHints && inBookPhase) {
    // Hints are tried before the repetition and book-weight checks.
    const CMove hint = BuiltInHints().FindBookHint(game.hashKey);
    if (hint) return hint;
  }
  if (!inBookPhase || game.IsRepetition() || root.rootMoveCount <= 0) return CMove();
  // Away from the initial position, a position without positive book weight ends the book lookup.
  if (game.moveCount != 0 && g_openingBook.GetWeight(game.hashKey) <= 0) return CMove();

  const std::int64_t total = FilterBookMoves(root.rootMoves, root.bookWeights, root.rootMoveCount);
  if (total <= 0) return CMove();
  CBookChoiceContext context;
  context.game = &game;
  context.postThinking = root.postThinking;
  context.xboardMode = root.xboardMode;
  context.icsMode = root.icsMode;
  context.tellCommand = root.GetTellCommand();
  AnnounceBookMoves(context, FormatBookMoves(game, root.rootMoves, root.bookWeights, root.rootMoveCount, total));

  // From BOOK_SEARCH_FROM_MOVE on the book only narrows the list and the search picks, for at most
  // BOOK_SEARCH_ITERATIONS iterations.
  if (game.moveCount / 2 >= BOOK_SEARCH_FROM_MOVE) {
    root.bookRestricted = true;
    return CMove();
  }
  const int high = BookRandom();
  // Two draws combined as high * (BOOK_RANDOM_MAX + 1) + low, then reduced modulo total, so r lies
  // in 0 to total - 1.
  const std::int64_t r = (static_cast<std::int64_t>(high) * (BOOK_RANDOM_MAX + 1) + BookRandom()) % total;
  long long sum = 0;
  // Weighted pick: weights 3, 5, 2 with r 4 give running sums 3, then 8 > 4, so the second move.
  for (int i = 0; i < root.rootMoveCount; ++i) {
    sum += root.bookWeights[i];
    if (sum > r) return root.rootMoves[i];
  }
  return root.rootMoves[root.rootMoveCount - 1];
}

void PrintAndLogForPerson(const CRootSearch& root, const std::string& text) {
  if (ConsolePost(root)) platform::WriteStdoutLine(text);
  LogLine(text, LOG_OUTPUT);
}

}  // namespace

int ResolveNumberOfProcessors(int configured, int systemProcessors) {
  if (configured != AUTO_PROCESSORS) return configured;
  // A reported count of 0 or less becomes 1 before the cap at MAX_AUTO_PROCESSORS; any configured
  // value is used as it stands.
  return std::min(std::max(systemProcessors, 1), MAX_AUTO_PROCESSORS);
}

CRootWorker::~CRootWorker() {
  if (thread.joinable()) thread.join();
}

int RootWorkerStart(CRootWorker* record) {
  record->started.store(true);
  record->worker(*record->owner);
  return 0;
}

void SearchRootMovesFront(CRootSearch& root) { SearchRootMoves(root, true); }
void SearchRootMovesBack(CRootSearch& root) { SearchRootMoves(root, false); }

void ResetRootPass(CRootSearch& root) {
  for (int i = 0; i < root.rootMoveCount; ++i) {
    root.rootMoveState[i] = ROOT_MOVE_FREE;
    root.rootNodes[i] = 0;
  }
  g_rootAlpha = root.windowAlpha;
  g_rootBeta = root.windowBeta;
  root.movesToGo = root.rootMoveCount;
  root.bestIndex = -1;
  root.bestScore = -INFINITE_SCORE;
  root.nextRootMove = 0;
  root.lastRootMove = root.rootMoveCount - 1;
  g_stopPass.store(0, std::memory_order_relaxed);
}

int RunRootPass(CRootSearch& root, CRootWorker (&workers)[MAX_EXTRA_ROOT_THREADS]) {
  // Extra thread k runs only with at least k + 1 processors and k + 1 root moves: 4 processors and
  // 2 moves run thread 1 alone.
  const auto runs = [&root](int k) { return root.numberOfProcessors >= k + 1 && root.rootMoveCount >= k + 1; };
  int startedCount = 0;
  for (int k = 1; k <= MAX_EXTRA_ROOT_THREADS; ++k) {
    CRootWorker& record = workers[k - 1];
    // createNext stays false while the record has a thread; it is set again after the join.
    if (!runs(k) || !record.createNext) continue;
    // Without the thread the main thread searches every move anyway.
    try {
      // The lambda holds the record by reference, which lives in SearchRootParallel's array until
      // every join below.
      record.thread = platform::StartThread([&record] { RootWorkerStart(&record); }, SEARCH_STACK_BYTES);
    } catch (const std::bad_alloc&) {
      continue;
    } catch (const std::system_error&) {
      continue;
    }
    record.createNext = false;
    ++startedCount;
  }
  SearchRootMovesFront(root);
  for (int k = 1; k <= MAX_EXTRA_ROOT_THREADS; ++k) {
    CRootWorker& record = workers[k - 1];
    // A record whose thread failed to start is not joinable and is skipped.
    if (!runs(k) || !record.thread.joinable()) continue;
    record.thread.join();
    record.started.store(false);
    record.createNext = true;
  }
  return startedCount;
}

CMove SearchRootParallel(CRootSearch& root, std::int64_t allotmentMs, bool allowShortcut) {
  CRootWorker workers[MAX_EXTRA_ROOT_THREADS];
  for (CRootWorker& record : workers) {
    record.owner = &root;
    record.worker = &SearchRootMovesBack;
  }
  CPosition& game = *root.game;
  root.bookRestricted = false;

  root.chosenMove = ChooseFromBook(root);
  if (root.chosenMove) return root.chosenMove;
  if (root.hooks.chooseTablebaseMove != nullptr) {
    root.chosenMove = root.hooks.chooseTablebaseMove(root);
    if (root.chosenMove) return root.chosenMove;
  }
  // Callers search only positions with legal moves.
  if (root.rootMoveCount <= 0) return CMove();

  // Margins shrink by a quarter with a floor of 100: 200 becomes 150, 120 becomes 100.
  g_lazyMargin = std::max<int>(g_lazyMargin * 3 / 4, 100);
  g_deltaMargin = std::max<int>(g_deltaMargin * 3 / 4, 100);

  if (root.rootMoveCount == 1 && allowShortcut) {
    root.chosenMove = root.rootMoves[0];
    return root.chosenMove;
  }

  CMoveTimer& timer = g_moveTimer;
  // Seeds previousScore, which centres the first aspiration window after iteration 0.
  root.previousScore = game.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, -1);
  const std::int64_t start = platform::Ticks();
  timer.deadline = start + allotmentMs;
  timer.allotment = allotmentMs;
  timer.stopAfterThird.store(false, std::memory_order_relaxed);
  root.thinkStartTicks = start;

  // A full-window depth-0 search of every root move gives the scores that order the list before
  // iteration 0; g_stopPass is cleared so no earlier stop cuts them.
  for (int i = 0; i < root.rootMoveCount; ++i) {
    const int saved = game.MakeMove(root.rootMoves[i]);
    root.search.Init(game, 0, true);
    g_stopPass.store(0, std::memory_order_relaxed);
    root.rootScores[i] = -root.search.AlphaBeta(-INFINITE_SCORE, INFINITE_SCORE, 0, 0, 0, true, false);
    game.UnmakeMove(root.rootMoves[i], saved);
  }
  root.SortRootMovesByScore();
  root.chosenMove = root.rootMoves[0];

  bool easy = false;
  bool extraAdded = false;
  // Kept from the last completed iteration: an iteration cut by time
  // leaves it as it was.
  bool scoreDropped = false;
  const int lastIteration = std::min(root.iterationLimit, MAX_ITERATIONS);
  for (;;) {
    if (IsTimeToStop(timer)) break;
    timer.stopAfterThird.store(easy, std::memory_order_relaxed);
    timer.iterationStart = platform::Ticks();

    if (root.iteration == 0) {
      root.windowAlpha = -INFINITE_SCORE;
      root.windowBeta = INFINITE_SCORE;
    } else {
      root.windowAlpha = root.previousScore - ASPIRATION_WINDOW;
      root.windowBeta = root.previousScore + ASPIRATION_WINDOW;
    }
    // The first fail moves only the failing bound to ASPIRATION_WIDEN past the score; a second
    // fail opens the full window.
    int fails = 1;
    bool timeUp = false;
    for (;;) {
      if (IsTimeToStop(timer)) {
        timeUp = true;
        break;
      }
      ResetRootPass(root);
      RunRootPass(root, workers);
      // A pass cut by time is discarded: chosenMove stays from the last completed iteration.
      if (IsTimeToStop(timer)) {
        timeUp = true;
        break;
      }
      PrintPassThinking(root);
      if (root.bestIndex > 0) root.BestMoveToFront();
      root.bestIndex = 0;
      // easy holds only between the iteration that set it and the next completed pass.
      easy = false;
      if (root.windowAlpha < root.bestScore && root.bestScore < root.windowBeta) break;
      const bool failHigh = root.bestScore >= root.windowBeta;
      if (fails == 1) {
        if (failHigh) {
          root.windowBeta = root.bestScore + ASPIRATION_WIDEN;
        } else {
          root.windowAlpha = root.bestScore - ASPIRATION_WIDEN;
        }
        fails = 2;
      } else {
        root.windowAlpha = -INFINITE_SCORE;
        root.windowBeta = INFINITE_SCORE;
      }
    }

    if (timeUp) {
      if (ConsolePost(root)) platform::WriteStdoutLine("");
      LogLine("", LOG_OUTPUT);
    } else {
      scoreDropped = root.previousScore - root.bestScore >= EXTRA_TIME_SCORE_DROP;
      SortRootMovesFromThirdByNodes(root);
      // Easy move: only after iteration 0, with a lead over the second move above EASY_MOVE_LEAD
      // and the best move going to the square the last move played went to.
      if (root.iteration == 0 && allowShortcut && root.rootMoveCount > 1 &&
          root.rootScores[0] > root.rootScores[1] + EASY_MOVE_LEAD && game.moveCount > 0) {
        const CMove last = game.moveHistory[game.moveCount - 1];
        if (last && last.To() == root.rootMoves[0].To()) easy = true;
      }
      root.chosenMove = root.rootMoves[0];
      root.previousScore = root.bestScore;
      ++root.iteration;
    }

    // Ends on a mate score, once extra time was given, at the iteration limit, or after
    // BOOK_SEARCH_ITERATIONS of a book-restricted search.
    if (root.previousScore >= MATE_BOUND || root.previousScore <= -MATE_BOUND || extraAdded ||
        root.iteration >= lastIteration || (root.bookRestricted && root.iteration >= BOOK_SEARCH_ITERATIONS))
      break;

    const std::int64_t now = platform::Ticks();
    // deadline - now < 2/3 of the allotment means more than a third of it has passed.
    if (easy && !IsPondering() && timer.deadline - now < (2 * timer.allotment) / 3) {
      if (IsPondering() || now < timer.deadline) {
        PrintAndLog("Easy move");
        break;
      }
    }
    // Equals now - iterationStart > (deadline - iterationStart) / 3: an iteration started with 900
    // ms left that took 400 ms gives 1200 > 900.
    if (root.optimizeTime && !IsPondering() && 3 * now > timer.deadline + 2 * timer.iterationStart) {
      if (!scoreDropped) {
        PrintAndLogForPerson(root, "Saved time = " + IntToString(std::max<std::int64_t>(0, timer.deadline - now)));
        break;
      }
      // Extra time is given once; the list is then cut to its first two moves.
      timer.deadline += timer.allotment;
      extraAdded = true;
      PrintAndLogForPerson(root, "Added extra time = " + IntToString(timer.allotment));
      if (root.rootMoveCount > 2) root.rootMoveCount = 2;
    }
  }

  if (root.xboardMode && root.icsMode) PrintAndLog(root.lastThinkingLine);
  // Cleared on the way out so the next search does not start with a stopped pass.
  g_stopPass.store(0, std::memory_order_relaxed);
  return root.chosenMove;
}
