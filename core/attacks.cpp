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

// Cheapest tests first: pawns through the mailbox, knights through one mask,
// then the sliders and the king.
bool CPosition::IsSquareAttacked(int square, int bySide) const {
  const int file = square & 7;
  int colour;
  if (bySide == WHITE) {
    if (square >= 16) {
      if (file != 0 && board[square - 9] == PAWN) return true;
      if (file != 7 && board[square - 7] == PAWN) return true;
    }
    colour = WHITE_INDEX;
  } else {
    if (square <= 47) {
      if (file != 0 && board[square + 7] == -PAWN) return true;
      if (file != 7 && board[square + 9] == -PAWN) return true;
    }
    colour = BLACK_INDEX;
  }
  if (g_knightAttacks[square] & Pieces(KNIGHT, colour)) return true;
  // A slider off every line through the square cannot attack it: test the
  // empty-board lines before building the attack set.
  const Bitboard queens = Pieces(QUEEN, colour);
  const Bitboard diagonal = (Pieces(BISHOP, colour) | queens) & g_bishopLines[square];
  if (diagonal && (BishopAttacks(square, occupied) & diagonal)) return true;
  const Bitboard straight = (Pieces(ROOK, colour) | queens) & g_rookLines[square];
  if (straight && (RookAttacks(square, occupied) & straight)) return true;
  const int king = kingSquare[colour];
  return king >= 0 && (g_kingAttacks[square] & g_squareMask[king]) != 0;
}

bool CPosition::IsInCheck() const {
  if (sideToMove == WHITE) return IsSquareAttacked(kingSquare[WHITE_INDEX], BLACK);
  return IsSquareAttacked(kingSquare[BLACK_INDEX], WHITE);
}

bool CPosition::IsOpponentInCheck() const {
  if (sideToMove == WHITE) return IsSquareAttacked(kingSquare[BLACK_INDEX], WHITE);
  return IsSquareAttacked(kingSquare[WHITE_INDEX], BLACK);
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
