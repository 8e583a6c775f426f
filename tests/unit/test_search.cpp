// Alpha-beta and quiescence: pruning and extension rules with their
// numbers, draws, mates and stalemates, tree bookkeeping.
#include <gtest/gtest.h>

#include <climits>

#include "core/move_picker.h"
#include "core/root_search.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

std::uint32_t Lo(HashKey key) { return static_cast<std::uint32_t>(key); }
std::uint32_t Hi(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }

const CTranspEntry* Lookup(HashKey key) {
  const int index = g_transpTable.Probe(Lo(key), Hi(key));
  return index < 0 ? nullptr : &g_transpTable.Entry(index);
}

// --- Null move ---------------------------------------------------------------

TEST(NullMove, ReductionByDepthAndMaterial) {
  // Child depth = depth - R - 1.
  EXPECT_EQ(12 - NullMoveReduction(12, 9) - 1, 7);
  EXPECT_EQ(12 - NullMoveReduction(12, 8) - 1, 9);
  EXPECT_EQ(NullMoveReduction(7, 9), 3);
  EXPECT_EQ(NullMoveReduction(6, 31), 2);
  EXPECT_FALSE(NullMoveMaterialAllows(5, 7));
  EXPECT_TRUE(NullMoveMaterialAllows(5, 6));
  EXPECT_TRUE(NullMoveMaterialAllows(6, 12));
  EXPECT_FALSE(NullMoveMaterialAllows(0, 2));
}

// White is a queen up: the null move fails high, and its child (same men,
// black to move) is stored with the reduced depth.
TEST(NullMove, ChildSearchedAtReducedDepth) {
  struct Case {
    int depth;
    int childDepth;
  };
  for (const Case c : {Case{3, 0}, Case{7, 3}}) {
    ResetForSearch();
    auto position = SearchFromFen("4k3/pppp4/8/8/8/8/PPPP4/3QK3 w - -");
    position->rootDepth = c.depth;
    const int score = position->AlphaBeta(-50, 50, c.depth, 1, 0, true, false);
    EXPECT_GE(score, 50);
    const CTranspEntry* child = Lookup(position->hashKey ^ g_sideKey);
    ASSERT_NE(child, nullptr) << "depth " << c.depth;
    EXPECT_EQ(child->depth, c.childDepth);
    const CTranspEntry* node = Lookup(position->hashKey);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Bound(), BOUND_LOWER);
    EXPECT_EQ(node->depth, c.depth);
  }
}

// --- Extensions ----------------------------------------------------------------

TEST(Extensions, ShrinkWithThePly) {
  const int rootDepth = 4;
  EXPECT_EQ(ScaleExtension(CHECK_EXTENSION, 4, rootDepth), 60);  // one full ply
  EXPECT_EQ(ScaleExtension(CHECK_EXTENSION, 5, rootDepth), 30);
  EXPECT_EQ(ScaleExtension(CHECK_EXTENSION, 8, rootDepth), 30);
  EXPECT_EQ(ScaleExtension(CHECK_EXTENSION, 9, rootDepth), 15);
  EXPECT_EQ(ScaleExtension(CHECK_EXTENSION, 13, rootDepth), 0);
  // A mate threat at ply <= rootDepth is 45 sixtieths, not a full ply.
  EXPECT_EQ(ScaleExtension(MATE_THREAT_EXTENSION, 2, rootDepth) / EXTENSION_UNIT, 0);
  // Two half-ply checks in a row give the second child one extra ply.
  const int first = ScaleExtension(CHECK_EXTENSION, 5, rootDepth);
  const int second = ScaleExtension(CHECK_EXTENSION, 6, rootDepth) + first % EXTENSION_UNIT;
  EXPECT_EQ(first / EXTENSION_UNIT, 0);
  EXPECT_EQ(second / EXTENSION_UNIT, 1);
  EXPECT_EQ(second % EXTENSION_UNIT, 0);
}

// --- Draws ------------------------------------------------------------------------

TEST(Draws, RepetitionThroughTheGameScoresZeroAndStoresNothing) {
  ResetForSearch();
  auto game = std::make_unique<CPosition>();
  game->SetStartPosition();
  Play(*game, "g1", "f3");
  Play(*game, "g8", "f6");
  Play(*game, "f3", "g1");
  Play(*game, "f6", "g8");
  auto search = std::make_unique<CSearchPosition>();
  search->Init(*game, 3, true);
  EXPECT_EQ(search->AlphaBeta(-INFINITE_SCORE, INFINITE_SCORE, 3, 1, 0, true, false), 0);
  EXPECT_EQ(search->nodes, 0);
  EXPECT_EQ(Lookup(search->hashKey), nullptr);
}

TEST(Draws, IrreversibleMoveEndsTheRepetitionWalk) {
  ResetForSearch();
  auto game = std::make_unique<CPosition>();
  game->SetStartPosition();
  Play(*game, "g1", "f3");
  Play(*game, "g8", "f6");
  Play(*game, "f3", "g1");
  Play(*game, "f6", "g8");
  // The same record, but with a pawn move between the two occurrences.
  game->moveHistory[1] = CMove::Make(Sq("e7"), Sq("e5"), PAWN);
  auto search = std::make_unique<CSearchPosition>();
  search->Init(*game, 1, true);
  search->AlphaBeta(-INFINITE_SCORE, INFINITE_SCORE, 1, 1, 0, true, false);
  EXPECT_GT(search->nodes, 0);
  EXPECT_NE(Lookup(search->hashKey), nullptr);
}

TEST(Draws, BareKingsAndSingleMinor) {
  for (const char* fen : {"8/8/4k3/8/8/3K4/8/8 w - -", "8/8/4k3/8/8/3K4/8/6n1 w - -", "8/8/4k3/8/8/3K4/8/6B1 b - -"}) {
    ResetForSearch();
    auto position = SearchFromFen(fen);
    EXPECT_EQ(position->AlphaBeta(-INFINITE_SCORE, INFINITE_SCORE, 4, 2, 0, true, false), 0) << fen;
    const CTranspEntry* entry = Lookup(position->hashKey);
    ASSERT_NE(entry, nullptr) << fen;
    EXPECT_EQ(entry->Bound(), BOUND_EXACT);
    EXPECT_EQ(entry->score, 0);
  }
  // The bishop checks the king of the side not to move: the king is lost.
  ResetForSearch();
  auto position = SearchFromFen("4k3/8/8/1B6/8/8/8/4K3 w - -");
  EXPECT_EQ(position->AlphaBeta(-INFINITE_SCORE, INFINITE_SCORE, 4, 3, 0, true, false), MATE_SCORE - 3);
}

TEST(Draws, StalemateInTheTreeScoresZero) {
  ResetForSearch();
  auto position = SearchFromFen("k7/8/1Q6/8/8/8/8/7K b - -");
  EXPECT_EQ(position->AlphaBeta(-INFINITE_SCORE, INFINITE_SCORE, 2, 1, 0, true, false), 0);
}

TEST(Mates, MatedInTheTree) {
  ResetForSearch();
  auto position = SearchFromFen("R5k1/5ppp/8/8/8/8/8/6K1 b - -");
  const int score = position->AlphaBeta(-INFINITE_SCORE, INFINITE_SCORE, 2, 1, 0, true, false);
  EXPECT_LE(score, -MATE_BOUND);
  EXPECT_GE(score, 1 - MATE_SCORE);
}

// --- Mates found from the root ------------------------------------------------------

struct MateCase {
  const char* fen;
  int movesToMate;
  std::vector<const char*> firstMoves;  // "e2e4"
};

std::string Coordinates(CMove move) {
  std::string text;
  text += static_cast<char>('a' + FileOf(move.From()));
  text += static_cast<char>('1' + RankOf(move.From()));
  text += static_cast<char>('a' + FileOf(move.To()));
  text += static_cast<char>('1' + RankOf(move.To()));
  return text;
}

TEST(Mates, FoundWithTheRightFirstMove) {
  const MateCase cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1, {"a1a8"}},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", 1, {"h5f7"}},
      {"7k/8/8/8/8/8/R7/1R4K1 w - -", 2, {"b1b7", "a2a7"}},
      {"7k/8/5K2/8/8/8/8/R7 w - -", 2, {"f6g6", "f6f7"}},
      {"3r2k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - -", 2, {"e2e8"}},
      {"2rr2k1/5ppp/8/8/8/4Q3/4R1PP/4R1K1 w - -", 3, {"e3e8"}},
  };
  for (const MateCase& c : cases) {
    ResetForSearch();
    auto game = std::make_unique<CPosition>();
    ASSERT_TRUE(SetFen(*game, c.fen));
    int score = 0;
    long long nodes = 0;
    const CMove move = SearchFixedIterations(*game, 2 * c.movesToMate + 3, &score, &nodes);
    const std::string text = Coordinates(move);
    bool expected = false;
    for (const char* first : c.firstMoves) expected = expected || text == first;
    EXPECT_TRUE(expected) << c.fen << " played " << text;
    EXPECT_GE(score, MATE_SCORE - 2 * c.movesToMate) << c.fen;
    EXPECT_GT(nodes, 0);
  }
}

// --- Quiescence --------------------------------------------------------------------------

TEST(Quiescence, LosingCaptureIsNotSearched) {
  ResetForSearch();
  // Only capture: the queen takes a pawn defended by a pawn (exchange -800).
  auto position = SearchFromFen("4k3/8/2p5/3p4/8/8/3Q4/4K3 w - -");
  position->Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 5);
  EXPECT_EQ(position->nodes, 0);
  // Undefended: searched.
  auto free = SearchFromFen("4k3/8/8/3p4/8/8/3Q4/4K3 w - -");
  free->Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 5);
  EXPECT_GT(free->nodes, 0);
}

TEST(Quiescence, KingCaptureIsAMate) {
  ResetForSearch();
  // Black's king stands in check with white to move.
  auto position = SearchFromFen("4k3/8/8/8/8/8/4R3/4K3 w - -");
  EXPECT_EQ(position->Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 7), MATE_SCORE - 7);
}


// The capture search obeys the same stop test as every other node: with
// many queens on the board one capture search alone can run for seconds.
// A stop seen on entry makes no move at all; pondering overrides it.
TEST(Quiescence, ObeysTheStopTest) {
  struct Case {
    const char* name;
    bool stopRequested;
    bool deadlinePassed;
    bool pondering;
    bool stops;
  };
  const Case cases[] = {
      {"stop requested", true, false, false, true},
      {"deadline passed", false, true, false, true},
      {"pondering ignores the stop", true, false, true, false},
      {"nothing stops it", false, false, false, false},
  };
  const char* fens[] = {
      // Captures on both sides at once.
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR b KQkq -",
  };
  for (const char* fen : fens) {
    for (const Case& c : cases) {
      // The queens' capture tree is not searched to its end without a stop.
      if (!c.stops && fen == fens[1]) continue;
      SCOPED_TRACE(std::string(c.name) + " " + fen);
      ResetForSearch();
      g_moveTimer.Start(c.deadlinePassed ? 0 : std::int64_t{1} << 50);
      if (c.stopRequested) g_moveTimer.RequestStop();
      g_thinkingState.SetPondering(c.pondering);
      auto position = SearchFromFen(fen);
      const HashKey key = position->hashKey;
      const int score = position->Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 2);
      g_thinkingState.SetPondering(false);
      if (c.stops) {
        EXPECT_EQ(score, 0);
        EXPECT_EQ(position->nodes, 0);
      } else {
        EXPECT_GT(position->nodes, 0);
      }
      EXPECT_EQ(position->hashKey, key);
    }
  }
  ResetForSearch();
}
// A stop that comes while the capture search runs ends it quickly: every
// node still open returns at its next call instead of searching on. The
// clock advances one millisecond per reading, so the deadline passes after
// a few polls, at the same point on every machine.
std::int64_t g_steppedNow = 0;
std::int64_t SteppingClock() { return ++g_steppedNow; }

TEST(Quiescence, WindsDownOnceTheTimeIsUp) {
  ResetForSearch();
  auto position = SearchFromFen("rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR b KQkq -");
  g_steppedNow = 0;
  platform::SetTickSource(&SteppingClock);
  g_moveTimer.Start(5);
  position->Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 2);
  platform::SetTickSource(nullptr);
  // Unstopped, this capture search makes millions of moves; once stopped,
  // each open node (one per ply) tries each of its remaining captures once.
  EXPECT_LT(position->nodes, 50000);
  ResetForSearch();
}

// --- History and killers after a fail high ---------------------------------------------

TEST(Ordering, FailHighCreditsHistoryAndKillers) {
  ResetForSearch();
  // A quiet mate: with the window at mate level only Ra1-a8 fails high,
  // after the killer of the ply (a quiet king move) failed to.
  auto position = SearchFromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  const CMove mate = FindMove(*position, "a1", "a8");
  const CMove previous = CMove::Make(Sq("g1"), Sq("h1"), KING);
  g_killer1[2] = previous;
  const int score = position->AlphaBeta(19000, 19001, 2, 2, 0, false, false);
  EXPECT_GE(score, 19001);
  EXPECT_EQ(position->bestMove, mate);
  EXPECT_EQ(g_historyTable[Sq("a1")][Sq("a8")], 4);
  EXPECT_EQ(g_killer1[2], mate);
  EXPECT_EQ(g_killer2[2], previous);
}

// --- Counters --------------------------------------------------------------------------------

TEST(Counters, NodeCountSaturates) {
  ResetForSearch();
  auto position = SearchFromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  position->nodes = INT_MAX - 3;
  position->AlphaBeta(-INFINITE_SCORE, INFINITE_SCORE, 2, 1, 0, true, false);
  EXPECT_EQ(position->nodes, INT_MAX);
}

// --- Null-move king-safety veto ---------------------------------------------------------------

TEST(KingThreat, HeavyAttackersOutnumberDefenders) {
  auto position = std::make_unique<CPosition>();
  // Black queen and rook bear on g2/h2 of a bare white king.
  ASSERT_TRUE(SetFen(*position, "6k1/8/8/8/8/8/6rq/7K w - -"));
  EXPECT_TRUE(position->IsWhiteKingThreatened());
  // Quiet king side: nothing heavy near the king.
  ASSERT_TRUE(SetFen(*position, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  EXPECT_FALSE(position->IsWhiteKingThreatened());
  EXPECT_FALSE(position->IsBlackKingThreatened());
  // A lone queen next to the king is held by the king itself.
  ASSERT_TRUE(SetFen(*position, "6k1/8/8/8/8/8/7q/6K1 w - -"));
  EXPECT_FALSE(position->IsWhiteKingThreatened());
  // Mirror: black king under a white queen and rook.
  ASSERT_TRUE(SetFen(*position, "7k/6RQ/8/8/8/8/8/6K1 b - -"));
  EXPECT_TRUE(position->IsBlackKingThreatened());
}

}  // namespace
