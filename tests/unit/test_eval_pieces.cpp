// Development, king safety and the knight, bishop and rook terms.
#include "core/eval.h"
#include "eval_support.h"

namespace {

using eval_test::EvalTest;
using eval_test::Place;
using eval_test::PlaceStart;

// --- Development ---------------------------------------------------------------

TEST_F(EvalTest, DevelopmentOfTheInitialArrayCancels) {
  CPosition pos;
  PlaceStart(pos);
  EXPECT_EQ(pos.EvaluateDevelopment(), 0);
  // White alone: d2/c1 -20, e2/f1 -20, d2+e2 -20; Black's queen is not on
  // d8 (+12).
  Place(pos,
        "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 ke8");
  EXPECT_EQ(pos.EvaluateDevelopment(), -60 + 12);
}

struct TermCase {
  const char* name;
  const char* pieces;
  int expected;
};

class Development : public EvalTest, public ::testing::WithParamInterface<TermCase> {};

TEST_P(Development, ScoresThePatterns) {
  CPosition pos;
  Place(pos, GetParam().pieces);
  EXPECT_EQ(pos.EvaluateDevelopment(), GetParam().expected);
}

// Both queens stand at home in every case, so only the pattern under test counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, Development,
    ::testing::Values(TermCase{"QueenAway", "Qd3 Ke1 qd8 ke8", -12},
                      TermCase{"BlockedBishopWithPieceOnD3", "Qd1 Ke1 Pd2 Bc1 Nd3 qd8 ke8", -20 - 12},
                      TermCase{"BishopBehindE3", "Qd1 Ke1 Pe3 Bd2 qd8 ke8", -12},
                      TermCase{"QueenPawnOpeningKnightBlocksC", "Qd1 Ke1 Pc2 Pd4 Nc3 qd8 ke8", -6},
                      TermCase{"KingStepsInFrontOfRook", "Qd1 Kf1 Rh1 qd8 ke8", -30},
                      TermCase{"BlackKingStepsInFrontOfRook", "Qd1 Ke1 qd8 kg8 rh8", 30},
                      TermCase{"RookShutInOnA1", "Qd1 Kb1 Ra1 qd8 ke8", -30}),
    [](const ::testing::TestParamInfo<TermCase>& info) { return std::string(info.param.name); });

// --- Rooks ---------------------------------------------------------------------------

int RookScore(const char* pieces, int lowMaterial = 0) {
  CPosition pos;
  Place(pos, pieces);
  pos.lowMaterial = lowMaterial;
  g_pawnsTable.Clear();
  pos.EvaluatePawns();
  pos.kingAttackWeight[0] = pos.kingAttackWeight[1] = 0;
  return pos.EvaluateRooks();
}

TEST_F(EvalTest, RookBoxedInByItsOwnKingCostsInBothTerms) {
  // Rook a1, king b1: no square beside the rook is usable (-30), and the
  // development pattern charges the same king and rook (-30).
  CPosition pos;
  Place(pos, "Kb1 Ra1 Pa2 Qd1 kg8 qd8 pg7");
  EXPECT_EQ(RookScore("Kb1 Ra1 Pa2 Qd1 kg8 qd8 pg7"), -30);
  EXPECT_EQ(pos.EvaluateDevelopment(), -30);
}

TEST_F(EvalTest, RooksOnTheSeventhSupportEachOther) {
  // Each rook: open file +12, seventh rank with the king on the eighth +30,
  // and the other rook as the nearest man on the rank +16.
  EXPECT_EQ(RookScore("Kg1 Ra7 Rd7 kg8"), 2 * (12 + 30 + 16));
  // A black pawn on the seventh is enough without the king on the eighth;
  // a black man between the rooks takes the partner bonus away.
  EXPECT_EQ(RookScore("Kg1 Ra7 Rd7 kg6 pc7"), 2 * (12 + 30));
  // Half-open file +5; neither on the seventh.
  EXPECT_EQ(RookScore("Kg1 Rd1 Pa2 kg8 pd6"), 5);
}

TEST_F(EvalTest, RookBehindItsPasserInLowMaterial) {
  // Open-file test sees the pawn: neither open nor half-open. The passer on
  // d6 with nothing between: +40 in low material only.
  EXPECT_EQ(RookScore("Kg1 Rd1 Pd6 kg8", 1), 40);
  EXPECT_EQ(RookScore("Kg1 Rd1 Pd6 kg8", 0), 0);
  EXPECT_EQ(RookScore("Kg1 Rd1 Nd3 Pd6 kg8", 1), 0);
}

// --- Knights -------------------------------------------------------------------------

int KnightScore(const char* pieces) {
  CPosition pos;
  Place(pos, pieces);
  pos.kingAttackWeight[0] = pos.kingAttackWeight[1] = 0;
  return pos.EvaluateKnights();
}

TEST_F(EvalTest, KnightOutposts) {
  // e5 knight: 8 free targets. Outpost 10, defended once by d4 with a black
  // knight able to challenge it: +5. The black knight on b8 has 3 targets.
  EXPECT_EQ(KnightScore("Kg1 Ne5 Pd4 kg8 nb8"), 8 + 10 + 5 - 3);
  // Defended twice: +10.
  EXPECT_EQ(KnightScore("Kg1 Ne5 Pd4 Pf4 kg8 nb8"), 8 + 10 + 10 - 3);
  // No black knight, the only black bishop on the other colour (c8 light,
  // e5 dark): +10; a bishop on the knight's colour halves it again.
  EXPECT_EQ(KnightScore("Kg1 Ne5 Pd4 kg8 bc8"), 8 + 10 + 10);
  EXPECT_EQ(KnightScore("Kg1 Ne5 Pd4 kg8 bf8"), 8 + 10 + 5);
  // A black pawn that can still challenge the knight (d7, in the span ahead
  // of e5) removes the outpost; d7 also takes a target from the b8 knight.
  EXPECT_EQ(KnightScore("Kg1 Ne5 Pd4 kg8 nb8 pd7"), 8 + 0 - 2);
}

// --- Bishops -------------------------------------------------------------------------

int BishopScore(const char* pieces, int lowMaterial = 0) {
  CPosition pos;
  Place(pos, pieces);
  pos.lowMaterial = lowMaterial;
  pos.kingAttackWeight[0] = pos.kingAttackWeight[1] = 0;
  return pos.EvaluateBishops();
}

TEST_F(EvalTest, BishopPairDependsOnThePawnCount) {
  // d3 and e3 each have 7 free neighbours (4 each).
  EXPECT_EQ(BishopScore("Kg1 Bd3 Be3 kg8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7"), 56 + 20);
  EXPECT_EQ(BishopScore("Kg1 Bd3 Be3 Pa2 kg8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7"), 56 + 10);
}

TEST_F(EvalTest, SingleBishopCountsItsColourComplex) {
  // Light d3 with 6 free neighbours; b3, c4, e4 on light squares (-12);
  // pawns on both wings against a side without bishops (+30).
  EXPECT_EQ(BishopScore("Kg1 Bd3 Pb3 Pc4 Pe4 kg8 nb8 pa7 ph7"), 24 - 12 + 30);
}

TEST_F(EvalTest, FianchettoNeedsTheDiagonalOpen) {
  // King g1, pawn g3, no pawn on g2. The g2 bishop has 6 free neighbours
  // (g1 and g3 are own men), no own pawn on its light squares, and pawns on
  // both wings against a side without bishops (+30). The fianchetto +10
  // counts only outside low material, and not through a blocked diagonal.
  EXPECT_EQ(BishopScore("Kg1 Bg2 Pg3 kg8 pa7"), 6 * 4 + 10 + 30);
  EXPECT_EQ(BishopScore("Kg1 Bg2 Pg3 kg8 pa7", 1), 6 * 4 + 30);
  // e4 towards g2 through f3: 8 free neighbours, open +10; a black knight on
  // f3 blocks it (and still leaves f3 free for the neighbour count).
  EXPECT_EQ(BishopScore("Kg1 Be4 Pg3 kg8 pa7"), 8 * 4 + 10 + 30);
  EXPECT_EQ(BishopScore("Kg1 Be4 Pg3 kg8 nf3 pa7"), 8 * 4 + 30);
}

// --- King safety ---------------------------------------------------------------------

TEST_F(EvalTest, CastledKingShelter) {
  CPosition pos;
  // Black g8 with f7 g7 h7, h8 empty: -30 castled, -20 for two shield pawns.
  Place(pos, "Kg1 Pf2 Pg2 Ph2 kg8 pf7 pg7 ph7");
  EXPECT_EQ(pos.EvaluateBlackKingSafety(), -30 - 20);
  EXPECT_EQ(pos.EvaluateWhiteKingSafety(), 30 + 20);
  EXPECT_EQ(pos.EvaluateKingSafety(0), 0);
  // g6 instead of g7: the castled part is halved.
  Place(pos, "Kg1 Pf2 Pg2 Ph2 kg8 pf7 pg6 ph7");
  EXPECT_EQ(pos.EvaluateBlackKingSafety(), -15 - 20);
  // A black rook makes the full pawn wall a back-rank risk (-12).
  Place(pos, "Kg1 Pf2 Pg2 Ph2 kg8 ra8");
  EXPECT_EQ(pos.EvaluateWhiteKingSafety(), 30 + 20 - 12);
}

TEST_F(EvalTest, OpenFileAtTheKing) {
  CPosition pos;
  // Two black majors: no white pawn ahead of the king on its file -30;
  // king on the e-file -10; e2 is no shield pawn when it is gone.
  Place(pos, "Ke1 Pd2 Pf2 ke8 ra8 rh8 pe7");
  EXPECT_EQ(pos.EvaluateWhiteKingSafety(), -30 + 20 - 10);
  // A white pawn on the file but no black one: -7.
  Place(pos, "Ke1 Pd2 Pe3 Pf2 ke8 ra8 rh8");
  EXPECT_EQ(pos.EvaluateWhiteKingSafety(), -7 + 20 - 10);
}

TEST_F(EvalTest, BatteryAndDefenderInTheAttackCount) {
  CPosition pos;
  // f7 (next to g8) is hit by the queen on e6 and the bishop on d5 behind it;
  // the knight on d8 defends f7: 2 - 1 = 1.
  Place(pos, "Kg1 Qe6 Bd5 kg8 nd8 pg7 ph7 pf6");
  EXPECT_EQ(pos.CountBlackKingAttacks(), 1);
  EXPECT_EQ(pos.CountWhiteKingAttacks(), 0);
}

TEST_F(EvalTest, SecondQueenTestSeesTheFirstOnesCharge) {
  // White part 20 (two shield pawns, f2 missing), black part -20 (g7, h7).
  // White's part is below 35 against a queen: Black's part pays 30 and
  // drops to -50; White then does not get its 30 (-50 is not above -35).
  CPosition pos;
  Place(pos, "Kg1 Pg2 Ph2 Qd1 kg8 pg7 ph7 qd8");
  ASSERT_EQ(pos.EvaluateWhiteKingSafety(), 20);
  ASSERT_EQ(pos.EvaluateBlackKingSafety(), -20);
  EXPECT_EQ(pos.EvaluateKingSafety(0), 20 - 50);
  // The colour-flipped position scores the same, not its negation.
  CPosition flipped;
  eval_test::ColourFlip(pos, flipped);
  EXPECT_EQ(flipped.EvaluateKingSafety(0), 20 - 50);
}

// --- Tables read at the edge ---------------------------------------------------------

TEST(EvalTables, ClampedLookupsReadTheLastEntry) {
  EXPECT_EQ(KingDanger(9), 1000);
  EXPECT_EQ(KingDanger(19), 1000);
  EXPECT_EQ(KingDanger(20), 1000);
  EXPECT_EQ(KingDanger(64), 1000);
  EXPECT_EQ(KingAttackScore(27), 180);
  EXPECT_EQ(KingAttackScore(119), 180);
  EXPECT_EQ(KingAttackScore(120), 180);
  EXPECT_EQ(KingAttackScore(400), 180);
}

TEST_F(EvalTest, KingDangerBeyondTwentyAttacksReadsTheLastEntry) {
  // Eight queens and four knights around a bare black king on e5.
  CPosition pos;
  Place(pos, "Kh1 Qc3 Qc5 Qc7 Qe3 Qe7 Qg3 Qg5 Qg7 Nc4 Nc6 Ng4 Ng6 ke5");
  ASSERT_GE(pos.CountBlackKingAttacks(), 20);
  // Open file towards White (+30), king danger 1000, e-file (+10).
  EXPECT_EQ(pos.EvaluateBlackKingSafety(), 30 + 1000 + 10);
}

TEST_F(EvalTest, KingAttackWeightBeyondTheTableReadsTheLastEntry) {
  // Queens on all of files c to e around a black king on d5: the summed
  // proximity weight is far past 119. The evaluation must stay within the
  // table (the address sanitizer build checks the reads).
  CPosition pos;
  Place(pos,
        "Kh1 Ph2 Qc1 Qc2 Qc3 Qc4 Qc5 Qc6 Qc7 Qc8 Qd1 Qd2 Qd3 Qd4 Qd6 Qd7 Qd8 "
        "Qe1 Qe2 Qe3 Qe4 Qe5 Qe6 Qe7 Qe8 Qf4 Qf5 Qf6 kd5 ph7");
  g_lazyMargin = 100;
  const int score = pos.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, 0);
  EXPECT_GE(pos.kingAttackWeight[WHITE_INDEX], 120);
  EXPECT_GT(score, 0);
}

}  // namespace
