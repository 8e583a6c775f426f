// Bit scans over bitboards. Generators walk white's men from the highest
// square down and black's from the lowest up, so both scans are needed.
#pragma once

#include <bit>

#include "core/types.h"

inline int LowestSquare(Bitboard b) { return std::countr_zero(b); }
inline int HighestSquare(Bitboard b) { return 63 - std::countl_zero(b); }
inline int PopCount(Bitboard b) { return std::popcount(b); }
