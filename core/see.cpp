// Static exchange evaluation: the material result of the whole sequence of
// captures on one square, each side recapturing with its least valuable
// man and free to stop when going on would lose.
#include <cstdlib>

#include "core/attacks.h"
#include "core/bitboard.h"
#include "core/position.h"
#include "core/tables.h"

namespace {

// The slider that stands behind `square` as seen from `target`, now that
// `square` has been vacated in `occupancy`. A knight or a non-aligned pair
// has no line (direction -1) and therefore nothing behind it.
Bitboard XrayAttacker(const CPosition& position, int target, int square, Bitboard occupancy) {
  const int direction = g_direction[target][square];
  if (direction < 0) return 0;
  if (direction < 4) {
    const Bitboard straight = position.Pieces(ROOK, WHITE_INDEX) | position.Pieces(ROOK, BLACK_INDEX) |
                              position.Pieces(QUEEN, WHITE_INDEX) | position.Pieces(QUEEN, BLACK_INDEX);
    return RookAttacks(target, occupancy) & g_rookRays[target][direction] & occupancy & straight;
  }
  const Bitboard diagonal = position.Pieces(BISHOP, WHITE_INDEX) | position.Pieces(BISHOP, BLACK_INDEX) |
                            position.Pieces(QUEEN, WHITE_INDEX) | position.Pieces(QUEEN, BLACK_INDEX);
  return BishopAttacks(target, occupancy) & g_bishopRays[target][direction - 4] & occupancy & diagonal;
}

}  // namespace

int CPosition::StaticExchange(int from, int to) const {
  Bitboard occupancy = occupied;
  const Bitboard straight =
      Pieces(ROOK, WHITE_INDEX) | Pieces(ROOK, BLACK_INDEX) | Pieces(QUEEN, WHITE_INDEX) | Pieces(QUEEN, BLACK_INDEX);
  const Bitboard diagonal = Pieces(BISHOP, WHITE_INDEX) | Pieces(BISHOP, BLACK_INDEX) | Pieces(QUEEN, WHITE_INDEX) |
                            Pieces(QUEEN, BLACK_INDEX);
  Bitboard kings = 0;
  if (kingSquare[WHITE_INDEX] >= 0) kings |= g_squareMask[kingSquare[WHITE_INDEX]];
  if (kingSquare[BLACK_INDEX] >= 0) kings |= g_squareMask[kingSquare[BLACK_INDEX]];

  Bitboard attackers = (Pieces(PAWN, WHITE_INDEX) & g_whitePawnAttackers[to]) |
                       (Pieces(PAWN, BLACK_INDEX) & g_blackPawnAttackers[to]) |
                       ((Pieces(KNIGHT, WHITE_INDEX) | Pieces(KNIGHT, BLACK_INDEX)) & g_knightAttacks[to]) |
                       (kings & g_kingAttacks[to]) | (RookAttacks(to, occupancy) & straight) |
                       (BishopAttacks(to, occupancy) & diagonal);

  // At most 32 men can take part, plus the first entry.
  int gain[34];
  int depth = 0;
  gain[0] = PIECE_VALUE[std::abs(board[to])];
  int valueOnSquare = PIECE_VALUE[std::abs(board[from])];
  attackers &= g_squareClearMask[from];
  occupancy &= g_squareClearMask[from];
  attackers |= XrayAttacker(*this, to, from, occupancy);

  int colour = sideToMove == WHITE ? BLACK_INDEX : WHITE_INDEX;
  while (attackers != 0) {
    const Bitboard own = attackers & (colour == WHITE_INDEX ? whitePieces : blackPieces);
    int square = -1;
    int type = NO_PIECE;
    for (int t = PAWN; t <= QUEEN; ++t) {
      const Bitboard men = own & Pieces(t, colour);
      if (men != 0) {
        square = LowestSquare(men);
        type = t;
        break;
      }
    }
    if (square < 0) {
      const int king = kingSquare[colour];
      if (king < 0 || (own & g_squareMask[king]) == 0) break;
      square = king;
      type = KING;
    }
    ++depth;
    gain[depth] = valueOnSquare - gain[depth - 1];
    valueOnSquare = PIECE_VALUE[type];
    attackers &= g_squareClearMask[square];
    occupancy &= g_squareClearMask[square];
    attackers |= XrayAttacker(*this, to, square, occupancy);
    colour = colour == WHITE_INDEX ? BLACK_INDEX : WHITE_INDEX;
  }

  while (depth > 0) {
    const int stopHere = -gain[depth - 1];
    gain[depth - 1] = -(stopHere > gain[depth] ? stopHere : gain[depth]);
    --depth;
  }
  return gain[0];
}
