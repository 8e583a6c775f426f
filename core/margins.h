// Evaluation margins: the lazy cut-off margin and the quiescence delta
// margin. Reset to 100 by InitHashTables at start-up.
#pragma once

extern int g_lazyMargin;
extern int g_deltaMargin;
