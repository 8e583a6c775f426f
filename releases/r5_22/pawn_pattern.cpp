// A pawn that can step (or double-step) onto a square diagonally in front of
// an enemy knight would attack it. Only the board is read: whether that pawn
// move is legal otherwise (pins, checks) is not examined.
#include "releases/r5_22/pawn_pattern.h"

#include "core/bitboard.h"
#include "core/position.h"

int CPosition::EvaluatePawnPatternTerm() const {
  int s = 0;
  // White knights on ranks 1 to 5, threatened by black pawns coming down.
  for (Bitboard knights = Pieces(KNIGHT, WHITE_INDEX) & 0x000000FFFFFFFFFFULL; knights != 0; knights &= knights - 1) {
    const int n = LowestSquare(knights);
    const bool doubleStepRank = RankOf(n) == 3;  // the target square is on rank 6
    const auto threatened = [&](int target) {
      if (board[target] != 0) return false;
      if (board[target + 8] == -PAWN) return true;
      return doubleStepRank && board[target + 8] == 0 && board[target + 16] == -PAWN;
    };
    if (FileOf(n) != 7 && threatened(n + 9)) s -= KNIGHT_PAWN_THREAT_PENALTY;
    if (FileOf(n) != 0 && threatened(n + 7)) s -= KNIGHT_PAWN_THREAT_PENALTY;
  }
  // Black knights on ranks 4 to 8, threatened by white pawns coming up.
  for (Bitboard knights = Pieces(KNIGHT, BLACK_INDEX) & 0xFFFFFFFFFF000000ULL; knights != 0; knights &= knights - 1) {
    const int n = LowestSquare(knights);
    const bool doubleStepRank = RankOf(n) == 4;  // the target square is on rank 3
    const auto threatened = [&](int target) {
      if (board[target] != 0) return false;
      if (board[target - 8] == PAWN) return true;
      return doubleStepRank && board[target - 8] == 0 && board[target - 16] == PAWN;
    };
    if (FileOf(n) != 7 && threatened(n - 7)) s += KNIGHT_PAWN_THREAT_PENALTY;
    if (FileOf(n) != 0 && threatened(n - 9)) s += KNIGHT_PAWN_THREAT_PENALTY;
  }
  return s;
}
