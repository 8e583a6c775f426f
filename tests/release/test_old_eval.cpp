// The evaluation of releases 2.76 to 6.15: the two extra queen terms, the
// king zone, the earlier pawn, passer, king-safety, bishop and rook rules,
// the order of the terms after the lazy cut-off, and colour symmetry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "core/eval.h"
#include "eval_support.h"
#include "releases/r5_22/pawn_pattern.h"
#include "releases/r6_15/eval_old.h"

namespace {

using eval_test::ColourFlip;
using eval_test::EvalTest;
using eval_test::Place;

#define SKIP_UNLESS_OLD_EVALUATION() \
  if (!HAS_OLD_EVALUATION) GTEST_SKIP() << "releases 7.51 and later evaluate as 8.75 does"

int SquareOf(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// White-view lazy base: with a margin of 0 and beta at the bottom of the
// window the lazy cut-off returns the base itself.
int LazyBase(CPosition& pos, int ply) {
  g_lazyMargin = 0;
  g_pawnsTable.Clear();
  const int s = pos.Evaluate(-INFINITE_SCORE, -INFINITE_SCORE, ply);
  g_lazyMargin = 100;
  return pos.sideToMove == WHITE ? s : -s;
}

int FullWhiteView(CPosition& pos, int ply) {
  eval_test::ResetMargins();
  g_pawnsTable.Clear();
  const int s = pos.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, ply);
  return pos.sideToMove == WHITE ? s : -s;
}

// What the earlier releases add after the lazy cut-off, from the terms'
// own functions; the root-side bias is written out here.
int ExpectedTail(CPosition& pos, int ply) {
  const bool rootIsWhite = ((ply & 1) == 0) == (pos.sideToMove == WHITE);
  const int root = rootIsWhite ? WHITE_INDEX : BLACK_INDEX;
  const int pawns = PopCount(pos.Pieces(PAWN, WHITE_INDEX) | pos.Pieces(PAWN, BLACK_INDEX));
  int bias = (pawns == 16 ? 20 : 0);
  if (RELEASE != 522 && pos.Pieces(QUEEN, root) == 0) bias -= 30;
  if (!rootIsWhite) bias = -bias;

  int tail = 0;
  if (pos.lowMaterial == 0) tail += pos.EvaluateKingZoneTerm() + bias;
  if (RELEASE == 522) tail += pos.EvaluatePawnPatternTerm();
  tail += pos.EvaluateBishops() + pos.EvaluateRooks();
  if (RELEASE == 276 || RELEASE == 522 || RELEASE == 615) tail += pos.EvaluateMobilityTerm();
  if (pos.lowMaterial != 0) tail += pos.EvaluateKingPlacement();
  return tail;
}

// --- Tables and the two queen terms -------------------------------------------

TEST_F(EvalTest, KingZoneIsTheSevenBySevenBoxCutAtTheEdges) {
  SKIP_UNLESS_OLD_EVALUATION();
  EXPECT_EQ(PopCount(g_kingZone[SquareOf("e4")]), 49);
  EXPECT_EQ(PopCount(g_kingZone[SquareOf("a1")]), 16);
  EXPECT_EQ(PopCount(g_kingZone[SquareOf("b2")]), 25);
  EXPECT_EQ(PopCount(g_kingZone[SquareOf("h5")]), 4 * 7);
  for (int s = 0; s < 64; ++s) {
    EXPECT_NE(g_kingZone[s] & (Bitboard{1} << s), 0U);
    for (int t = 0; t < 64; ++t) EXPECT_EQ((g_kingZone[s] >> t) & 1, g_distance[s][t] <= 3 ? 1U : 0U);
  }
}

TEST_F(EvalTest, KingZoneCountsQueensWithinThreeOfTheEnemyKing) {
  SKIP_UNLESS_OLD_EVALUATION();
  struct Case {
    const char* pieces;
    int expected;
  };
  const Case cases[] = {
      {"Kb1 Qe5 kg8", 20},          // distance 3
      {"Kb1 Qd5 kg8", 20},          // distance 3 too (three files, three ranks)
      {"Kb1 Qc5 kg8", 0},           // distance 4
      {"Kb1 Qe5 kg8 qc2", 0},       // each queen near the other king
      {"Kb1 Qe5 Qf6 kg8", 40},      // two white queens, no black one
      {"Kb1 kg8 qd3 qa4", -40},     // the mirror
      {"Kb1 Qe5 Qf6 kg8 qh1", 40},  // a black queen far from the white king
  };
  for (const Case& c : cases) {
    CPosition pos;
    Place(pos, c.pieces);
    EXPECT_EQ(pos.EvaluateKingZoneTerm(), c.expected) << c.pieces;
  }
}

TEST_F(EvalTest, QueenMobilityByRelease) {
  SKIP_UNLESS_OLD_EVALUATION();
  CPosition pos;
  // A lone white queen on e4 with its eight neighbours empty; lines reach 14
  // empty squares, diagonals 13.
  Place(pos, "Ka2 Qe4 kh6");
  const int lone = RELEASE == 276 ? 32 : RELEASE == 615 ? 16 : RELEASE == 522 ? 7 + 6 : 0;
  EXPECT_EQ(pos.EvaluateMobilityTerm(), lone);

  // Lines reach 7 empty squares (the king shuts the first rank), diagonals
  // 5 (the pawn on g7 stops them): 3 + 2, each half rounded down alone.
  Place(pos, "Qa1 Kb1 pg7 kh5");
  const int blocked = RELEASE == 522 ? 3 + 2 : RELEASE == 276 ? 4 * 2 : RELEASE == 615 ? 2 * 2 : 0;
  EXPECT_EQ(pos.EvaluateMobilityTerm(), blocked);

  // Black's queen subtracts.
  Place(pos, "Ka2 kh6 qe4");
  EXPECT_EQ(pos.EvaluateMobilityTerm(), -lone);
}

// --- Pawns and passers -----------------------------------------------------------

TEST_F(EvalTest, DoubledPawnPenaltyOfTheRelease) {
  CPosition pos;
  // Five and six isolated white pawns on the c-file; only the front one is
  // passed. 2.76 also gives the front passer a quarter of its rank bonus.
  struct Case {
    const char* pieces;
    int pawns;
    int passerQuarter;  // PASSED_PAWN_BONUS of the front pawn >> 2
  };
  const Case cases[] = {{"Kh1 Pc2 Pc3 Pc4 Pc5 Pc6 kh8", 5, 100 >> 2}, {"Kh1 Pc2 Pc3 Pc4 Pc5 Pc6 Pc7 kh8", 6, 160 >> 2}};
  for (const Case& c : cases) {
    Place(pos, c.pieces);
    pos.lowMaterial = 0;
    g_pawnsTable.Clear();
    const int doubled = RELEASE >= 751 ? (c.pawns == 5 ? 40 : 80) : (c.pawns == 5 ? 25 : 30);
    const int expected = c.pawns * (-20 - doubled) + (RELEASE == 276 ? c.passerQuarter : 0);
    EXPECT_EQ(pos.EvaluatePawns(), expected) << c.pieces;
  }
  if (HAS_OLD_EVALUATION) {
    EXPECT_EQ(DOUBLED_PAWN_PENALTY, (std::array<int, 8>{0, 0, 5, 10, 20, 25, 30, 0}));
  }
}

TEST_F(EvalTest, EarlierPawnRulesSpareNoPasserAndIgnoreTheStopSquare) {
  SKIP_UNLESS_OLD_EVALUATION();
  CPosition pos;
  // d4 and e5, both passed: e5 is defended (+3); d4 has no own pawn behind
  // or beside it and no enemy pawn on its file, so it is backward (-20)
  // though no black pawn can attack d5. 2.76 adds 8 + 15 for the passers.
  Place(pos, "Kh1 Pd4 Pe5 kh8");
  const int expected = 3 - 20 + (RELEASE == 276 ? (32 >> 2) + (60 >> 2) : 0);
  for (int low : {0, 1}) {
    pos.lowMaterial = low;
    g_pawnsTable.Clear();
    EXPECT_EQ(pos.EvaluatePawns(), expected) << "lowMaterial " << low;
  }
}

TEST_F(EvalTest, PasserPairsOfRelease276) {
  SKIP_UNLESS_OLD_EVALUATION();
  CPosition pos;
  // Connected passers on e6 and f6, Black with a rook only (no square rule,
  // fewer than 9 units, e7 and f7 free).
  Place(pos, "Kg1 Pe6 Pf6 ka8 ra7");
  pos.lowMaterial = 1;
  g_pawnsTable.Clear();
  const int structure = pos.EvaluatePawns();
  const int passers = pos.EvaluatePassedPawns();
  if (RELEASE == 276) {
    // In the pawn term: e6 25 + 10 (passer on the next file) + 100 (beside
    // on the sixth); f6 25 + 100. No connected step among the passers.
    EXPECT_EQ(EvaluatePasserPairs(pos.passedPawns[WHITE_INDEX], 0), 135 + 125);
    EXPECT_EQ(structure, 2 * 2 + 260);
    EXPECT_EQ(passers, 2 * 100);
  } else {
    EXPECT_EQ(structure, 2 * 2);
    EXPECT_EQ(passers, 2 * 100 + 48 + 100);
  }
  // A pair on the fifth rank: only the next-file bonus (r >= 4), no +100.
  EXPECT_EQ(EvaluatePasserPairs((Bitboard{1} << SquareOf("c5")) | (Bitboard{1} << SquareOf("d5")), 0),
            2 * (60 >> 2) + 10);
  // Black's pair is the mirror.
  const Bitboard blackPair = (Bitboard{1} << SquareOf("e3")) | (Bitboard{1} << SquareOf("f3"));
  EXPECT_EQ(EvaluatePasserPairs(0, blackPair), -(135 + 125));
}

// --- King safety ------------------------------------------------------------------

TEST_F(EvalTest, CastlingStructureCountsOnlyForTheRootSidesOpponent) {
  SKIP_UNLESS_OLD_EVALUATION();
  struct Case {
    const char* pieces;
    std::uint8_t side;
    int ply;
    int castling;  // the castling part when it is counted
  };
  const int castled = 40;
  const int centre = RELEASE == 276 ? 0 : -10;
  const Case cases[] = {
      {"Kg1 Pf2 Pg2 Ph2 kg8", BLACK, 0, castled},
      {"Kg1 Pf2 Pg2 Ph2 kg8", WHITE, 1, castled},
      {"Kg1 Pf2 Pg2 Ph2 kg8", WHITE, -1, castled},  // -1 is odd
      {"Kg1 Pf2 Pg2 Ph3 kg8", BLACK, 2, castled},
      {"Kg1 Pf2 Pg2 Ph2 Nh1 kg8", BLACK, 0, RELEASE == 276 ? castled : 0},  // h1 not empty
      {"Kh1 Pg2 Ph3 kg8", BLACK, 0, 20},
      {"Kb1 Pa3 Pb2 Pc2 kg8", BLACK, 0, castled},
      {"Kb1 Pa3 Pb2 Pc2 Ba1 kg8", BLACK, 0, RELEASE == 276 ? castled : 0},
      {"Ka1 Pa2 Pb2 kg8", BLACK, 0, 20},
      {"Ke1 Pe2 kg8", BLACK, 0, centre},
      {"Kd2 kg8", BLACK, 0, centre},
      // Back rank with Black holding a rook and rank 2 full of pawns.
      {"Kh1 Pg2 Ph2 kg8 ra8", BLACK, 0, 20 - 12},
  };
  for (const Case& c : cases) {
    CPosition pos;
    Place(pos, c.pieces, c.side);
    const int counted = EvaluateOldWhiteKingPart(pos, c.ply);
    // The same position with the other side's castling structure counted.
    const int notCounted = EvaluateOldWhiteKingPart(pos, c.ply + 1);
    EXPECT_EQ(counted - notCounted, c.castling) << c.pieces << " ply " << c.ply;
  }
  // The whole part: +40 and 4 (2.76: 3) per pawn next to the king.
  CPosition pos;
  Place(pos, "Kg1 Pf2 Pg2 Ph2 kg8", BLACK);
  EXPECT_EQ(EvaluateOldWhiteKingPart(pos, 0), 40 + 3 * SHELTER_PAWN_BONUS);
  EXPECT_EQ(EvaluateOldKingSafety(pos, 0), 40 + 3 * SHELTER_PAWN_BONUS);
  Place(pos, "Kg1 Pf2 Pg2 Ph2 kg8", WHITE);
  EXPECT_EQ(EvaluateOldKingSafety(pos, 0), 3 * SHELTER_PAWN_BONUS);
  EXPECT_EQ(SHELTER_PAWN_BONUS, RELEASE == 276 ? 3 : 4);
}

TEST_F(EvalTest, OpenFileAndKingDangerAlwaysCount) {
  SKIP_UNLESS_OLD_EVALUATION();
  CPosition pos;
  // Two black rooks; no white pawn ahead of the king on the g-file: -30.
  Place(pos, "Kg1 Pf2 Ph2 kb8 ra8 rc8", WHITE);
  EXPECT_EQ(EvaluateOldWhiteKingPart(pos, 0), -30 + 2 * SHELTER_PAWN_BONUS);
  // A white pawn ahead and no black one: -7.
  Place(pos, "Kg1 Pf2 Pg2 Ph2 kb8 ra8 rc8", WHITE);
  EXPECT_EQ(EvaluateOldWhiteKingPart(pos, 0), -7 + 3 * SHELTER_PAWN_BONUS);
  // A black pawn on g3 attacks f2 and h2, which no white man defends (the
  // king does not count): KING_DANGER[2].
  Place(pos, "Kg1 Pf2 Ph2 kb8 ra8 rc8 pg3", WHITE);
  EXPECT_EQ(pos.CountWhiteKingAttacks(), 2);
  EXPECT_EQ(EvaluateOldWhiteKingPart(pos, 0), -30 + 2 * SHELTER_PAWN_BONUS - 10);
}

TEST_F(EvalTest, KingDangerBeyondItsTableReadsTheLastEntry) {
  SKIP_UNLESS_OLD_EVALUATION();
  CPosition pos;
  // A ring of white queens round a black king on e5 in the open, with more
  // queens behind them: more than twenty net attacks on its squares.
  Place(pos, "Ka1 Qc3 Qe3 Qg3 Qc5 Qg5 Qc7 Qe7 Qg7 Qb8 Qh8 Qh2 Qe1 Qa5 ke5", WHITE);
  ASSERT_GE(pos.CountBlackKingAttacks(), 20);
  // Castling part not counted at ply 1 with White to move; open file +30.
  EXPECT_EQ(EvaluateOldBlackKingPart(pos, 1), 30 + KING_DANGER.back());
}

// --- Bishops and rooks --------------------------------------------------------------

TEST_F(EvalTest, EarlierBishopTerm) {
  SKIP_UNLESS_OLD_EVALUATION();
  CPosition pos;
  // Light bishop on c4 with eight empty neighbours: 32; fianchetto with a
  // light bishop anywhere (g2 is light): +10.
  Place(pos, "Kg1 Pg3 Bc4 kg8");
  pos.lowMaterial = 0;
  EXPECT_EQ(pos.EvaluateBishops(), 32 + 10);
  // Only empty squares count (the black pawn on d5 takes one as well as
  // the own knight), and a man between the bishop and g2 does not matter.
  Place(pos, "Kg1 Pg3 Be4 Nf3 kg8 pd5");
  pos.lowMaterial = 0;
  EXPECT_EQ(pos.EvaluateBishops(), 24 + 10);
  pos.lowMaterial = 1;
  EXPECT_EQ(pos.EvaluateBishops(), 24);
  // A dark bishop does not serve the g2 fianchetto; it serves b2.
  Place(pos, "Kg1 Pg3 Bd4 kg8");
  pos.lowMaterial = 0;
  EXPECT_EQ(pos.EvaluateBishops(), 32 - 4);  // g3 is dark: -4 for it
  Place(pos, "Kb1 Pb3 Bd4 kg8");
  pos.lowMaterial = 0;
  EXPECT_EQ(pos.EvaluateBishops(), 32 + 10);  // b3 is light
  // The pair: no per-colour count.
  Place(pos, "Kb1 Pb3 Ba1 Bh1 kg8");
  pos.lowMaterial = 0;
  EXPECT_EQ(pos.EvaluateBishops(), 4 * (2 + 3) + 20 + 10);
}

TEST_F(EvalTest, EarlierRookTerm) {
  SKIP_UNLESS_OLD_EVALUATION();
  struct Case {
    const char* pieces;
    int expected;
  };
  const int boxed = RELEASE == 276 ? 20 : 30;
  const Case cases[] = {
      {"Ke1 Ra7 kb7", 12 + 30},  // b7 is square 49, above 48
      {"Ke1 Ra7 ka8", 12 + 30},
      {"Ke1 Ra7 kc6", 12},
      {"Ke1 Rb7 ka7", 12},  // a7 is 48: not above
      {"Ke1 Ra7 kc6 ph7", 12 + 30},
      {"Ke1 Ra7 Rd7 kg8", 2 * (12 + 30)},  // no extra for the partner
      {"Kb1 Ra1 kg8", 12 - boxed},
      {"Kh8 Pe2 ke8 rd2", -(12 + 30)},  // white pawn on rank 2
      {"Kh8 Pd3 ke8 rd2", -5},          // half-open file, nothing on rank 2
      {"Ka3 ke8 rd2", -(12 + 30)},      // a3 is 16, below 17
      {"Kb3 ke8 rd2", -12},             // b3 is 17
  };
  for (const Case& c : cases) {
    CPosition pos;
    Place(pos, c.pieces);
    pos.lowMaterial = 0;
    pos.passedPawns[0] = pos.passedPawns[1] = 0;
    EXPECT_EQ(pos.EvaluateRooks(), c.expected) << c.pieces;
  }
}

// --- The driver -------------------------------------------------------------------

TEST_F(EvalTest, TermsAfterTheLazyCutOffFollowTheRelease) {
  SKIP_UNLESS_OLD_EVALUATION();
  const auto positions = eval_test::RandomPlayoutPositions(30, 120, 5, 5102);
  int compared = 0;
  for (const auto& source : positions) {
    CPosition pos;
    pos.CopyFrom(*source);
    SCOPED_TRACE(pos.GetFen());
    if ((pos.Pieces(PAWN, WHITE_INDEX) | pos.Pieces(PAWN, BLACK_INDEX)) == 0) continue;
    for (int ply : {0, 1}) {
      const int lazy = LazyBase(pos, ply);
      if (pos.winChances != WIN_CHANCE_BOTH) break;
      const int full = FullWhiteView(pos, ply);
      EXPECT_EQ(full - lazy, ExpectedTail(pos, ply)) << "ply " << ply;
      ++compared;
    }
  }
  EXPECT_GE(compared, 200);
}

TEST_F(EvalTest, RootSideBiasOfTheRelease) {
  SKIP_UNLESS_OLD_EVALUATION();
  CPosition pos;
  // All sixteen pawns, White (the root side at ply 0) without its queen:
  // 5.22 gives only the pawn part.
  Place(pos,
        "Ra1 Nb1 Bc1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 "
        "ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7");
  const int lazy = LazyBase(pos, 0);
  const int full = FullWhiteView(pos, 0);
  const int others = pos.EvaluateKingZoneTerm() + pos.EvaluateBishops() + pos.EvaluateRooks() +
                     (HAS_MOBILITY_TERM ? pos.EvaluateMobilityTerm() : 0) +
                     (HAS_PAWN_PATTERN_TERM ? pos.EvaluatePawnPatternTerm() : 0);
  EXPECT_EQ(full - lazy - others, RELEASE == 522 ? 20 : 20 - 30);
}

TEST_F(EvalTest, NoKnightTermAndNoHalvingForOppositeBishops) {
  SKIP_UNLESS_OLD_EVALUATION();
  CPosition pos;
  // One bishop each on opposite colours, pawns: 8.75 halves the positional
  // part; the earlier form adds its terms as they are.
  Place(pos, "Kg1 Bd3 Pa2 Pf2 Pg2 Ph2 kg8 be6 pa7 pf7 pg7 ph7");
  const int lazy = LazyBase(pos, 0);
  ASSERT_EQ(pos.lowMaterial, 1);
  EXPECT_EQ(FullWhiteView(pos, 0) - lazy, ExpectedTail(pos, 0));
  // A knight adds nothing beyond the lazy base.
  Place(pos, "Kg1 Nd5 Pa2 Pf2 Pg2 Ph2 kg8 pa7 pf7 pg7 ph7");
  const int withKnight = LazyBase(pos, 0);
  EXPECT_EQ(FullWhiteView(pos, 0) - withKnight, ExpectedTail(pos, 0));
}

TEST_F(EvalTest, Release276ScoresASideThatCannotWinByKingPlacement) {
  if (RELEASE != 276) GTEST_SKIP() << "later releases shrink the score toward the king placement";
  CPosition pos;
  // King and bishop against king: White cannot win.
  Place(pos, "Kd4 Bd3 kh8");
  const int score = FullWhiteView(pos, 0);
  ASSERT_EQ(pos.winChances, WIN_CHANCE_BLACK);
  const int placement = pos.EvaluateKingPlacement();
  EXPECT_EQ(score, placement);
  // King and two knights against king: nobody can win.
  Place(pos, "Kd4 Nc3 Nf3 kh8", BLACK);
  const int drawn = FullWhiteView(pos, 0);
  ASSERT_EQ(pos.winChances, 0);
  EXPECT_EQ(drawn, pos.EvaluateKingPlacement());
}

// --- Colour symmetry ------------------------------------------------------------------
// Left out by name, because they are one-sided on purpose:
//   - the rank-7 rule of the rooks (a white rook counts the black king above
//     square 48, a black rook the white king below 17, which is not the
//     mirror), so the rook term and the full evaluation are compared only
//     where no rook stands on its seventh rank;
//   - the rook-pawn rule of the win chances and the scaling of a side that
//     cannot win, as for 8.75: the full evaluation is compared only where
//     both sides can win and the rule cannot apply.

bool RookOnSeventh(const CPosition& pos) {
  return (pos.Pieces(ROOK, WHITE_INDEX) & RANK_7_BB) != 0 || (pos.Pieces(ROOK, BLACK_INDEX) & RANK_2_BB) != 0;
}

bool RookPawnRuleMayApply(const CPosition& pos, int index) {
  const Bitboard pawns = pos.Pieces(PAWN, index);
  const bool onlyRookPawns = pawns != 0 && (pawns & ~ROOK_FILES_BB) == 0;
  const bool fewPieces = pos.pieceUnits[index] == 0 || (pos.pieceUnits[index] == 3 && pos.Pieces(KNIGHT, index) == 0);
  return onlyRookPawns && fewPieces;
}

class OldEvalSymmetry : public EvalTest {
 protected:
  static void SetUpTestSuite() {
    eval_test::EnsureEngineTables();
    positions_ = new std::vector<std::unique_ptr<CPosition>>(eval_test::RandomPlayoutPositions(60, 160, 4, 276615));
  }
  static void TearDownTestSuite() {
    delete positions_;
    positions_ = nullptr;
  }
  static std::vector<std::unique_ptr<CPosition>>* positions_;
};

std::vector<std::unique_ptr<CPosition>>* OldEvalSymmetry::positions_ = nullptr;

TEST_F(OldEvalSymmetry, TermsMirror) {
  SKIP_UNLESS_OLD_EVALUATION();
  EXPECT_GE(positions_->size(), 300U);
  int rooksCompared = 0;
  for (const auto& source : *positions_) {
    CPosition pos;
    pos.CopyFrom(*source);
    CPosition flip;
    ColourFlip(pos, flip);
    SCOPED_TRACE(pos.GetFen());

    g_pawnsTable.Clear();
    pos.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, 0);
    flip.lowMaterial = pos.lowMaterial;

    g_pawnsTable.Clear();
    const int pawns = pos.EvaluatePawns();
    g_pawnsTable.Clear();
    EXPECT_EQ(flip.EvaluatePawns(), -pawns);
    EXPECT_EQ(flip.EvaluatePassedPawns(), -pos.EvaluatePassedPawns());
    EXPECT_EQ(EvaluatePasserPairs(flip.passedPawns[WHITE_INDEX], flip.passedPawns[BLACK_INDEX]),
              -EvaluatePasserPairs(pos.passedPawns[WHITE_INDEX], pos.passedPawns[BLACK_INDEX]));
    EXPECT_EQ(flip.EvaluateDevelopment(), -pos.EvaluateDevelopment());
    for (int ply : {-1, 0, 1}) {
      EXPECT_EQ(EvaluateOldBlackKingPart(flip, ply), -EvaluateOldWhiteKingPart(pos, ply)) << "ply " << ply;
      EXPECT_EQ(EvaluateOldWhiteKingPart(flip, ply), -EvaluateOldBlackKingPart(pos, ply)) << "ply " << ply;
      EXPECT_EQ(flip.EvaluateKingSafety(ply), -pos.EvaluateKingSafety(ply)) << "ply " << ply;
    }
    EXPECT_EQ(flip.EvaluateBishops(), -pos.EvaluateBishops());
    if (!RookOnSeventh(pos)) {
      EXPECT_EQ(flip.EvaluateRooks(), -pos.EvaluateRooks());
      ++rooksCompared;
    }
    EXPECT_EQ(flip.EvaluateMobilityTerm(), -pos.EvaluateMobilityTerm());
    EXPECT_EQ(flip.EvaluateKingZoneTerm(), -pos.EvaluateKingZoneTerm());
    EXPECT_EQ(flip.EvaluatePawnPatternTerm(), -pos.EvaluatePawnPatternTerm());
  }
  EXPECT_GE(rooksCompared, 200);
}

TEST_F(OldEvalSymmetry, FullEvaluationMirrors) {
  SKIP_UNLESS_OLD_EVALUATION();
  int compared = 0;
  for (const auto& source : *positions_) {
    CPosition pos;
    pos.CopyFrom(*source);
    CPosition flip;
    ColourFlip(pos, flip);
    SCOPED_TRACE(pos.GetFen());
    if (RookOnSeventh(pos) || RookPawnRuleMayApply(pos, WHITE_INDEX) || RookPawnRuleMayApply(pos, BLACK_INDEX))
      continue;
    for (int ply : {0, 1}) {
      eval_test::ResetMargins();
      g_pawnsTable.Clear();
      const int score = pos.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, ply);
      if (pos.winChances != WIN_CHANCE_BOTH) continue;
      eval_test::ResetMargins();
      g_pawnsTable.Clear();
      EXPECT_EQ(flip.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, ply), score) << "ply " << ply;
      ++compared;
    }
  }
  EXPECT_GE(compared, 200);
}

}  // namespace
