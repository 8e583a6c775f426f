#include "core/margins.h"

int g_lazyMargin = 100;
int g_deltaMargin = 100;
