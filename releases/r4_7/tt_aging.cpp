/*
 * Release 4.7's table resets: between searches the transposition table is aged instead of emptied
 * while history, counters and margins are reset; a new game empties both tables.
 */
#include "releases/r4_7/tt_aging.h"

#include "core/margins.h"
#include "core/move_picker.h"
#include "core/transp.h"

namespace {

void ClearHistoryTable() {
  for (auto& row : g_historyTable)
    for (auto& value : row) value = 0;
}

}  // namespace

void AgeTranspositionTable(CTranspTable& table) {
  for (int i = 0; i < table.primaryCount; ++i) {
    CTranspEntry& entry = table.primary[i];
    // Example: an entry at depth 2 drops to 1, then to 0, and is emptied on the third pass.
    if (entry.depth > 0) {
      --entry.depth;
    } else {
      entry = CTranspEntry{};
    }
  }
}

void ResetSearchTablesWithAging() {
  AgeTranspositionTable(g_transpTable);
  ClearHistoryTable();
  g_transpTable.probes = 0;
  g_transpTable.hits = 0;
  g_pawnsTable.probes = 0;
  g_pawnsTable.hits = 0;
  g_lazyMargin = 100;
  g_deltaMargin = 100;
}

void ClearTablesForNewGame() {
  g_transpTable.Clear();
  g_transpTable.probes = 0;
  g_transpTable.hits = 0;
  g_pawnsTable.Clear();
  ClearHistoryTable();
  g_lazyMargin = 100;
  g_deltaMargin = 100;
}
