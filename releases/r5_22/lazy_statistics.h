// Lazy-evaluation statistics of releases 2.76 to 5.22: how many of the
// quiescence search's evaluations the lazy cut-off of CPosition::Evaluate
// answered early. Reported after every engine move.
#pragma once

#include <atomic>

#include "core/release.h"

// Lazy returns of CPosition::Evaluate since the root search was last
// prepared. The root-search threads of 4.7 to 5.22 all count into it, so it
// is atomic; the count is read once the threads have ended.
extern std::atomic<int> g_lazyCutoffs;

inline void CountLazyCutoff() {
  if constexpr (HAS_LAZY_STATISTICS) g_lazyCutoffs.fetch_add(1, std::memory_order_relaxed);
}

inline void ResetLazyCutoffs() {
  if constexpr (HAS_LAZY_STATISTICS) g_lazyCutoffs.store(0, std::memory_order_relaxed);
}

// Percentage of evaluations cut off, truncated toward zero; -1 when nothing
// was evaluated.
int LazyEvalCutoffRatio(const std::atomic<int>* cutoffs, int evaluations);
