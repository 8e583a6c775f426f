// Pawn structure (cached per pawn key in the pawn hash) and passed pawns.
#include <algorithm>

#include "core/bitboard.h"
#include "core/eval.h"
#include "core/position.h"
#include "core/tables.h"
#include "core/transp.h"
#include "releases/r6_15/eval_old.h"

namespace {

// Doubled penalty by the pawns of one colour on a file. A hand-built position
// may hold more pawns on a file than a game can (pawns on the first or last
// rank); those read the last entry.
int DoubledPenalty(Bitboard ownPawnsOnFile) {
  return DOUBLED_PAWN_PENALTY[static_cast<std::size_t>(std::min(PopCount(ownPawnsOnFile), 7))];
}

}  // namespace

// White-view pawn-structure score; fills passedPawns. The structure depends on
// the pawns only, except that lowMaterial spares passers the isolated,
// backward and doubled tests; the hash is keyed on the pawns alone, so a
// cached score is reused whatever lowMaterial is now. The earlier releases
// spare no pawn, count a pawn backward without looking at the square in
// front of it, and (2.76) add the passer pairs here.
int CPosition::EvaluatePawns() {
  passedPawns[WHITE_INDEX] = 0;
  passedPawns[BLACK_INDEX] = 0;
  const Bitboard whitePawns = Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = Pieces(PAWN, BLACK_INDEX);

  // Unsized (no InitHashTables yet): compute without the cache.
  const bool cached = g_pawnsTable.count > 0;
  if (cached) {
    if (const CPawnsEntry* entry = g_pawnsTable.Probe(pawnKey)) {
      passedPawns[WHITE_INDEX] = entry->passers & whitePawns;
      passedPawns[BLACK_INDEX] = entry->passers & blackPawns;
      return entry->score;
    }
  }

  int s = 0;
  for (Bitboard pawns = whitePawns; pawns != 0; pawns &= pawns - 1) {
    const int p = LowestSquare(pawns);
    if ((g_sideSquares[p] & whitePawns) != 0) s += DUO_BONUS;
    if ((g_whitePawnAttackers[p] & whitePawns) != 0) s += DEFENDED_PAWN_BONUS;
    if ((g_whitePassedSpan[p] & blackPawns) == 0 && (g_whiteFrontFile[p] & whitePawns) == 0) {
      passedPawns[WHITE_INDEX] |= g_squareMask[p];
      if (!HAS_OLD_EVALUATION && lowMaterial != 0) continue;
    }
    if ((g_adjacentFiles[p] & whitePawns) == 0) {
      s -= ISOLATED_PAWN_PENALTY;
    } else if ((g_blackSpanAndSides[p] & whitePawns) == 0 &&
               (HAS_OLD_EVALUATION || (g_whiteStopAttackers[p] & blackPawns) != 0) &&
               (g_squareFileMask[p] & blackPawns) == 0) {
      s -= BACKWARD_PAWN_PENALTY;
    }
    s -= DoubledPenalty(g_squareFileMask[p] & whitePawns);
  }
  for (Bitboard pawns = blackPawns; pawns != 0; pawns &= pawns - 1) {
    const int p = LowestSquare(pawns);
    if ((g_sideSquares[p] & blackPawns) != 0) s -= DUO_BONUS;
    if ((g_blackPawnAttackers[p] & blackPawns) != 0) s -= DEFENDED_PAWN_BONUS;
    if ((g_blackPassedSpan[p] & whitePawns) == 0 && (g_blackFrontFile[p] & blackPawns) == 0) {
      passedPawns[BLACK_INDEX] |= g_squareMask[p];
      if (!HAS_OLD_EVALUATION && lowMaterial != 0) continue;
    }
    if ((g_adjacentFiles[p] & blackPawns) == 0) {
      s += ISOLATED_PAWN_PENALTY;
    } else if ((g_whiteSpanAndSides[p] & blackPawns) == 0 &&
               (HAS_OLD_EVALUATION || (g_blackStopAttackers[p] & whitePawns) != 0) &&
               (g_squareFileMask[p] & whitePawns) == 0) {
      s += BACKWARD_PAWN_PENALTY;
    }
    s += DoubledPenalty(g_squareFileMask[p] & blackPawns);
  }

  if constexpr (PASSER_PAIRS_IN_PAWN_TERM) s += EvaluatePasserPairs(passedPawns[WHITE_INDEX], passedPawns[BLACK_INDEX]);

  if (cached) g_pawnsTable.Store(pawnKey, passedPawns[WHITE_INDEX] | passedPawns[BLACK_INDEX], s);
  return s;
}

// White-view score of the passers found by EvaluatePawns.
int CPosition::EvaluatePassedPawns() {
  int s = 0;
  const int whiteKing = kingSquare[WHITE_INDEX];
  const int blackKing = kingSquare[BLACK_INDEX];
  const Bitboard whitePassers = passedPawns[WHITE_INDEX];
  const Bitboard blackPassers = passedPawns[BLACK_INDEX];

  for (Bitboard passers = whitePassers; passers != 0; passers &= passers - 1) {
    const int p = LowestSquare(passers);
    const int r = RankOf(p);
    const int f = FileOf(p);
    s += PASSED_PAWN_BONUS[r];
    if (!PASSER_PAIRS_IN_PAWN_TERM && f < 7) {
      const Bitboard partners = whitePassers & g_fileMask[f + 1];
      if (partners != 0) {
        const int q = LowestSquare(partners);
        const int m = std::min(r, RankOf(q));
        s += CONNECTED_PASSER_BONUS[m];
        // Shifted masks: a pawn on the last rank has no square in front.
        const Bitboard inFront = (g_squareMask[p] | g_squareMask[q]) << 8;
        if (m >= 5 && pieceUnits[BLACK_INDEX] < 9 && (inFront & blackPieces) == 0) s += CONNECTED_FREE_PATH_BONUS;
      }
    }
    if (lowMaterial != 0 && g_distance[whiteKing][p] == 1 && RankOf(whiteKing) >= r) s += KING_SUPPORT_BONUS[r];
    if (pieceUnits[BLACK_INDEX] == 0) {
      const int d = g_whitePromotionDistance[p];
      const int k = g_distance[blackKing][g_whitePromotionSquare[p]];
      if (sideToMove == WHITE ? d < k : d + 1 < k) s += UNSTOPPABLE_PASSER_BONUS[d];
    }
  }

  for (Bitboard passers = blackPassers; passers != 0; passers &= passers - 1) {
    const int p = LowestSquare(passers);
    const int r = RankOf(p);
    const int ownRank = 7 - r;
    const int f = FileOf(p);
    s -= PASSED_PAWN_BONUS[ownRank];
    if (!PASSER_PAIRS_IN_PAWN_TERM && f < 7) {
      const Bitboard partners = blackPassers & g_fileMask[f + 1];
      if (partners != 0) {
        const int q = LowestSquare(partners);
        const int m = std::min(ownRank, 7 - RankOf(q));
        s -= CONNECTED_PASSER_BONUS[m];
        const Bitboard inFront = (g_squareMask[p] | g_squareMask[q]) >> 8;
        if (m >= 5 && pieceUnits[WHITE_INDEX] < 9 && (inFront & whitePieces) == 0) s -= CONNECTED_FREE_PATH_BONUS;
      }
    }
    if (lowMaterial != 0 && g_distance[blackKing][p] == 1 && RankOf(blackKing) <= r) s -= KING_SUPPORT_BONUS[ownRank];
    if (pieceUnits[WHITE_INDEX] == 0) {
      const int d = g_blackPromotionDistance[p];
      const int k = g_distance[whiteKing][g_blackPromotionSquare[p]];
      if (sideToMove == BLACK ? d < k : d + 1 < k) s -= UNSTOPPABLE_PASSER_BONUS[d];
    }
  }
  return s;
}
