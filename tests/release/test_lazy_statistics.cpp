// Lazy-evaluation statistics of releases 2.76 to 5.22 and the pawn-pattern
// term of 5.22.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "core/root_search.h"
#include "core/search.h"
#include "core/transp.h"
#include "eval_support.h"
#include "releases/r5_22/lazy_statistics.h"
#include "releases/r5_22/pawn_pattern.h"
#include "search_fixture.h"

namespace {

using eval_test::EvalTest;
using eval_test::Place;

#define SKIP_UNLESS_LAZY_STATISTICS() \
  if (!HAS_LAZY_STATISTICS) GTEST_SKIP() << "releases 6.15 and later keep no lazy-evaluation statistics"

TEST(LazyEvalCutoffRatio, TruncatesAndMarksAnEmptySearch) {
  struct Case {
    int cutoffs;
    int evaluations;
    int expected;
  };
  const Case cases[] = {
      {0, 0, -1},      // nothing evaluated (a book move, a search stopped at once)
      {2, 3, 66},      // truncated, not rounded
      {1, 3, 33},
      {3, 3, 100},
      {0, 5, 0},
      {1999, 2000, 99},
      // The product is formed in double precision: no overflow of int.
      {2000000000, 2100000000, 95},
  };
  for (const Case& c : cases) {
    std::atomic<int> counter{c.cutoffs};
    EXPECT_EQ(LazyEvalCutoffRatio(&counter, c.evaluations), c.expected) << c.cutoffs << "/" << c.evaluations;
  }
}

TEST_F(EvalTest, EachLazyReturnIsCountedOnce) {
  CPosition pos;
  eval_test::PlaceStart(pos);
  ResetLazyCutoffs();
  g_lazyCutoffs.store(0);
  const int counted = HAS_LAZY_STATISTICS ? 1 : 0;
  // The lazy base of the initial array is within 100 of 0 in every release.
  pos.Evaluate(-INFINITE_SCORE, -1000, 0);  // far above beta: cut
  EXPECT_EQ(g_lazyCutoffs.load(), counted);
  pos.Evaluate(1000, INFINITE_SCORE, 0);  // far below alpha: cut
  EXPECT_EQ(g_lazyCutoffs.load(), 2 * counted);
  pos.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, 0);  // full evaluation
  pos.Evaluate(-50, 50, 0);                           // inside the margin
  EXPECT_EQ(g_lazyCutoffs.load(), 2 * counted);
  // Positions that return before the cut-off test never count: no pawns.
  Place(pos, "Kd4 Ra1 kh8");
  pos.Evaluate(-INFINITE_SCORE, -INFINITE_SCORE, 0);
  EXPECT_EQ(g_lazyCutoffs.load(), 2 * counted);
  g_lazyCutoffs.store(0);
}

// A short fixed-depth search from a middle-game position, with the root
// search's own totals.
struct SearchTotals {
  int nodes = 0;
  int leaves = 0;
  int evaluations = 0;
  int cutoffs = 0;
};

SearchTotals SearchAndCount(const std::string& fen, int iterations) {
  search_test::ResetForSearch();
  auto game = std::make_unique<CPosition>();
  EXPECT_TRUE(search_test::SetFen(*game, fen));
  auto root = std::make_unique<CRootSearch>();
  root->game = game.get();
  root->xboardMode = true;
  root->iterationLimit = iterations;
  g_lazyCutoffs.store(12345);  // left over from an earlier move
  root->ClearForSearch();
  SearchTotals totals;
  EXPECT_EQ(g_lazyCutoffs.load(), HAS_LAZY_STATISTICS ? 0 : 12345);
  EXPECT_EQ(root->GenerateRootMoves(), 3);
  root->Think(false);
  totals.nodes = root->nodes;
  totals.leaves = root->leaves;
  totals.evaluations = root->evaluations;
  totals.cutoffs = g_lazyCutoffs.load();
  g_lazyCutoffs.store(0);
  return totals;
}

TEST(LazyStatistics, SearchCountsLeavesEvaluationsAndCutoffs) {
  const SearchTotals totals =
      SearchAndCount("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 4);
  if (!HAS_LAZY_STATISTICS) {
    EXPECT_EQ(totals.leaves, 0);
    EXPECT_EQ(totals.evaluations, 0);
    return;
  }
  EXPECT_GT(totals.leaves, 100);
  // Every leaf evaluates at least once; quiescence evaluates more often.
  EXPECT_GE(totals.evaluations, totals.leaves);
  EXPECT_LE(totals.evaluations, totals.nodes);
  EXPECT_GT(totals.cutoffs, 0);
  EXPECT_LE(totals.cutoffs, totals.evaluations);
  const std::atomic<int> cutoffs{totals.cutoffs};
  const int ratio = LazyEvalCutoffRatio(&cutoffs, totals.evaluations);
  EXPECT_GE(ratio, 0);
  EXPECT_LE(ratio, 100);
}

// --- Pawn-pattern term (5.22) ---------------------------------------------------------

TEST_F(EvalTest, PawnPatternChargesKnightsAPawnMoveCanAttack) {
  if (!HAS_PAWN_PATTERN_TERM) GTEST_SKIP() << "only release 5.22 scores the pawn pattern";
  struct Case {
    const char* pieces;
    int expected;
  };
  const Case cases[] = {
      // e7 double-steps to e5, c6 steps to c5: both attack d4.
      {"Kh1 Nd4 pe7 pc6 ka8", -6},
      // e5 is taken: nothing from that side, whatever stands behind it.
      {"Kh1 Nd4 pe5 pe6 pe7 ka8", 0},
      {"Kh1 Nd4 pe5 pc7 ka8", -3},  // the right side is shut; c7 double-steps to c5
      // A double step needs the square between empty.
      {"Kh1 Nd4 pe7 Be6 ka8", 0},
      // Rank 5: only single steps.
      {"Kh1 Nd5 pe7 ka8", -3},
      {"Kh1 Nd5 pe8 ka8", 0},
      // The h-file knight looks left only (no wrap to the a-file).
      {"Kb1 Nh3 pg5 pa6 ka8", -3},
      {"Kb1 Na3 ph4 pb5 kd8", -3},
      // Rank 6 is not examined.
      {"Kh1 Nd6 pe8 pc8 ka8", 0},
      // Black knights, the mirror: f3 steps to f4 against e5; c2 double-steps
      // to c4 against d5.
      {"Kh1 ne5 Pf3 ka8", 3},
      {"Kh1 nd5 Pc2 ka8", 3},
      {"Kh1 nd5 Pc2 Pc3 ka8", 3},  // c3 steps itself
      {"Kh1 nd4 Pc2 ka8", 3},      // c2 steps to c3
      // One knight, both sides threatened.
      {"Kh1 Nd4 pc6 pe6 ne4 Pd2 Pf2 ka8", -6 + 3 + 3},
      // Whether the pawn may move (a pin) is not examined.
      {"Ka1 Nd4 Ba4 pc6 ke8", -3},
  };
  for (const Case& c : cases) {
    CPosition pos;
    Place(pos, c.pieces);
    EXPECT_EQ(pos.EvaluatePawnPatternTerm(), c.expected) << c.pieces;
  }
}

}  // namespace
