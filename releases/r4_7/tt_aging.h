// Release 4.7 keeps its single transposition table from one engine move to
// the next and ages it instead of clearing it: every pass lowers each
// entry's depth by one, so old results give way to the new search's and an
// entry searched to depth d is gone after d + 1 passes.
#pragma once

class CTranspTable;

// Lowers every entry's depth by one; an entry already at depth 0 or below
// is emptied (all fields zero). The probe and hit counters stay.
void AgeTranspositionTable(CTranspTable& table);

// 4.7's reset between searches, run where later releases reset their search
// tables: age the table, clear the history table, zero the probe and hit
// counters of both tables (the pawn entries stay), margins back to 100. No
// principal variation is written back and the killers stay.
void ResetSearchTablesWithAging();

// A new game: both tables emptied with their counters, history cleared,
// margins back to 100.
void ClearTablesForNewGame();
