/*
 * Storage for the two evaluation margins, each starting at 100.
 */
#include "core/margins.h"

SharedValue<int> g_lazyMargin = 100;
SharedValue<int> g_deltaMargin = 100;
