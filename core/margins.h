// Evaluation margins: the lazy cut-off margin and the quiescence delta
// margin. Reset to 100 by InitHashTables at start-up. Shared by the root
// workers of the parallel releases (core/shared_value.h).
#pragma once

#include "core/shared_value.h"

extern SharedValue<int> g_lazyMargin;
extern SharedValue<int> g_deltaMargin;
