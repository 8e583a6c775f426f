// Slider attack sets for a given occupancy. The first man met in each
// direction is included whatever its colour; callers mask by colour.
#pragma once

#include "core/types.h"

Bitboard RookAttacks(int square, Bitboard occupancy);
Bitboard BishopAttacks(int square, Bitboard occupancy);
