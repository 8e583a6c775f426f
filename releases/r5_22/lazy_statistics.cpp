/*
 * Holds the shared lazy cut-off counter; 37 cut-offs over 200 evaluations give a ratio of 18.
 */
#include "releases/r5_22/lazy_statistics.h"

std::atomic<int> g_lazyCutoffs{0};

int LazyEvalCutoffRatio(const std::atomic<int>* cutoffs, int evaluations) {
  if (evaluations == 0) return -1;
  return static_cast<int>(static_cast<double>(cutoffs->load(std::memory_order_relaxed)) * 100.0 / evaluations);
}
