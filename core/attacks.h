// Slider attack sets for a given occupancy. The first man met in each
// direction is included whatever its colour; callers mask by colour.
#pragma once

#include "core/bitboard.h"
#include "core/tables.h"
#include "core/types.h"

Bitboard RookAttacks(int square, Bitboard occupancy);
Bitboard BishopAttacks(int square, Bitboard occupancy);

// The men of `sliders` on `lines` (g_bishopLines or g_rookLines of the
// square, the lines they move along) that reach `square`, batteries
// included: a line is followed from the square through men of `sliders` and
// ends at the first other man, so a slider reaches the square when every man
// between them is one of `sliders`.
inline Bitboard SlidersReaching(int square, Bitboard lines, Bitboard sliders, Bitboard occupied) {
  const Bitboard others = occupied & ~sliders;
  Bitboard reaching = 0;
  for (Bitboard candidates = sliders & lines; candidates != 0; candidates &= candidates - 1) {
    const int man = LowestSquare(candidates);
    if ((g_between[square][man] & others) == 0) reaching |= g_squareMask[man];
  }
  return reaching;
}
