// The tablebase move choice at the root, tried after the book and before
// the search.
#pragma once

#include "core/move.h"

class CRootSearch;

// Probes the position after every root move and scores the root list from
// the root side's point of view. Returns the fastest win, or when nothing
// wins but something draws, cuts the root list to the drawing moves, turns
// tablebase probes in the search off for this decision and returns 0; when
// every move loses, returns the slowest loss. Returns 0 without a decision
// when the position is not in the tables (too many or too few men, no root
// moves) or a probe fails ("Error in Nalimov's databases.").
CMove ChooseTablebaseMove(CRootSearch& root);
