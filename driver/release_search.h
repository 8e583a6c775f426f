// The root search that each release chooses its moves with, for the tool
// commands that search positions of their own.
#pragma once

#include "core/move.h"
#include "core/release.h"
#include "core/root_search.h"
#include "core/thinking_state.h"
#include "releases/r6_15/parallel_root.h"

// 4.7 to 6.15 share the root moves between their search threads; the other
// releases search them in order. The move timer must be armed first: the
// shared search takes its allotment from it.
inline CMove SearchRootOfRelease(CRootSearch& root, bool allowShortcuts) {
  if constexpr (HAS_PARALLEL_ROOT) return SearchRootParallel(root, g_moveTimer.allotment, allowShortcuts);
  return root.Think(allowShortcuts);
}
