// The signature every table index function shares, and the record a table
// family hands to the descriptor table.
#pragma once

#include <cstdint>
#include <span>

#include "tablebase/index_blocks.h"
#include "tablebase/probe_view.h"

// (whiteView, blackView, epSquare or -1, invert) -> index in the table's
// file for one side to move. Pure: reads the views, writes nothing.
using TableIndexFunction = TableIndex (*)(const CProbeView& whiteView, const CProbeView& blackView,
                                          int epSquare, int invert);

// Size of a function's index space (ordinary positions plus any en passant
// region); 64-bit so that a family can prove it fits 32 bits.
using IndexSpaceFunction = std::uint64_t (*)();

struct CTableFunctions {
  const char* name;
  TableIndexFunction whiteToMove;
  TableIndexFunction blackToMove;
  IndexSpaceFunction whiteSpace;
  IndexSpaceFunction blackSpace;
};

// One list per table family, in descriptor order.
std::span<const CTableFunctions> GetThreeFourManTables();
std::span<const CTableFunctions> GetFiveManTwoManPawnlessTables();  // two men against one
std::span<const CTableFunctions> GetFiveManTwoManPawnTables();
std::span<const CTableFunctions> GetFiveManLoneKingTables();  // three men against the lone king
std::span<const CTableFunctions> GetSixManTables();
