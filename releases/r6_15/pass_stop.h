// The stop tests of the parallel root search (releases 4.7 to 6.15), kept
// apart from the root driver so that the tree search can poll them.
#pragma once

#include <atomic>

#include "core/position.h"
#include "core/thinking_state.h"

// The pass-abort flag: 0 while a pass over the root moves may go on, 1 once
// a worker has ended it (all moves done, a fail high, the first move failing
// low in the main thread, time). The driver clears it before each pass and
// after the search; the workers change it only under the root-search lock;
// AlphaBeta and Quiesce return at once while it is set.
extern std::atomic<int> g_stopPass;

// True when the search must stop for time: never while pondering; at once
// when a stop was requested (the input thread and the command handlers:
// "?", "quit", a move while thinking...); when stopAfterThird is set and
// more than a third of the allotment has gone (deadline - now below two
// thirds of it); when the deadline has come.
bool IsTimeToStop(const CMoveTimer& timer);

inline bool IsPassStopped() { return g_stopPass.load(std::memory_order_relaxed) != 0; }

// Book-restricted search: below the root, a node whose position is not in
// the opening book is searched at most this deep.
inline constexpr int BOOK_RESTRICTED_DEPTH = 3;
// The position is in the opening book (a positive weight).
bool IsBookPosition(const CPosition& position);
