/*
 * Checks move generation on six positions in two ways. Node counts per depth are compared with
 * known values. A walk of the legal tree checks, at each node, the incremental state, restoration
 * by UnmakeMove, the pseudo-legality of each generated move and, in check, that evasions give the
 * same legal moves as the full generators. How deep both go depends on NDEBUG.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board_test_support.h"

namespace {

// Sanitizer builds run without NDEBUG and are many times slower: they go one
// ply less deep.
#ifdef NDEBUG
constexpr int DEPTH_BONUS = 1;
// Plies walked by the tree checker, which checks every node rather than only counting.
constexpr int TREE_DEPTH = 3;
#else
constexpr int DEPTH_BONUS = 0;
constexpr int TREE_DEPTH = 2;
#endif

struct PerftCase {
  const char* fen;
  std::vector<std::uint64_t> counts;  // depth 1, 2, ...
  // The counts list may go deeper than is checked; it is indexed by depth - 1. For example, the
  // start position in a release build checks depths 1 to 4 + 1 = 5, the last against 4865609.
  int depth;                          // deepest depth checked in a debug build
};

const PerftCase PERFT_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 400, 8902, 197281, 4865609, 119060324}, 4},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862, 4085603, 193690690}, 3},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624, 11030083}, 4},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", {6, 264, 9467, 422333, 15833292}, 3},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", {44, 1486, 62379, 2103487, 89941194}, 3},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
     {46, 2079, 89890, 3894594, 164075551},
     3},
};

TEST(PerftTest, PublishedCounts) {
  // One counter serves every case and depth.
  auto counter = std::make_unique<perft::CPerft>();
  for (const PerftCase& c : PERFT_CASES) {
    auto p = board_test::FromFen(c.fen);
    const int deepest = c.depth + DEPTH_BONUS;
    for (int depth = 1; depth <= deepest; ++depth) {
      EXPECT_EQ(counter->Count(*p, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
    }
    // Counting must undo every move it plays, leaving the move record at zero for a position read
    // from FEN.
    EXPECT_EQ(p->moveCount, 0);
  }
}

// Walks the legal tree and checks at every node: the incremental state
// against a recomputation, bit-for-bit restoration by UnmakeMove, every
// generated move pseudo-legal, and in check the evasions against the
// legal moves of the full generators.
class CTreeChecker {
 public:
  void Walk(CPosition& p, int depth) {
    board_test::ExpectConsistent(p);
    const bool inCheck = p.IsInCheck();
    std::vector<CMove> moves;
    if (inCheck) {
      moves = board_test::Evasions(p);
      std::vector<CMove> all = board_test::Captures(p);
      const std::vector<CMove> quiet = board_test::NonCaptures(p);
      all.insert(all.end(), quiet.begin(), quiet.end());
      std::vector<std::string> full = board_test::Texts(board_test::LegalOnly(p, all));
      std::vector<std::string> evasions = board_test::Texts(board_test::LegalOnly(p, moves));
      // The two generators may list the same moves in different orders, so the texts are sorted
      // before they are compared.
      std::sort(full.begin(), full.end());
      std::sort(evasions.begin(), evasions.end());
      EXPECT_EQ(evasions, full);
      // Nodes where the comparison ran; the test reads this at the end.
      ++checks_;
    } else {
      moves = board_test::Captures(p);
      const std::vector<CMove> quiet = board_test::NonCaptures(p);
      moves.insert(moves.end(), quiet.begin(), quiet.end());
    }
    for (CMove move : moves) EXPECT_TRUE(p.IsPseudoLegal(move, inCheck)) << perft::CoordinateText(move);
    // Stops at depth 0, and as soon as any check has failed, so that one error is not repeated
    // over the whole tree.
    if (depth == 0 || ::testing::Test::HasFailure()) return;

    auto before = std::make_unique<CPosition>();
    before->CopyFrom(p);
    for (CMove move : moves) {
      const int saved = p.MakeMove(move);
      // Moves that leave the mover's king attacked are still made and unmade, so their restoration
      // is checked too. Only legal moves recurse.
      if (!p.IsOpponentInCheck()) Walk(p, depth - 1);
      p.UnmakeMove(move, saved);
      if (!board_test::SamePosition(p, *before)) {
        ADD_FAILURE() << "unmake of " << perft::CoordinateText(move) << " did not restore the position";
        // Further moves would start from a wrong position, so the walk of this node ends here.
        return;
      }
    }
  }

  int checks_ = 0;
};

TEST(PerftTest, IncrementalStateAtEveryNode) {
  int checks = 0;
  for (const PerftCase& c : PERFT_CASES) {
    auto p = board_test::FromFen(c.fen);
    CTreeChecker checker;
    checker.Walk(*p, TREE_DEPTH);
    checks += checker.checks_;
  }
  EXPECT_GT(checks, 0);  // the evasion comparison did run
}

}  // namespace
