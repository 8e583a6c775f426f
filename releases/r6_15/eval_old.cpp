// Earlier evaluation terms of releases 2.76 to 6.15: queen mobility, queens
// near the enemy king, king safety with the castling structure of one side
// per ply, bishops, rooks and 2.76's passer pairs. White-view throughout.
#include "releases/r6_15/eval_old.h"

#include <cstdlib>

#include "core/attacks.h"
#include "core/bitboard.h"
#include "core/eval.h"
#include "core/position.h"
#include "core/tables.h"

Bitboard g_kingZone[64];

// Each square's zone collects every square whose g_distance to it is at most 3; with the king
// distance the header names, a corner square gets a 4 by 4 block of 16 squares.
void BuildKingZone() {
  for (int s = 0; s < 64; ++s) {
    g_kingZone[s] = 0;
    for (int t = 0; t < 64; ++t)
      if (g_distance[s][t] <= 3) g_kingZone[s] |= g_squareMask[t];
  }
}

// White-view: each white queen adds its mobility and each black queen subtracts it; in releases
// without HAS_MOBILITY_TERM the term is 0.
int CPosition::EvaluateMobilityTerm() const {
  if constexpr (!HAS_MOBILITY_TERM) return 0;
  const Bitboard empty = ~occupied;
  const auto mobility = [&](int q) {
    // Along lines (5.22) each half is halved on its own: 3 free rook-line and 5 free bishop-line
    // squares give 1 + 2 = 3, not 8 / 2 = 4.
    if constexpr (MOBILITY_ALONG_LINES) {
      // Each half rounded down on its own.
      return PopCount(RookAttacks(q, occupied) & empty) / 2 + PopCount(BishopAttacks(q, occupied) & empty) / 2;
    } else {
      // Otherwise the free squares of g_kingAttacks[q] times the weight: 5 free squares give 20 in
      // 2.76 and 10 in 6.15.
      return MOBILITY_NEIGHBOUR_WEIGHT * PopCount(g_kingAttacks[q] & empty);
    }
  };
  int s = 0;
  // queens &= queens - 1 clears the lowest set bit, so each queen is visited once.
  for (Bitboard queens = Pieces(QUEEN, WHITE_INDEX); queens != 0; queens &= queens - 1) s += mobility(LowestSquare(queens));
  for (Bitboard queens = Pieces(QUEEN, BLACK_INDEX); queens != 0; queens &= queens - 1) s -= mobility(LowestSquare(queens));
  return s;
}

// Example: one white queen in the black king's zone and none in the white king's gives +20.
int CPosition::EvaluateKingZoneTerm() const {
  const int white = PopCount(Pieces(QUEEN, WHITE_INDEX) & g_kingZone[kingSquare[BLACK_INDEX]]);
  const int black = PopCount(Pieces(QUEEN, BLACK_INDEX) & g_kingZone[kingSquare[WHITE_INDEX]]);
  return KING_ZONE_QUEEN_BONUS * (white - black);
}

namespace {

// The castling structure of one side is looked at when that side's opponent
// is the root side: the side to move at an even ply, the other at an odd one
// (ply -1 from outside the search is odd).
bool WhiteCastlingCounted(const CPosition& pos, int ply) { return ((ply & 1) != 0) == (pos.sideToMove == WHITE); }

}  // namespace

// White's king as a white-view score: the castling and back-rank tests run only on the plies
// WhiteCastlingCounted selects; the open-file test and the shelter-minus-danger part run on every
// ply.
int EvaluateOldWhiteKingPart(const CPosition& pos, int ply) {
  const int king = pos.kingSquare[WHITE_INDEX];
  const int* board = pos.board;
  const Bitboard whitePawns = pos.Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = pos.Pieces(PAWN, BLACK_INDEX);
  const Bitboard blackMajors = pos.Pieces(ROOK, BLACK_INDEX) | pos.Pieces(QUEEN, BLACK_INDEX);
  const auto pawnOn = [&](int square) { return board[square] == PAWN; };
  int w = 0;

  // Example: with White to move, ply 0 gives false == true, so White's structure is skipped; ply 1
  // and ply -1 give true == true, so it is counted.
  if (WhiteCastlingCounted(pos, ply)) {
    if (FileOf(king) == 3 || FileOf(king) == 4) w -= CENTRE_KING_PENALTY;
    // b1 needs three pawns in front; outside 2.76 the a1 corner must also be empty, so any piece
    // left there spoils the bonus.
    if (king == B1) {
      if (pawnOn(B2) && pawnOn(C2) && (pawnOn(A2) || pawnOn(A3)) && (!CASTLED_NEEDS_EMPTY_CORNER || board[A1] == 0))
        w += CASTLED_KING_BONUS;
    } else if (king == A1) {
      if (pawnOn(B2) && (pawnOn(A2) || pawnOn(A3))) w += CORNER_KING_BONUS;
    } else if (king == G1) {
      if (pawnOn(F2) && pawnOn(G2) && (pawnOn(H2) || pawnOn(H3)) && (!CASTLED_NEEDS_EMPTY_CORNER || board[H1] == 0))
        w += CASTLED_KING_BONUS;
    } else if (king == H1) {
      if (pawnOn(G2) && (pawnOn(H2) || pawnOn(H3))) w += CORNER_KING_BONUS;
    }
    const Bitboard shelter = g_kingAttacks[king] & RANK_2_BB;
    // Back rank with any black rook or queen on the board: 12 is lost when every rank-2 square in
    // g_kingAttacks[king] holds a white pawn, leaving none of them free for the king.
    if (RankOf(king) == 0 && blackMajors != 0 && (shelter & ~whitePawns) == 0) w -= 12;
  }

  // With two or more black rooks and queens together: no white pawn in g_whiteFrontFile[king]
  // costs 30, a white pawn but no black one costs 7, pawns of both colours cost nothing.
  if (PopCount(blackMajors) >= 2) {
    if ((g_whiteFrontFile[king] & whitePawns) == 0)
      w -= 30;
    else if ((g_whiteFrontFile[king] & blackPawns) == 0)
      w -= 7;
  }
  // Example in 6.15: three white pawns in g_kingAttacks[king] add 12, then KingDanger of the
  // attack count is taken off.
  w += SHELTER_PAWN_BONUS * PopCount(g_kingAttacks[king] & whitePawns) - KingDanger(pos.CountWhiteKingAttacks());
  return w;
}

// Black's mirror with the signs turned, so a sound black king makes it negative; its castling
// block runs on exactly the plies where White's does not.
int EvaluateOldBlackKingPart(const CPosition& pos, int ply) {
  const int king = pos.kingSquare[BLACK_INDEX];
  const int* board = pos.board;
  const Bitboard whitePawns = pos.Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = pos.Pieces(PAWN, BLACK_INDEX);
  const Bitboard whiteMajors = pos.Pieces(ROOK, WHITE_INDEX) | pos.Pieces(QUEEN, WHITE_INDEX);
  const auto pawnOn = [&](int square) { return board[square] == -PAWN; };
  int b = 0;

  if (!WhiteCastlingCounted(pos, ply)) {
    if (FileOf(king) == 3 || FileOf(king) == 4) b += CENTRE_KING_PENALTY;
    if (king == B8) {
      if (pawnOn(B7) && pawnOn(C7) && (pawnOn(A7) || pawnOn(A6)) && (!CASTLED_NEEDS_EMPTY_CORNER || board[A8] == 0))
        b -= CASTLED_KING_BONUS;
    } else if (king == A8) {
      if (pawnOn(B7) && (pawnOn(A7) || pawnOn(A6))) b -= CORNER_KING_BONUS;
    } else if (king == G8) {
      if (pawnOn(F7) && pawnOn(G7) && (pawnOn(H7) || pawnOn(H6)) && (!CASTLED_NEEDS_EMPTY_CORNER || board[H8] == 0))
        b -= CASTLED_KING_BONUS;
    } else if (king == H8) {
      if (pawnOn(G7) && (pawnOn(H7) || pawnOn(H6))) b -= CORNER_KING_BONUS;
    }
    const Bitboard shelter = g_kingAttacks[king] & RANK_7_BB;
    if (RankOf(king) == 7 && whiteMajors != 0 && (shelter & ~blackPawns) == 0) b += 12;
  }

  if (PopCount(whiteMajors) >= 2) {
    if ((g_blackFrontFile[king] & blackPawns) == 0)
      b += 30;
    else if ((g_blackFrontFile[king] & whitePawns) == 0)
      b += 7;
  }
  b += KingDanger(pos.CountBlackKingAttacks()) - SHELTER_PAWN_BONUS * PopCount(g_kingAttacks[king] & blackPawns);
  return b;
}

int EvaluateOldKingSafety(const CPosition& pos, int ply) {
  return EvaluateOldWhiteKingPart(pos, ply) + EvaluateOldBlackKingPart(pos, ply);
}

// Per side: 4 for each free square in g_kingAttacks of each bishop, then the pair bonus or the
// single-colour terms, then at most one fianchetto bonus; Black's terms are subtracted.
int EvaluateOldBishops(const CPosition& pos) {
  int s = 0;
  const int* board = pos.board;
  const Bitboard whitePawns = pos.Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = pos.Pieces(PAWN, BLACK_INDEX);
  const Bitboard allPawns = whitePawns | blackPawns;
  const Bitboard whiteBishops = pos.Pieces(BISHOP, WHITE_INDEX);
  const Bitboard blackBishops = pos.Pieces(BISHOP, BLACK_INDEX);
  const Bitboard empty = ~pos.occupied;
  // Needs pawns of either colour both on files A to C and on files F to H.
  const bool pawnsOnBothWings = (allPawns & FILES_A_TO_C_BB) != 0 && (allPawns & FILES_F_TO_H_BB) != 0;

  if (whiteBishops != 0) {
    for (Bitboard bishops = whiteBishops; bishops != 0; bishops &= bishops - 1)
      s += 4 * PopCount(g_kingAttacks[LowestSquare(bishops)] & empty);
    // Exactly two bishops: 20 with at most eight pawns on the board, 10 with more; three bishops
    // fall to the branch below.
    if (PopCount(whiteBishops) == 2) {
      s += PopCount(allPawns) <= 8 ? 20 : 10;
    } else {
      // Only whether some bishop stands on a light square is tested; example: a light-squared
      // bishop with three own pawns on light squares costs 12.
      if ((whiteBishops & LIGHT_SQUARES) != 0)
        s -= 4 * PopCount(whitePawns & LIGHT_SQUARES);
      else
        s -= 4 * PopCount(whitePawns & DARK_SQUARES);
      if (pos.pieceUnits[WHITE_INDEX] <= 6 && blackBishops == 0 && pawnsOnBothWings) s += 30;
    }
    // Fianchetto: once for the side, with a bishop of the colour of the
    // fianchetto square anywhere on the board.
    if (pos.lowMaterial == 0) {
      const int king = pos.kingSquare[WHITE_INDEX];
      // King within distance 1 of g2, pawn on g3, none on g2: 10 with any light-squared bishop; b2
      // is tried only when the king and pawn conditions for g2 fail, not when its bishop test
      // does.
      if (g_distance[king][G2] <= 1 && board[G3] == PAWN && board[G2] != PAWN) {
        if ((whiteBishops & LIGHT_SQUARES) != 0) s += 10;
      } else if (g_distance[king][B2] <= 1 && board[B3] == PAWN && board[B2] != PAWN) {
        if ((whiteBishops & DARK_SQUARES) != 0) s += 10;
      }
    }
  }

  if (blackBishops != 0) {
    for (Bitboard bishops = blackBishops; bishops != 0; bishops &= bishops - 1)
      s -= 4 * PopCount(g_kingAttacks[LowestSquare(bishops)] & empty);
    if (PopCount(blackBishops) == 2) {
      s -= PopCount(allPawns) <= 8 ? 20 : 10;
    } else {
      // The board mirror of White's order (dark squares looked at first).
      if ((blackBishops & DARK_SQUARES) != 0)
        s += 4 * PopCount(blackPawns & DARK_SQUARES);
      else
        s += 4 * PopCount(blackPawns & LIGHT_SQUARES);
      if (pos.pieceUnits[BLACK_INDEX] <= 6 && whiteBishops == 0 && pawnsOnBothWings) s -= 30;
    }
    if (pos.lowMaterial == 0) {
      const int king = pos.kingSquare[BLACK_INDEX];
      if (g_distance[king][G7] <= 1 && board[G6] == -PAWN && board[G7] != -PAWN) {
        if ((blackBishops & DARK_SQUARES) != 0) s -= 10;
      } else if (g_distance[king][B7] <= 1 && board[B6] == -PAWN && board[B7] != -PAWN) {
        if ((blackBishops & LIGHT_SQUARES) != 0) s -= 10;
      }
    }
  }
  return s;
}

// Per rook, White's added and Black's subtracted: file openness, a boxed-in penalty, a passer
// bonus with little material and a seventh-rank bonus.
int EvaluateOldRooks(const CPosition& pos) {
  int s = 0;
  const int whiteKing = pos.kingSquare[WHITE_INDEX];
  const int blackKing = pos.kingSquare[BLACK_INDEX];
  const Bitboard whitePawns = pos.Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = pos.Pieces(PAWN, BLACK_INDEX);

  for (Bitboard rooks = pos.Pieces(ROOK, WHITE_INDEX); rooks != 0; rooks &= rooks - 1) {
    const int r = LowestSquare(rooks);
    const int f = FileOf(r);
    // A file with no pawns gives 12, one with only enemy pawns 5, one with an own pawn nothing.
    if ((g_fileMask[f] & (whitePawns | blackPawns)) == 0)
      s += 12;
    else if ((g_fileMask[f] & whitePawns) == 0)
      s += 5;
    // A neighbour is free when no own piece stands on it and the board edge never counts as free,
    // so a rook on file 0 escapes the penalty only through its file-1 neighbour.
    const bool leftFree = f > 0 && (pos.whitePieces & g_squareMask[r - 1]) == 0;
    const bool rightFree = f < 7 && (pos.whitePieces & g_squareMask[r + 1]) == 0;
    if (!leftFree && !rightFree) s -= BOXED_ROOK_PENALTY;
    if (pos.lowMaterial != 0) {
      // The lowest own passer in g_whiteFrontFile[r], with nothing occupied in g_between up to it,
      // adds 40.
      const Bitboard passersAbove = pos.passedPawns[WHITE_INDEX] & g_whiteFrontFile[r];
      if (passersAbove != 0 && (g_between[r][LowestSquare(passersAbove)] & pos.occupied) == 0) s += 40;
    }
    // Not the mirror of Black's test: b7 to h7 count for the king, a7 not.
    if (RankOf(r) == 6 && (blackKing > 48 || (blackPawns & RANK_7_BB) != 0)) s += 30;
  }

  for (Bitboard rooks = pos.Pieces(ROOK, BLACK_INDEX); rooks != 0; rooks &= rooks - 1) {
    const int r = LowestSquare(rooks);
    const int f = FileOf(r);
    if ((g_fileMask[f] & (whitePawns | blackPawns)) == 0)
      s -= 12;
    else if ((g_fileMask[f] & blackPawns) == 0)
      s -= 5;
    const bool leftFree = f > 0 && (pos.blackPieces & g_squareMask[r - 1]) == 0;
    const bool rightFree = f < 7 && (pos.blackPieces & g_squareMask[r + 1]) == 0;
    if (!leftFree && !rightFree) s += BOXED_ROOK_PENALTY;
    if (pos.lowMaterial != 0) {
      const Bitboard passersBelow = pos.passedPawns[BLACK_INDEX] & g_blackFrontFile[r];
      // HighestSquare picks the black passer nearest the rook, mirroring LowestSquare in the white
      // loop.
      if (passersBelow != 0 && (g_between[r][HighestSquare(passersBelow)] & pos.occupied) == 0) s -= 40;
    }
    // Rank 1, all of rank 2 and a3 count for the king.
    if (RankOf(r) == 1 && (whiteKing < 17 || (whitePawns & RANK_2_BB) != 0)) s -= 30;
  }
  return s;
}

int EvaluatePasserPairs(Bitboard whitePassers, Bitboard blackPassers) {
  int s = 0;
  for (Bitboard passers = whitePassers; passers != 0; passers &= passers - 1) {
    const int p = LowestSquare(passers);
    const int r = RankOf(p);
    const int f = FileOf(p);
    // >> 2 takes a quarter rounded down: a bonus of 50 would give 12.
    s += PASSED_PAWN_BONUS[r] >> 2;
    // From relative rank 4, each passer with an own passer on the next file up adds 10, so
    // neighbouring files count once, from the lower file.
    if (r >= 4 && f < 7 && (whitePassers & g_fileMask[f + 1]) != 0) s += 10;
    if (r == 5 && (whitePassers & g_sideSquares[p]) != 0) s += 100;
  }
  for (Bitboard passers = blackPassers; passers != 0; passers &= passers - 1) {
    const int p = LowestSquare(passers);
    // 7 - rank makes Black's rank relative: a black passer on rank index 2 reads as 5.
    const int r = 7 - RankOf(p);
    const int f = FileOf(p);
    s -= PASSED_PAWN_BONUS[r] >> 2;
    if (r >= 4 && f < 7 && (blackPassers & g_fileMask[f + 1]) != 0) s -= 10;
    if (r == 5 && (blackPassers & g_sideSquares[p]) != 0) s -= 100;
  }
  return s;
}
