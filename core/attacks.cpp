#include "core/attacks.h"

#include "core/bitboard.h"
#include "core/position.h"
#include "core/tables.h"

namespace {

// Rays 0 and 1 run towards lower squares (rook S, W; bishop SW, SE) and meet
// their nearest blocker at the highest set bit, rays 2 and 3 at the lowest.
inline Bitboard SlidingAttacks(const Bitboard* rays, const Bitboard* rayTo, Bitboard occupancy) {
  Bitboard attacks = 0;
  Bitboard blockers = rays[0] & occupancy;
  attacks |= blockers ? rayTo[HighestSquare(blockers)] : rays[0];
  blockers = rays[1] & occupancy;
  attacks |= blockers ? rayTo[HighestSquare(blockers)] : rays[1];
  blockers = rays[2] & occupancy;
  attacks |= blockers ? rayTo[LowestSquare(blockers)] : rays[2];
  blockers = rays[3] & occupancy;
  attacks |= blockers ? rayTo[LowestSquare(blockers)] : rays[3];
  return attacks;
}

}  // namespace

Bitboard RookAttacks(int square, Bitboard occupancy) {
  return SlidingAttacks(g_rookRays[square], g_rayTo[square], occupancy);
}

Bitboard BishopAttacks(int square, Bitboard occupancy) {
  return SlidingAttacks(g_bishopRays[square], g_rayTo[square], occupancy);
}

bool CPosition::IsPinned(int square) const {
  const int colour = ColourIndexOf(sideToMove);
  const int king = kingSquare[colour];
  const int direction = g_direction[king][square];
  if (direction < 0) return false;
  if (g_between[king][square] & occupied) return false;
  const Bitboard ray = direction < 4 ? g_rookRays[square][direction] : g_bishopRays[square][direction - 4];
  const Bitboard blockers = ray & occupied;
  if (blockers == 0) return false;
  const bool downward = direction == 0 || direction == 1 || direction == 4 || direction == 5;
  const int pinner = downward ? HighestSquare(blockers) : LowestSquare(blockers);
  const int enemy = colour ^ 1;
  const Bitboard sliders = Pieces(QUEEN, enemy) | Pieces(direction < 4 ? ROOK : BISHOP, enemy);
  return (sliders & g_squareMask[pinner]) != 0;
}

// A pinned man may still move along the line it shields: towards the king,
// away from it, or onto the pinner. Only a move that leaves the line is
// forbidden by the pin.
bool CPosition::IsPinnedForMove(int square, int target) const {
  const int king = kingSquare[ColourIndexOf(sideToMove)];
  const int direction = g_direction[king][square];
  if (direction >= 0 && g_direction[king][target] == direction) return false;
  return IsPinned(square);
}
