// Static evaluation driver: material classes, win chances, the lazy cut-off
// with its adaptive margins, and the terms computed here (material
// imbalance, trapped bishops, queens, king attack, root-side bias, opposite
// bishops, king placement and the lone king).
//
// Scores are white-view throughout; only the returned value is turned to the
// side to move.
#include <algorithm>
#include <cstdlib>

#include "core/bitboard.h"
#include "core/eval.h"
#include "core/margins.h"
#include "core/position.h"
#include "core/tables.h"
#include "releases/r5_22/lazy_statistics.h"
#include "releases/r5_22/pawn_pattern.h"
#include "releases/r6_15/eval_old.h"

namespace {

// Minor-piece against major-piece trades, and the queen when all else is even.
int MaterialImbalance(const CPosition& pos) {
  if (pos.pieceUnits[WHITE_INDEX] < 4 && pos.pieceUnits[BLACK_INDEX] < 4) return 0;
  const int dm = pos.minorCount[WHITE_INDEX] - pos.minorCount[BLACK_INDEX];
  const int dM = pos.majorWeight[WHITE_INDEX] - pos.majorWeight[BLACK_INDEX];
  if (dm == 0 && dM == 0) {
    const bool whiteQueen = pos.Pieces(QUEEN, WHITE_INDEX) != 0;
    const bool blackQueen = pos.Pieces(QUEEN, BLACK_INDEX) != 0;
    if (whiteQueen && !blackQueen) return 60;
    if (blackQueen && !whiteQueen) return -60;
    return 0;
  }
  if (dm == 0) return dM > 0 ? 120 : -120;
  if (dM == 0) return dm > 0 ? 120 : -120;
  if (dM == 1) return dm <= -2 ? -120 : dm == -1 ? 30 : 0;
  if (dM == -1) return dm >= 2 ? 120 : dm == 1 ? -30 : 0;
  if (dM == 2 || dM == -2) return dm >= 3 ? 120 : dm <= -3 ? -120 : 0;
  return 0;
}

int TrappedBishops(const int* board) {
  int value = 0;
  if ((board[A7] == BISHOP && board[B6] == -PAWN) || (board[H7] == BISHOP && board[G6] == -PAWN)) value -= 175;
  if ((board[A2] == -BISHOP && board[B3] == PAWN) || (board[H2] == -BISHOP && board[G3] == PAWN)) value += 175;
  return value;
}

// Proximity to the enemy king, mobility next to the queen, and a queen
// straying to the wing away from its own king while many own pawns remain.
// (Not called by the earlier releases' form of the evaluation.)
[[maybe_unused]] int QueenTerms(CPosition& pos) {
  int score = 0;
  const int whiteKing = pos.kingSquare[WHITE_INDEX];
  const int blackKing = pos.kingSquare[BLACK_INDEX];
  const Bitboard whitePawns = pos.Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = pos.Pieces(PAWN, BLACK_INDEX);
  const auto awayFromKing = [](int queen, int king) {
    return (FileOf(queen) <= 1 && FileOf(king) >= 5) || (FileOf(queen) >= 6 && FileOf(king) <= 2);
  };

  for (Bitboard queens = pos.Pieces(QUEEN, WHITE_INDEX); queens != 0; queens &= queens - 1) {
    const int q = LowestSquare(queens);
    const int f = (g_whiteSpanAndSides[q] & whitePawns) != 0 ? 7 : g_fileDistance[q][blackKing];
    pos.kingAttackWeight[WHITE_INDEX] += std::max(QUEEN_FILE_WEIGHT[f], QUEEN_DISTANCE_WEIGHT[g_distance[q][blackKing]]);
    score += 2 * PopCount(g_kingAttacks[q] & ~pos.whitePieces);
    if (PopCount(whitePawns) > 4 && awayFromKing(q, whiteKing)) score -= 8;
  }
  for (Bitboard queens = pos.Pieces(QUEEN, BLACK_INDEX); queens != 0; queens &= queens - 1) {
    const int q = LowestSquare(queens);
    const int f = (g_blackSpanAndSides[q] & blackPawns) != 0 ? 7 : g_fileDistance[q][whiteKing];
    pos.kingAttackWeight[BLACK_INDEX] += std::max(QUEEN_FILE_WEIGHT[f], QUEEN_DISTANCE_WEIGHT[g_distance[q][whiteKing]]);
    score -= 2 * PopCount(g_kingAttacks[q] & ~pos.blackPieces);
    if (PopCount(blackPawns) > 4 && awayFromKing(q, blackKing)) score += 8;
  }
  return score;
}

// The root side (the side to move at even plies, the other at odd plies;
// ply -1 from outside the search is odd) pays without its queen and gains
// while all sixteen pawns stand.
template <bool WithQueenPart = true>
int RootSideBias(const CPosition& pos, int ply) {
  const bool rootIsWhite = (ply & 1) == 0 ? pos.sideToMove == WHITE : pos.sideToMove != WHITE;
  const bool allPawns = PopCount(pos.Pieces(PAWN, WHITE_INDEX) | pos.Pieces(PAWN, BLACK_INDEX)) == 16;
  const int rootIndex = rootIsWhite ? WHITE_INDEX : BLACK_INDEX;
  int bias = 0;
  if (WithQueenPart && pos.Pieces(QUEEN, rootIndex) == 0) bias -= 30;
  if (allPawns) bias += 20;
  return rootIsWhite ? bias : -bias;
}

// Most advanced pawn of `pawnsOnFile` for its owner.
int MostAdvanced(Bitboard pawnsOnFile, bool white) {
  return white ? HighestSquare(pawnsOnFile) : LowestSquare(pawnsOnFile);
}

// Arithmetic shift: divides by 8 rounding toward minus infinity.
// (Release 2.76 does without it.)
[[maybe_unused]] constexpr int ScaleDown(int score) { return score >> 3; }

// The score of a side that cannot win: shrunk toward the king placement, or
// in 2.76 replaced by it.
int NoWinScore(const CPosition& pos, int score) {
  if constexpr (NO_WIN_SCORE_IS_KING_PLACEMENT) {
    return pos.EvaluateKingPlacement();
  } else {
    return ScaleDown(score + pos.EvaluateKingPlacement());
  }
}

}  // namespace

int CPosition::Evaluate(int alpha, int beta, int ply) {
  const bool whiteToMove = sideToMove == WHITE;
  const Bitboard whitePawns = Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = Pieces(PAWN, BLACK_INDEX);
  const bool whiteQueen = Pieces(QUEEN, WHITE_INDEX) != 0;
  const bool blackQueen = Pieces(QUEEN, BLACK_INDEX) != 0;

  int base = (material[WHITE_INDEX] + pstSum[WHITE_INDEX]) - (material[BLACK_INDEX] + pstSum[BLACK_INDEX]);

  lowMaterial = ((pieceUnits[WHITE_INDEX] <= 13 && pieceUnits[BLACK_INDEX] <= 13) ||
                 (pieceUnits[WHITE_INDEX] <= 16 && pieceUnits[BLACK_INDEX] <= 16 && !whiteQueen && !blackQueen))
                    ? 1
                    : 0;
  winChances = WIN_CHANCE_BOTH;

  if (lowMaterial != 0) {
    // A bare king with no square to go to: stalemate if it is not in check,
    // and the check case is left to the search.
    const int us = ColourIndexOf(sideToMove);
    if (material[us] == BARE_KING_MATERIAL) {
      const int them = whiteToMove ? BLACK : WHITE;
      bool boxedIn = true;
      for (Bitboard squares = g_kingAttacks[kingSquare[us]]; squares != 0; squares &= squares - 1) {
        if (!IsSquareAttacked(LowestSquare(squares), them)) {
          boxedIn = false;
          break;
        }
      }
      if (boxedIn) return 0;
    }
    winChances = GetWinChances();
    if (winChances == 0) {
      const int score = NoWinScore(*this, base);
      return whiteToMove ? score : -score;
    }
  }

  base += MaterialImbalance(*this);

  if ((whitePawns | blackPawns) == 0) {
    int score = base + EvaluateLoneKing();
    if ((score > 0 && (winChances & WIN_CHANCE_WHITE) == 0) || (score < 0 && (winChances & WIN_CHANCE_BLACK) == 0))
      score = NoWinScore(*this, score);
    return whiteToMove ? score : -score;
  }

  base += TrappedBishops(board);
  base += EvaluatePawns();
  base += EvaluatePassedPawns();
  if (moveCount / 2 <= 20) base += EvaluateDevelopment();
  if (lowMaterial == 0) base += EvaluateKingSafety(ply);
  const int lazyBase = base;

  if (winChances == WIN_CHANCE_BOTH) {
    const int s = whiteToMove ? base : -base;
    const int m = g_lazyMargin;
    if (s - m >= beta) {
      CountLazyCutoff();
      return s - m;
    }
    if (s + m <= alpha) {
      CountLazyCutoff();
      return s + m;
    }
  }

  int score = base;
  if constexpr (HAS_OLD_EVALUATION) {
    if (lowMaterial == 0) score += EvaluateKingZoneTerm() + RootSideBias<ROOT_BIAS_HAS_QUEEN_PART>(*this, ply);
    if constexpr (HAS_PAWN_PATTERN_TERM) score += EvaluatePawnPatternTerm();
    score += EvaluateBishops();
    score += EvaluateRooks();
    if constexpr (HAS_MOBILITY_TERM) score += EvaluateMobilityTerm();
    if (lowMaterial != 0) score += EvaluateKingPlacement();
  } else {
    // The piece terms add to the weights in every material class, though only
    // positions outside low material score them; clearing them every time
    // keeps a long endgame search from running the sums past the int range.
    kingAttackWeight[WHITE_INDEX] = 0;
    kingAttackWeight[BLACK_INDEX] = 0;

    score += EvaluateKnights();
    score += EvaluateBishops();
    score += EvaluateRooks();
    score += QueenTerms(*this);

    if (lowMaterial == 0) {
      score += KingAttackScore(kingAttackWeight[WHITE_INDEX]) - KingAttackScore(kingAttackWeight[BLACK_INDEX]);
      score += RootSideBias(*this, ply);
    } else {
      score += EvaluateKingPlacement();
    }

    const Bitboard whiteBishops = Pieces(BISHOP, WHITE_INDEX);
    const Bitboard blackBishops = Pieces(BISHOP, BLACK_INDEX);
    if (pieceUnits[WHITE_INDEX] == 3 && pieceUnits[BLACK_INDEX] == 3 && whiteBishops != 0 && blackBishops != 0 &&
        SQUARE_COLOUR[LowestSquare(whiteBishops)] != SQUARE_COLOUR[LowestSquare(blackBishops)]) {
      score = (score + material[WHITE_INDEX] - material[BLACK_INDEX]) / 2;
    }
  }

  if (winChances != WIN_CHANCE_BOTH &&
      ((score > 0 && (winChances & WIN_CHANCE_WHITE) == 0) || (score < 0 && (winChances & WIN_CHANCE_BLACK) == 0)))
    score = NoWinScore(*this, score);

  g_lazyMargin = std::max<int>(g_lazyMargin, std::abs(score - lazyBase));
  g_deltaMargin = std::max<int>(g_deltaMargin, std::abs(score - (material[WHITE_INDEX] - material[BLACK_INDEX])));

  return whiteToMove ? score : -score;
}

int CPosition::GetWinChances() const {
  const Bitboard whitePawns = Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = Pieces(PAWN, BLACK_INDEX);
  const int whiteUnits = pieceUnits[WHITE_INDEX];
  const int blackUnits = pieceUnits[BLACK_INDEX];
  const int whiteMinors = minorCount[WHITE_INDEX];
  const int blackMinors = minorCount[BLACK_INDEX];
  const int whiteMajors = majorWeight[WHITE_INDEX];
  const int blackMajors = majorWeight[BLACK_INDEX];
  int e = WIN_CHANCE_BOTH;

  if (whiteMajors == blackMajors) {
    // One minor piece up without pawns does not win.
    if (whitePawns == 0 && whiteMinors - blackMinors == 1) e = WIN_CHANCE_BLACK;
    if (blackPawns == 0 && blackMinors - whiteMinors == 1) e &= WIN_CHANCE_WHITE;
    if (e != WIN_CHANCE_BOTH) return e;
  } else {
    // An exchange of major for minor pieces: the side with the majors wins
    // only with pawns.
    if (whiteMajors > blackMajors) {
      if (whiteMajors - blackMajors == blackMinors - whiteMinors)
        return whitePawns == 0 ? WIN_CHANCE_BLACK : WIN_CHANCE_BOTH;
    } else if (blackMajors - whiteMajors == whiteMinors - blackMinors) {
      return blackPawns == 0 ? WIN_CHANCE_WHITE : WIN_CHANCE_BOTH;
    }
    return WIN_CHANCE_BOTH;
  }

  if (whiteUnits == 0 && blackUnits == 0 && (whitePawns & FILES_B_TO_G_BB) != 0 &&
      (blackPawns & FILES_B_TO_G_BB) != 0)
    return WIN_CHANCE_BOTH;
  if (blackUnits == 0 && (blackPawns == 0 || (PopCount(blackPawns) == 1 && whiteUnits > 0))) e &= WIN_CHANCE_WHITE;
  if (whiteUnits == 0 && (whitePawns == 0 || (PopCount(whitePawns) == 1 && blackUnits > 0))) e &= WIN_CHANCE_BLACK;

  const int whiteKing = kingSquare[WHITE_INDEX];
  const int blackKing = kingSquare[BLACK_INDEX];
  const Bitboard whiteBishops = Pieces(BISHOP, WHITE_INDEX);
  const Bitboard blackBishops = Pieces(BISHOP, BLACK_INDEX);

  // Rook pawns with at most a bishop: the defending king in the corner holds
  // unless the bishop controls the promotion square.
  if (whitePawns != 0 && (whitePawns & ~ROOK_FILES_BB) == 0 &&
      (whiteUnits == 0 || (whiteUnits == 3 && Pieces(KNIGHT, WHITE_INDEX) == 0))) {
    const bool aPawn = (whitePawns & FILE_A_BB) != 0;
    const bool hPawn = (whitePawns & FILE_H_BB) != 0;
    bool apply = !(whiteUnits == 0 && aPawn && hPawn);
    if (whiteBishops != 0) {
      const bool light = (whiteBishops & LIGHT_SQUARES) != 0;
      const bool defenderDark = (blackBishops & DARK_SQUARES) != 0;
      if ((light && aPawn) || (!light && !defenderDark && hPawn) || (!light && defenderDark && aPawn)) apply = false;
    }
    if (apply) {
      const int corner = aPawn ? A8 : H8;
      const Bitboard filePawns = whitePawns & (aPawn ? FILE_A_BB : FILE_H_BB);
      const int dB = g_distance[blackKing][corner];
      if (dB <= 1) {
        e &= WIN_CHANCE_BLACK;
      } else {
        const int dW = g_distance[whiteKing][corner];
        const int dP = g_distance[MostAdvanced(filePawns, true)][corner];
        if (sideToMove == BLACK) {
          if (dB <= dP && dB < dW) e &= WIN_CHANCE_BLACK;
        } else if (dB < dW - 1 && dB <= dP - 1) {
          e &= WIN_CHANCE_BLACK;
        }
      }
    }
  }
  if (blackPawns != 0 && (blackPawns & ~ROOK_FILES_BB) == 0 &&
      (blackUnits == 0 || (blackUnits == 3 && Pieces(KNIGHT, BLACK_INDEX) == 0))) {
    const bool aPawn = (blackPawns & FILE_A_BB) != 0;
    const bool hPawn = (blackPawns & FILE_H_BB) != 0;
    bool apply = !(blackUnits == 0 && aPawn && hPawn);
    if (blackBishops != 0) {
      const bool dark = (blackBishops & DARK_SQUARES) != 0;
      const bool defenderLight = (whiteBishops & LIGHT_SQUARES) != 0;
      if ((dark && aPawn) || (!dark && !defenderLight && hPawn) || (!dark && defenderLight && aPawn)) apply = false;
    }
    if (apply) {
      const int corner = aPawn ? A1 : H1;
      const Bitboard filePawns = blackPawns & (aPawn ? FILE_A_BB : FILE_H_BB);
      const int dW = g_distance[whiteKing][corner];
      if (dW <= 1) {
        e &= WIN_CHANCE_WHITE;
      } else {
        const int dB = g_distance[blackKing][corner];
        const int dP = g_distance[MostAdvanced(filePawns, false)][corner];
        // One tempo more for the defender than against a white rook pawn.
        if (sideToMove == BLACK) {
          if (dW < dB && dW <= dP) e &= WIN_CHANCE_WHITE;
        } else if (dW <= dB && dW <= dP + 1) {
          e &= WIN_CHANCE_WHITE;
        }
      }
    }
  }

  if (whitePawns == 0 || blackPawns == 0) {
    const Bitboard whiteKnights = Pieces(KNIGHT, WHITE_INDEX);
    const Bitboard blackKnights = Pieces(KNIGHT, BLACK_INDEX);
    if (whitePawns == 0 && whiteUnits == 6 && blackUnits == 3) {
      if (whiteKnights != 0 || (PopCount(whiteBishops) == 2 && blackKnights == 0)) e &= WIN_CHANCE_BLACK;
    } else if (blackPawns == 0 && blackUnits == 6 && whiteUnits == 3) {
      if (blackKnights != 0 || (PopCount(blackBishops) == 2 && whiteKnights == 0)) e &= WIN_CHANCE_WHITE;
    }
    // Two knights cannot force mate.
    if (whitePawns == 0 && whiteUnits == 6 && whiteBishops == 0 && blackUnits == 0 && blackPawns == 0)
      e &= WIN_CHANCE_BLACK;
    if (blackPawns == 0 && blackUnits == 6 && blackBishops == 0 && whiteUnits == 0 && whitePawns == 0)
      e &= WIN_CHANCE_WHITE;
  }
  return e;
}

int CPosition::EvaluateKingPlacement() const {
  const Bitboard pawns = Pieces(PAWN, WHITE_INDEX) | Pieces(PAWN, BLACK_INDEX);
  const bool queenSide = (pawns & FILES_A_TO_D_BB) != 0;
  const bool kingSide = (pawns & FILES_E_TO_H_BB) != 0;
  const int wing = queenSide == kingSide ? WING_BOTH : kingSide ? WING_KINGSIDE : WING_QUEENSIDE;
  return KING_PLACEMENT[WHITE_INDEX][wing][kingSquare[WHITE_INDEX]] -
         KING_PLACEMENT[BLACK_INDEX][wing][kingSquare[BLACK_INDEX]];
}

int CPosition::EvaluateLoneKing() const {
  const int whiteKing = kingSquare[WHITE_INDEX];
  const int blackKing = kingSquare[BLACK_INDEX];
  const int closeness = 15 * (2 - g_distance[whiteKing][blackKing]);
  const Bitboard whiteBishops = Pieces(BISHOP, WHITE_INDEX);
  const Bitboard blackBishops = Pieces(BISHOP, BLACK_INDEX);
  if (pieceUnits[WHITE_INDEX] == 6 && pieceUnits[BLACK_INDEX] == 0 && whiteBishops != 0 &&
      Pieces(KNIGHT, WHITE_INDEX) != 0) {
    const int colour = (whiteBishops & DARK_SQUARES) != 0 ? DARK : LIGHT;
    return KBN_CORNER[colour][blackKing] + closeness;
  }
  if (pieceUnits[BLACK_INDEX] == 6 && pieceUnits[WHITE_INDEX] == 0 && blackBishops != 0 &&
      Pieces(KNIGHT, BLACK_INDEX) != 0) {
    const int colour = (blackBishops & DARK_SQUARES) != 0 ? DARK : LIGHT;
    return -(KBN_CORNER[colour][whiteKing] + closeness);
  }
  if (material[WHITE_INDEX] > material[BLACK_INDEX]) return LONE_KING_EDGE[blackKing] + closeness;
  if (material[WHITE_INDEX] < material[BLACK_INDEX]) return -(LONE_KING_EDGE[whiteKing] + closeness);
  return 0;
}
