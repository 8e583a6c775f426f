// The square-attack and check tests, defined inline: every move the search
// or perft makes is followed by a check test. Included at the end of
// position.h.
#pragma once

#include "core/bitboard.h"
#include "core/position.h"
#include "core/tables.h"

namespace square_attacks {
inline constexpr Bitboard FILE_A_SQUARES = 0x0101010101010101ULL;
inline constexpr Bitboard FILE_H_SQUARES = 0x8080808080808080ULL;
}  // namespace square_attacks

// Cheapest tests first: pawns and knights through one mask each, then the
// sliders and the king. A white pawn attacks only squares from the third
// rank up (from the square's lower left and lower right), a black one only
// squares from the sixth rank down; the shifts drop the sources that would
// wrap around the board's edge.
inline bool CPosition::IsSquareAttacked(int square, int bySide) const {
  const Bitboard target = g_squareMask[square];
  int colour;
  if (bySide == WHITE) {
    const Bitboard sources = ((target >> 9) & ~square_attacks::FILE_H_SQUARES) | ((target >> 7) & ~square_attacks::FILE_A_SQUARES);
    if (square >= 16 && (sources & Pieces(PAWN, WHITE_INDEX)) != 0) return true;
    colour = WHITE_INDEX;
  } else {
    const Bitboard sources = ((target << 7) & ~square_attacks::FILE_H_SQUARES) | ((target << 9) & ~square_attacks::FILE_A_SQUARES);
    if (square <= 47 && (sources & Pieces(PAWN, BLACK_INDEX)) != 0) return true;
    colour = BLACK_INDEX;
  }
  if (g_knightAttacks[square] & Pieces(KNIGHT, colour)) return true;
  // Only a slider on one of the square's lines can attack it, and it does
  // when no man stands between: usually there are none or a few such
  // sliders, so testing each is cheaper than building the attack sets.
  const Bitboard queens = Pieces(QUEEN, colour);
  Bitboard sliders = ((Pieces(BISHOP, colour) | queens) & g_bishopLines[square]) |
                     ((Pieces(ROOK, colour) | queens) & g_rookLines[square]);
  for (; sliders != 0; sliders &= sliders - 1) {
    if ((g_between[square][LowestSquare(sliders)] & occupied) == 0) return true;
  }
  const int king = kingSquare[colour];
  return king >= 0 && (g_kingAttacks[square] & g_squareMask[king]) != 0;
}

inline bool CPosition::IsInCheck() const {
  if (sideToMove == WHITE) return IsSquareAttacked(kingSquare[WHITE_INDEX], BLACK);
  return IsSquareAttacked(kingSquare[BLACK_INDEX], WHITE);
}

inline bool CPosition::IsOpponentInCheck() const {
  if (sideToMove == WHITE) return IsSquareAttacked(kingSquare[BLACK_INDEX], WHITE);
  return IsSquareAttacked(kingSquare[WHITE_INDEX], BLACK);
}

