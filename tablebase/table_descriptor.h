// The table descriptors: one entry per table from "kk" to "kqqkqq", with the
// two index functions, the name and the number of positions per side.
#pragma once

#include <cstdint>

#include "tablebase/index_blocks.h"
#include "tablebase/index_function.h"

inline constexpr int TABLE_COUNT = 179;  // ids 1..TABLE_COUNT; 0 = no table
// flags bit: the same pieces on both sides (pawnless); the white-to-move file
// serves both sides to move.
inline constexpr int TABLE_SYMMETRIC = 1;
inline constexpr int TABLE_NAME_SIZE = 9;  // up to 8 letters and the terminating zero

struct CTableDescriptor {
  int flags;
  TableIndexFunction whiteToMove;  // null only for "kk"
  TableIndexFunction blackToMove;
  char name[TABLE_NAME_SIZE];
  // Positions stored per side to move ([0] white, [1] black): an index at
  // or past this count is not in the file.
  TableIndex positions[2];
};

// Descriptor of a table id (1..TABLE_COUNT), or null.
const CTableDescriptor* GetTableDescriptor(int tableId);

// Table for the men of a position: counts of white pawns, knights, bishops,
// rooks, queens, then black pawns ... queens. 0 = no table; negative = the
// table is stored with colours exchanged (its absolute value is the id).
int GetTableId(const int pieceCounts[10]);

// Whether an index computed for the table and side lies inside its file.
bool IsIndexInTable(int tableId, bool whiteToMove, TableIndex index);
