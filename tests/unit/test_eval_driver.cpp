// The evaluation driver: early returns, win chances and scaling, the lone
// king, the lazy cut-off, the root-side bias and the step order.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/eval.h"
#include "eval_support.h"

namespace {

using eval_test::EvalTest;
using eval_test::Place;
using eval_test::PlaceStart;

constexpr int FULL_LOW = -INFINITE_SCORE;
constexpr int FULL_HIGH = INFINITE_SCORE;

int FullEval(CPosition& pos, int ply = 0) {
  g_lazyMargin = 100;
  g_deltaMargin = 100;
  g_pawnsTable.Clear();
  return pos.Evaluate(FULL_LOW, FULL_HIGH, ply);
}

// --- Bare king and low material ------------------------------------------------

TEST_F(EvalTest, BareKingWithoutASquareScoresZero) {
  CPosition pos;
  // g1, g2 and h2 are all covered by the king on f2 and the queen on g3.
  Place(pos, "Kh1 kf2 qg3");
  EXPECT_EQ(FullEval(pos), 0);
  // In check from h3 with no flight square: still 0, check is not looked at.
  Place(pos, "Kh1 kf2 qh3");
  EXPECT_EQ(FullEval(pos), 0);
  // With h2 free the position is scored.
  Place(pos, "Kh1 kf2 qg4");
  EXPECT_NE(FullEval(pos), 0);
}

TEST_F(EvalTest, KingAndBishopCannotWin) {
  CPosition pos;
  Place(pos, "Kd4 Bd3 kh8");
  // base 300 + 6, lone king 100 - 30 = 376 > 0 while White cannot win:
  // (376 + king placement 40 - (-50)) >> 3 = 466 >> 3.
  EXPECT_EQ(FullEval(pos), 58);
  EXPECT_EQ(pos.winChances, WIN_CHANCE_BLACK);
}

TEST_F(EvalTest, TwoKnightsAgainstABareKingReturnFromTheWinChanceTest) {
  CPosition pos;
  // Neither side can win: (base 612 + king placement 90) >> 3.
  Place(pos, "Kd4 Nc3 Nf3 kh8");
  EXPECT_EQ(FullEval(pos), 87);
  EXPECT_EQ(pos.winChances, 0);
  Place(pos, "Kd4 Nc3 Nf3 kh8", BLACK);
  EXPECT_EQ(FullEval(pos), -87);
  // The shift rounds toward minus infinity: the black version is -702 >> 3.
  Place(pos, "Kh1 kd5 nc6 nf6");
  EXPECT_EQ(FullEval(pos), -88);
}

TEST_F(EvalTest, PawnlessPositionUsesTheLoneKingAndLeavesTheMargins) {
  CPosition pos;
  // Rook 500, imbalance +120 (a major up, minors equal), lone king on h8
  // 100 + 15 x (2 - 4).
  Place(pos, "Kd4 Ra1 kh8");
  g_pawnsTable.Clear();
  g_lazyMargin = 100;
  g_deltaMargin = 100;
  EXPECT_EQ(pos.Evaluate(FULL_LOW, FULL_HIGH, 0), 500 + 120 + 70);
  EXPECT_EQ(g_lazyMargin, 100);
  EXPECT_EQ(g_deltaMargin, 100);
  Place(pos, "Kd4 Ra1 kh8", BLACK);
  EXPECT_EQ(FullEval(pos), -(500 + 120 + 70));
}

TEST_F(EvalTest, LoneKingAgainstBishopAndKnightIsDrivenToTheBishopsCorner) {
  CPosition pos;
  // Dark c1 bishop: a1 is its corner (100); light d1 bishop: a1 scores 30.
  // Kings three apart: 15 x (2 - 3).
  Place(pos, "Kd4 Bc1 Nb1 ka1");
  EXPECT_EQ(pos.EvaluateLoneKing(), 100 - 15);
  Place(pos, "Kd4 Bd1 Nb1 ka1");
  EXPECT_EQ(pos.EvaluateLoneKing(), 30 - 15);
  Place(pos, "Kd4 Bd1 Nb1 kh1");  // h1 is the light corner; kings four apart
  EXPECT_EQ(pos.EvaluateLoneKing(), 100 - 30);
}

TEST_F(EvalTest, KingPlacementFollowsThePawnWings) {
  CPosition pos;
  // No pawns: both wings table; king e1 -30, black king e8 (mirror) -30.
  Place(pos, "Ke1 ke8");
  EXPECT_EQ(pos.EvaluateKingPlacement(), 0);
  // King-side pawns only: white king e4 +30, black king a8 -> entry of a1, -90.
  Place(pos, "Ke4 Ph2 ka8");
  EXPECT_EQ(pos.EvaluateKingPlacement(), 30 + 90);
  // Queen-side pawns only: e2 is -20 there (not the mirror's -30).
  Place(pos, "Ke2 Pa2 kd5");
  EXPECT_EQ(pos.EvaluateKingPlacement(), -20 - 30);
}

// --- Win chances ---------------------------------------------------------------------

struct WinCase {
  const char* name;
  const char* pieces;
  std::uint8_t side;
  int expected;
};

class WinChances : public EvalTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinChances, FollowTheMaterial) {
  CPosition pos;
  Place(pos, GetParam().pieces, GetParam().side);
  EXPECT_EQ(pos.GetWinChances(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WinChances,
    ::testing::Values(
        WinCase{"KingAndBishop", "Kd4 Bd3 kh8", WHITE, WIN_CHANCE_BLACK},
        WinCase{"TwoKnights", "Kd4 Nc3 Nf3 kh8", WHITE, 0},
        WinCase{"TwoBishopsWin", "Kd4 Bc3 Bd3 kh8", WHITE, WIN_CHANCE_WHITE},
        WinCase{"PawnEndingCentreFiles", "Ke1 Pb4 ke8 pg5", WHITE, WIN_CHANCE_BOTH},
        WinCase{"RookForMinorWithoutPawns", "Kd4 Rd1 kh8 nc6", WHITE, WIN_CHANCE_BLACK},
        WinCase{"RookForMinorWithPawns", "Kd4 Rd1 Pa2 kh8 nc6", WHITE, WIN_CHANCE_BOTH},
        // Light bishop with the a-pawn controls a8: the rook-pawn rule is off.
        WinCase{"RookPawnRightBishop", "Kc1 Pa6 Bd3 kb8", WHITE, WIN_CHANCE_WHITE},
        // Dark bishop: the defending king next to a8 holds.
        WinCase{"RookPawnWrongBishop", "Kc1 Pa6 Be3 kb8", WHITE, 0},
        // Bare rook pawn a5, white king far: king c6 (2 from a8) is in time
        // with White to move, d5 (3) only with Black to move.
        WinCase{"RookPawnDefenderInTime", "Kh1 Pa5 kc6", WHITE, 0},
        WinCase{"RookPawnDefenderLate", "Kh1 Pa5 kd5", WHITE, WIN_CHANCE_WHITE},
        WinCase{"RookPawnDefenderToMove", "Kh1 Pa5 kd5", BLACK, 0},
        // The black rook pawn grants the defender one tempo more: the colour
        // flip of "RookPawnDefenderLate" is a draw.
        WinCase{"BlackRookPawnExtraTempo", "Kd4 kh8 pa4", BLACK, 0},
        WinCase{"BlackRookPawnDefenderFar", "Ka8 kh8 pa4", BLACK, WIN_CHANCE_BLACK}),
    [](const ::testing::TestParamInfo<WinCase>& info) { return std::string(info.param.name); });

// --- Lazy cut-off, bias, development window -------------------------------------------

TEST_F(EvalTest, LazyCutOffIncludesTheBoundary) {
  CPosition pos;
  PlaceStart(pos);
  // The initial array has a lazy base of 0 and a full score of +20 (the
  // root side has all sixteen pawns); the margin is 100.
  EXPECT_EQ(FullEval(pos), 20);
  g_lazyMargin = 100;
  EXPECT_EQ(pos.Evaluate(FULL_LOW, -100, 0), -100);  // s - m = beta
  g_lazyMargin = 100;
  EXPECT_EQ(pos.Evaluate(FULL_LOW, -99, 0), 20);
  g_lazyMargin = 100;
  EXPECT_EQ(pos.Evaluate(100, FULL_HIGH, 0), 100);  // s + m = alpha
  g_lazyMargin = 100;
  EXPECT_EQ(pos.Evaluate(99, FULL_HIGH, 0), 20);
}

TEST_F(EvalTest, LazyReturnLeavesTheMarginsAndFullEvaluationRaisesThem) {
  CPosition pos;
  Place(pos, "Ke1 Qd1 Ra1 Rh1 Nb1 Pa2 Pb2 Pc2 Pd4 Pf2 Pg2 Ph2 ke8 qd8 ra8 rh8 nb8 pa7 pb7 pc7 pd7 pf7 pg7 ph7");
  g_pawnsTable.Clear();
  g_lazyMargin = 1;
  g_deltaMargin = 1;
  pos.Evaluate(FULL_HIGH - 1, FULL_HIGH, 0);  // far above the window: lazy
  EXPECT_EQ(g_lazyMargin, 1);
  EXPECT_EQ(g_deltaMargin, 1);
  const int score = pos.Evaluate(FULL_LOW, FULL_HIGH, 0);
  // The delta margin takes the whole positional part of the score.
  EXPECT_EQ(g_deltaMargin, std::max(1, std::abs(score)));
  EXPECT_GT(g_lazyMargin, 1);
}

TEST_F(EvalTest, RootSideBiasDependsOnPlyParity) {
  CPosition pos;
  PlaceStart(pos);
  EXPECT_EQ(FullEval(pos, 0) - FullEval(pos, 1), 40);
  EXPECT_EQ(FullEval(pos, -1), FullEval(pos, 1));
  EXPECT_EQ(FullEval(pos, 2), FullEval(pos, 0));
  // Without the root side's queen: -30 for it (+20 for the pawns still).
  Place(pos,
        "Ra1 Nb1 Bc1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 "
        "ra8 nb8 bc8 ke8 bf8 ng8 rh8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7");
  EXPECT_EQ(FullEval(pos, 0) - FullEval(pos, 1), 2 * (20 - 30));
}

TEST_F(EvalTest, DevelopmentCountsUpToMoveCountFortyOne) {
  CPosition pos;
  PlaceStart(pos);
  pos.RemovePiece(D1);
  pos.PutPiece(F3, QUEEN);
  ASSERT_EQ(pos.EvaluateDevelopment(), -12);
  pos.moveCount = 41;
  const int with = FullEval(pos);
  pos.moveCount = 42;
  const int without = FullEval(pos);
  EXPECT_EQ(with - without, -12);
}

TEST_F(EvalTest, OppositeBishopsHalveAllButTheMaterial) {
  CPosition pos;
  // Light d3 against dark c5, White two pawns up; both sides still win
  // (not a rook-pawn case), low material.
  Place(pos, "Kf1 Bd3 Pa4 Pb3 Pe4 Pg2 kf8 bc5 pa6 pg7");
  const int result = FullEval(pos);
  ASSERT_EQ(pos.lowMaterial, 1);
  ASSERT_EQ(pos.winChances, WIN_CHANCE_BOTH);

  // The same white-view sum that the driver forms before the halving.
  g_pawnsTable.Clear();
  int before = (pos.material[0] + pos.pstSum[0]) - (pos.material[1] + pos.pstSum[1]);
  before += pos.EvaluatePawns();
  before += pos.EvaluatePassedPawns();
  before += pos.EvaluateDevelopment();
  before += pos.EvaluateKnights() + pos.EvaluateBishops() + pos.EvaluateRooks();
  before += pos.EvaluateKingPlacement();
  const int materialDifference = pos.material[0] - pos.material[1];
  ASSERT_EQ(materialDifference, 200);
  EXPECT_EQ(result, (before + materialDifference) / 2);
  EXPECT_NE(result, before);
}

TEST_F(EvalTest, KingAttackWeightsStartAfreshInLowMaterialToo) {
  // Low material: the weights are not scored, but the piece terms still add
  // to them. Left over from earlier calls they would grow with every
  // evaluation of a long endgame search until the int overflows.
  CPosition pos;
  Place(pos, "Kg1 Rf7 Ne6 Pa2 kg8 pa7");
  pos.kingAttackWeight[WHITE_INDEX] = INT_MAX - 2;
  pos.kingAttackWeight[BLACK_INDEX] = INT_MAX - 2;
  FullEval(pos);
  ASSERT_EQ(pos.lowMaterial, 1);
  EXPECT_GT(pos.kingAttackWeight[WHITE_INDEX], 0);
  EXPECT_LT(pos.kingAttackWeight[WHITE_INDEX], 120);
  EXPECT_EQ(pos.kingAttackWeight[BLACK_INDEX], 0);
}

}  // namespace
