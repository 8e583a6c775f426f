// Colour symmetry: on positions from seeded random games, every term that is
// defined the same way for both colours gives the negated white-view value
// for the colour-flipped position. Left out by name, because they are
// one-sided on purpose:
//   - the rook-pawn rule of the win chances (the defender of a black rook
//     pawn gets one tempo more), so GetWinChances is compared only where the
//     rule cannot apply;
//   - the second queen test of the king safety (it sees the black part after
//     the first test has charged it), so the king parts are compared before
//     it and the full evaluation only where it cannot fire (no queens, or
//     low material);
//   - the scaling of a side that cannot win (an arithmetic shift, which
//     rounds toward minus infinity), so the full evaluation is compared only
//     where both sides can still win.
#include <memory>
#include <vector>

#include "core/bitboard.h"
#include "core/eval.h"
#include "eval_support.h"

namespace {

using eval_test::ColourFlip;
using eval_test::EvalTest;

Bitboard FlipBoard(Bitboard b) {
  Bitboard flipped = 0;
  for (; b != 0; b &= b - 1) flipped |= Bitboard{1} << (LowestSquare(b) ^ 56);
  return flipped;
}

// The rook-pawn rule may apply to a side: pawns only on the rook files and
// no pieces but at most one bishop.
bool RookPawnRuleMayApply(const CPosition& pos, int index) {
  const Bitboard pawns = pos.Pieces(PAWN, index);
  const bool onlyRookPawns = pawns != 0 && (pawns & ~ROOK_FILES_BB) == 0;
  const bool fewPieces = pos.pieceUnits[index] == 0 || (pos.pieceUnits[index] == 3 && pos.Pieces(KNIGHT, index) == 0);
  return onlyRookPawns && fewPieces;
}

int SwapWinBits(int e) { return ((e & WIN_CHANCE_WHITE) != 0 ? WIN_CHANCE_BLACK : 0) | ((e & WIN_CHANCE_BLACK) != 0 ? WIN_CHANCE_WHITE : 0); }

class EvalSymmetry : public EvalTest {
 protected:
  static void SetUpTestSuite() {
    eval_test::EnsureEngineTables();
    positions_ = new std::vector<std::unique_ptr<CPosition>>(eval_test::RandomPlayoutPositions(60, 160, 4, 20261212));
  }
  static void TearDownTestSuite() {
    delete positions_;
    positions_ = nullptr;
  }
  static std::vector<std::unique_ptr<CPosition>>* positions_;
};

std::vector<std::unique_ptr<CPosition>>* EvalSymmetry::positions_ = nullptr;

TEST_F(EvalSymmetry, EnoughPositions) { EXPECT_GE(positions_->size(), 300U); }

TEST_F(EvalSymmetry, TermsMirror) {
  for (const auto& source : *positions_) {
    CPosition pos;
    pos.CopyFrom(*source);
    CPosition flip;
    ColourFlip(pos, flip);
    SCOPED_TRACE(pos.GetFen());

    // Material class as the driver sets it; the same for both by definition.
    g_pawnsTable.Clear();
    pos.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, 0);
    flip.lowMaterial = pos.lowMaterial;

    g_pawnsTable.Clear();
    const int pawns = pos.EvaluatePawns();
    g_pawnsTable.Clear();
    EXPECT_EQ(flip.EvaluatePawns(), -pawns);
    EXPECT_EQ(FlipBoard(pos.passedPawns[WHITE_INDEX]), flip.passedPawns[BLACK_INDEX]);
    EXPECT_EQ(FlipBoard(pos.passedPawns[BLACK_INDEX]), flip.passedPawns[WHITE_INDEX]);
    EXPECT_EQ(flip.EvaluatePassedPawns(), -pos.EvaluatePassedPawns());

    EXPECT_EQ(flip.EvaluateDevelopment(), -pos.EvaluateDevelopment());
    EXPECT_EQ(flip.CountBlackKingAttacks(), pos.CountWhiteKingAttacks());
    EXPECT_EQ(flip.CountWhiteKingAttacks(), pos.CountBlackKingAttacks());
    EXPECT_EQ(flip.EvaluateBlackKingSafety(), -pos.EvaluateWhiteKingSafety());
    EXPECT_EQ(flip.EvaluateWhiteKingSafety(), -pos.EvaluateBlackKingSafety());

    pos.kingAttackWeight[0] = pos.kingAttackWeight[1] = 0;
    flip.kingAttackWeight[0] = flip.kingAttackWeight[1] = 0;
    EXPECT_EQ(flip.EvaluateKnights(), -pos.EvaluateKnights());
    EXPECT_EQ(flip.EvaluateBishops(), -pos.EvaluateBishops());
    EXPECT_EQ(flip.EvaluateRooks(), -pos.EvaluateRooks());
    EXPECT_EQ(flip.kingAttackWeight[BLACK_INDEX], pos.kingAttackWeight[WHITE_INDEX]);
    EXPECT_EQ(flip.kingAttackWeight[WHITE_INDEX], pos.kingAttackWeight[BLACK_INDEX]);

    EXPECT_EQ(flip.EvaluateKingPlacement(), -pos.EvaluateKingPlacement());
    EXPECT_EQ(flip.EvaluateLoneKing(), -pos.EvaluateLoneKing());
    if (!RookPawnRuleMayApply(pos, WHITE_INDEX) && !RookPawnRuleMayApply(pos, BLACK_INDEX)) {
      EXPECT_EQ(flip.GetWinChances(), SwapWinBits(pos.GetWinChances()));
    }
  }
}

TEST_F(EvalSymmetry, FullEvaluationMirrors) {
  int compared = 0;
  for (const auto& source : *positions_) {
    CPosition pos;
    pos.CopyFrom(*source);
    CPosition flip;
    ColourFlip(pos, flip);
    SCOPED_TRACE(pos.GetFen());
    const bool queens = (pos.Pieces(QUEEN, WHITE_INDEX) | pos.Pieces(QUEEN, BLACK_INDEX)) != 0;
    if (RookPawnRuleMayApply(pos, WHITE_INDEX) || RookPawnRuleMayApply(pos, BLACK_INDEX)) continue;

    for (int ply : {0, 1}) {
      eval_test::ResetMargins();
      g_pawnsTable.Clear();
      const int score = pos.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, ply);
      if (pos.winChances != WIN_CHANCE_BOTH || (queens && pos.lowMaterial == 0)) continue;
      eval_test::ResetMargins();
      g_pawnsTable.Clear();
      EXPECT_EQ(flip.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, ply), score) << "ply " << ply;
      ++compared;
    }
  }
  EXPECT_GE(compared, 100);
}

}  // namespace
