// Pawn structure, the pawn hash rules and the passed-pawn term.
#include <climits>
#include <cstdint>
#include <map>
#include <string>

#include "core/bitboard.h"
#include "eval_support.h"

namespace {

using eval_test::EvalTest;
using eval_test::Place;
using eval_test::SquareFromName;

Bitboard Squares(std::initializer_list<const char*> names) {
  Bitboard b = 0;
  for (const char* name : names) b |= Bitboard{1} << SquareFromName(name);
  return b;
}

int PawnScore(const char* pieces, int lowMaterial) {
  CPosition pos;
  Place(pos, pieces);
  pos.lowMaterial = lowMaterial;
  g_pawnsTable.Clear();
  return pos.EvaluatePawns();
}

struct PawnCase {
  const char* name;
  const char* pieces;
  int lowMaterial;
  int expected;
};

class PawnStructure : public EvalTest, public ::testing::WithParamInterface<PawnCase> {};

TEST_P(PawnStructure, ScoresAsHandComputed) {
  const PawnCase& c = GetParam();
  EXPECT_EQ(PawnScore(c.pieces, c.lowMaterial), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PawnStructure,
    ::testing::Values(
        // d4-e4 duo: +2 each, passed, not isolated.
        PawnCase{"Duo", "Ke1 Pd4 Pe4 ke8", 0, 4},
        // c2-c3: each isolated (-20) and doubled (-5).
        PawnCase{"DoubledIsolated", "Ke1 Pc2 Pc3 ke8", 0, -50},
        // In low material the passer c3 skips the penalties; c2 still pays.
        PawnCase{"DoubledIsolatedLowMaterial", "Ke1 Pc2 Pc3 ke8", 1, -25},
        // e5 backward (-20: f7 attacks e6, nothing behind or beside it, no black
        // e-pawn); d6 defended by e5 (+3); black f7 isolated (+20).
        PawnCase{"Backward", "Ke1 Pe5 Pd6 ke8 pf7", 0, 3},
        // Same without the stop attacker: e5 is a passer and not backward.
        PawnCase{"NoStopAttacker", "Ke1 Pe5 Pd6 ke8 ph7", 0, 3 + 20},
        // d4 defended from both sides gets +3 once; c3 and e3 lean on d4 and
        // are neither isolated nor backward.
        PawnCase{"DefendedOnce", "Ke1 Pc3 Pd4 Pe3 ke8", 0, 3},
        // Black mirror of the duo.
        PawnCase{"BlackDuo", "Ke1 ke8 pd5 pe5", 0, -4}),
    [](const ::testing::TestParamInfo<PawnCase>& info) { return std::string(info.param.name); });

TEST_F(EvalTest, PassedPawnSetsFollowTheStructure) {
  CPosition pos;
  Place(pos, "Ke1 Pc2 Pc3 Pd4 Pe4 ke8 pa7 pe6");
  pos.lowMaterial = 0;
  pos.EvaluatePawns();
  // c3 is passed (c2 is behind an own pawn); d4 and e4 face e6; a7 is free.
  EXPECT_EQ(pos.passedPawns[WHITE_INDEX], Squares({"c3"}));
  EXPECT_EQ(pos.passedPawns[BLACK_INDEX], Squares({"a7"}));
}

TEST_F(EvalTest, PawnHashHitRestoresBothPasserSetsFromTheUnion) {
  CPosition pos;
  Place(pos, "Ke1 Pd4 Pe4 ke8 pa7");
  pos.lowMaterial = 0;
  const int score = pos.EvaluatePawns();
  const int probes = g_pawnsTable.probes;
  const int hits = g_pawnsTable.hits;

  const CPawnsEntry& entry = g_pawnsTable.entries[pos.pawnKey % static_cast<std::uint64_t>(g_pawnsTable.count)];
  EXPECT_EQ(entry.valid, 1);
  EXPECT_EQ(entry.keyLo, static_cast<std::uint32_t>(pos.pawnKey));
  EXPECT_EQ(entry.keyHi, static_cast<std::uint32_t>(pos.pawnKey >> 32));
  EXPECT_EQ(entry.passers, Squares({"d4", "e4", "a7"}));
  EXPECT_EQ(entry.score, score);

  pos.passedPawns[WHITE_INDEX] = pos.passedPawns[BLACK_INDEX] = ~Bitboard{0};
  EXPECT_EQ(pos.EvaluatePawns(), score);
  EXPECT_EQ(g_pawnsTable.probes, probes + 1);
  EXPECT_EQ(g_pawnsTable.hits, hits + 1);
  EXPECT_EQ(pos.passedPawns[WHITE_INDEX], Squares({"d4", "e4"}));
  EXPECT_EQ(pos.passedPawns[BLACK_INDEX], Squares({"a7"}));
}

TEST_F(EvalTest, PawnHashIsKeyedOnPawnsAloneWhateverTheMaterialClass) {
  CPosition pos;
  Place(pos, "Ke1 Pc2 Pc3 ke8");
  pos.lowMaterial = 0;
  EXPECT_EQ(pos.EvaluatePawns(), -50);
  pos.lowMaterial = 1;  // would score -25 on a miss
  EXPECT_EQ(pos.EvaluatePawns(), -50);
}

TEST_F(EvalTest, PawnHashAlwaysReplacesOnACollision) {
  // Find two pawn structures that share a slot among pairs of pawns.
  const auto slot = [](const CPosition& p) { return p.pawnKey % static_cast<std::uint64_t>(g_pawnsTable.count); };
  const auto name = [](int square) { return std::string{char('a' + square % 8), char('1' + square / 8)}; };
  std::map<std::uint64_t, std::string> bySlot;
  std::string firstText;
  std::string secondText;
  CPosition pos;
  for (int a = 8; a < 56 && secondText.empty(); ++a) {
    for (int b = 8; b < 56 && secondText.empty(); ++b) {
      if (a == b) continue;
      const std::string text = "Kh1 kh8 P" + name(a) + " p" + name(b);
      Place(pos, text);
      const auto [it, inserted] = bySlot.emplace(slot(pos), text);
      if (!inserted) {
        firstText = it->second;
        secondText = text;
      }
    }
  }
  ASSERT_FALSE(secondText.empty()) << "no colliding pawn structures for a table of " << g_pawnsTable.count;
  CPosition first;
  CPosition second;
  Place(first, firstText);
  Place(second, secondText);
  first.lowMaterial = second.lowMaterial = 0;
  ASSERT_NE(first.pawnKey, second.pawnKey);

  first.EvaluatePawns();
  second.EvaluatePawns();
  const CPawnsEntry& entry = g_pawnsTable.entries[slot(first)];
  EXPECT_EQ(entry.keyLo, static_cast<std::uint32_t>(second.pawnKey));
  const int hits = g_pawnsTable.hits;
  first.EvaluatePawns();  // evicted: a miss again, and stored back
  EXPECT_EQ(g_pawnsTable.hits, hits);
  EXPECT_EQ(entry.keyLo, static_cast<std::uint32_t>(first.pawnKey));
}

TEST_F(EvalTest, PawnHashCountersSaturateTogether) {
  CPosition pos;
  Place(pos, "Ke1 Pd4 ke8");
  pos.lowMaterial = 0;
  pos.EvaluatePawns();
  g_pawnsTable.probes = INT_MAX;
  const int hits = g_pawnsTable.hits;
  pos.EvaluatePawns();  // a hit, but neither counter moves any more
  EXPECT_EQ(g_pawnsTable.probes, INT_MAX);
  EXPECT_EQ(g_pawnsTable.hits, hits);
}

TEST_F(EvalTest, UnsizedPawnHashComputesWithoutCaching) {
  // Before the tables are sized the slot index would divide by zero.
  g_pawnsTable.Release();
  ASSERT_EQ(g_pawnsTable.count, 0);
  CPosition pos;
  Place(pos, "Ke1 Pc2 Pc3 ke8");
  pos.lowMaterial = 0;
  EXPECT_EQ(pos.EvaluatePawns(), -50);
  EXPECT_EQ(pos.passedPawns[WHITE_INDEX], Squares({"c3"}));
  eval_test::EnsureEngineTables();
}

TEST_F(EvalTest, MoreThanSixPawnsOnAFileReadTheLastDoubledEntry) {
  // Only a hand-built position gets here (pawns on the first and last rank):
  // eight isolated pawns, the doubled penalty reading its last entry (0).
  EXPECT_EQ(PawnScore("Kh1 kh8 Pa1 Pa2 Pa3 Pa4 Pa5 Pa6 Pa7 Pa8", 0), -160);
}

// --- Passed pawns --------------------------------------------------------------

int PassedScore(const char* pieces, std::uint8_t side, int lowMaterial) {
  CPosition pos;
  Place(pos, pieces, side);
  pos.lowMaterial = lowMaterial;
  g_pawnsTable.Clear();
  pos.EvaluatePawns();
  return pos.EvaluatePassedPawns();
}

struct PassedCase {
  const char* name;
  const char* pieces;
  std::uint8_t side;
  int lowMaterial;
  int expected;
};

class PassedPawns : public EvalTest, public ::testing::WithParamInterface<PassedCase> {};

TEST_P(PassedPawns, ScoresAsHandComputed) {
  const PassedCase& c = GetParam();
  EXPECT_EQ(PassedScore(c.pieces, c.side, c.lowMaterial), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassedPawns,
    ::testing::Values(
        // a2 needs 5 moves, the king on h5 needs 7 to reach a8: rank bonus 8
        // plus 100 with either side to move.
        PassedCase{"SquareRuleWhiteToMove", "Kh1 Pa2 kh5", WHITE, 1, 8 + 100},
        PassedCase{"SquareRuleBlackToMove", "Kh1 Pa2 kh5", BLACK, 1, 8 + 100},
        // The king on d5 is 3 moves from a8: inside the square.
        PassedCase{"InsideTheSquare", "Kh1 Pa2 kd5", WHITE, 1, 8},
        // g6 is 6 moves away: outside with White to move, caught with Black to move.
        PassedCase{"SquareEdgeWhiteToMove", "Kh1 Pa2 kg6", WHITE, 1, 8 + 100},
        PassedCase{"SquareEdgeBlackToMove", "Kh1 Pa2 kg6", BLACK, 1, 8},
        // Pieces on the defending side switch the square rule off.
        PassedCase{"DefenderHasAPiece", "Kh1 Pa2 kh5 nh8", WHITE, 1, 8},
        // e6-f6 against rook and bishop (8 units), e7 and f7 free: 100 + 100
        // rank bonuses, 48 for the pair and 100 for the free path.
        PassedCase{"ConnectedFreePath", "Ka1 Pe6 Pf6 kh8 rb8 bc8", WHITE, 1, 348},
        PassedCase{"ConnectedBlocked", "Ka1 Pe6 Pf6 kh8 rb8 be7", WHITE, 1, 248},
        PassedCase{"ConnectedAgainstAQueen", "Ka1 Pe6 Pf6 kh8 qb8", WHITE, 1, 248},
        // King support in low material: king on f6 beside e5 (rank 5 counts
        // from index 4): 60 + 12.
        PassedCase{"KingSupport", "Kf6 Pe5 ka8 nb8", WHITE, 1, 60 + 12},
        PassedCase{"KingBehindGivesNoSupport", "Kf4 Pe5 ka8 nb8", WHITE, 1, 60},
        // Black mirror of the square rule.
        PassedCase{"BlackSquareRule", "Ka8 kc1 ph7", BLACK, 1, -(8 + 100)}),
    [](const ::testing::TestParamInfo<PassedCase>& info) { return std::string(info.param.name); });

}  // namespace
