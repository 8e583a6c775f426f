// TEMPORARY placeholder (not committed): replaced by the evaluation's header.
#pragma once
extern int g_lazyMargin;
extern int g_deltaMargin;
