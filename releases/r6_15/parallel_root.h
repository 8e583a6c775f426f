// The root search of releases 4.7 to 6.15: iterative deepening whose every
// pass over the root moves is shared between the main thread, taking moves
// from the front of the list, and up to three extra threads taking them
// from the back. It takes the place of CRootSearch::Think in those
// releases, with its own use of the book (a search among the book moves
// after the fifth move) and its own time rules.
//
// The root-search context's lock guards the cursors, the move states, the
// context position while a worker makes a root move on it to copy the
// position after it, the node counts, the root scores, the best move and
// score, movesToGo and every change of g_stopPass by a worker. The searches
// themselves run unlocked, each on its worker's own CSearchPosition; what
// they share below the root is made safe in the tables themselves
// (core/transp.h, core/shared_value.h).
#pragma once

#include <atomic>

#include "core/move.h"
#include "core/root_search.h"
#include "platform/thread.h"
#include "releases/r6_15/pass_stop.h"

// rootMoveState in these releases.
enum ParallelRootMoveState : int {
  ROOT_MOVE_FREE = 0,
  ROOT_MOVE_MAIN = 1,   // taken by the main thread
  ROOT_MOVE_EXTRA = 2,  // taken by an extra thread (the main thread may take it over)
  ROOT_MOVE_FINISHED = 3,
};

inline constexpr int MAX_EXTRA_ROOT_THREADS = 3;
// number_of_processors = -1: the processors the system reports, at most this.
inline constexpr int AUTO_PROCESSORS = -1;
inline constexpr int MAX_AUTO_PROCESSORS = 4;
// From this full move on the book's moves are searched instead of drawn by
// weight, for at most BOOK_SEARCH_ITERATIONS iterations.
inline constexpr int BOOK_SEARCH_FROM_MOVE = 5;
inline constexpr int BOOK_SEARCH_ITERATIONS = 20;
// An extra thread starts with a null window once the aspiration window is
// this narrow.
inline constexpr int NARROW_WINDOW = 60;

// The configured number_of_processors as the root search uses it.
int ResolveNumberOfProcessors(int configured, int systemProcessors);

// One record per extra thread, living for one call of SearchRootParallel.
// A thread lives for one pass: started when the pass begins, joined when it
// ends. Its stack holds the deepest search (SEARCH_STACK_BYTES), whatever
// the stack size limit.
struct CRootWorker {
  CRootSearch* owner = nullptr;
  void (*worker)(CRootSearch& root) = nullptr;
  platform::CThread thread;
  bool createNext = true;  // start a new thread at the next pass
  bool resume = true;
  std::atomic<bool> started{false};

  CRootWorker() = default;
  CRootWorker(const CRootWorker&) = delete;
  CRootWorker& operator=(const CRootWorker&) = delete;
  // Joins a thread still running (only when its owner is being unwound).
  virtual ~CRootWorker();
};

// The engine's move in these releases: hints, book, tablebases, then the
// search. allowShortcut (false while pondering): a single legal move is
// played at once and the easy-move rule may end the search. Returns 0 only
// when the root list is empty. The timer must have been started by the
// caller (its stop request is kept); the deadline is set here.
CMove SearchRootParallel(CRootSearch& root, std::int64_t allotmentMs, bool allowShortcut);

// The pass workers: the main thread's from the front of the list, the
// extra threads' from the back.
void SearchRootMovesFront(CRootSearch& root);
void SearchRootMovesBack(CRootSearch& root);
// Thread entry of an extra thread; returns 0.
int RootWorkerStart(CRootWorker* record);

// Pieces of the driver, exposed for tests. ResetRootPass prepares a pass
// with the current window (states, node counts, cursors, best score,
// g_stopPass); RunRootPass runs it on the main thread and the extra threads
// that numberOfProcessors and the root list allow, and returns how many
// extra threads it started.
void ResetRootPass(CRootSearch& root);
int RunRootPass(CRootSearch& root, CRootWorker (&workers)[MAX_EXTRA_ROOT_THREADS]);
