// The single transposition table of the releases before 7.51: sized by
// entry count, one slot per index, no generations.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/margins.h"
#include "core/move_picker.h"
#include "core/release.h"
#include "core/root_search.h"
#include "core/search.h"
#include "core/transp.h"
#include "search_fixture.h"

namespace {

#define SKIP_UNLESS_SINGLE_TABLE() \
  if constexpr (HAS_TT_GENERATIONS) GTEST_SKIP() << "7.51 and later keep the two-table form"

HashKey KeyAt(int index, int count, std::uint64_t tag) {
  return tag * static_cast<std::uint64_t>(count) + static_cast<std::uint64_t>(index);
}
std::uint32_t Lo(HashKey key) { return static_cast<std::uint32_t>(key); }
std::uint32_t Hi(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }

TEST(SingleTableSizing, EntryCountsAreTakenAsTheyAre) {
  SKIP_UNLESS_SINGLE_TABLE();
  const struct {
    int transp, pawns, expectedTransp, expectedPawns;
  } cases[] = {
      {3145727, 196607, 3145727, 196607},    // the defaults, not rounded to 2^k - 1
      {1000, 10, 1000, 10},                  // any count, no rounding
      {1, 1, 1, 1},
      {268435455, 178956970, 268435455, 178956970},  // largest byte counts that fit 32 bits
  };
  for (const auto& c : cases) {
    const CHashSizes sizes = ComputeHashSizesByEntries(c.transp, c.pawns);
    EXPECT_EQ(sizes.transpEntries, c.expectedTransp) << c.transp;
    EXPECT_EQ(sizes.pawnsEntries, c.expectedPawns) << c.pawns;
  }
}

TEST(SingleTableSizing, UnusableCountsFallBackToTheDefaults) {
  SKIP_UNLESS_SINGLE_TABLE();
  // No entries at all, or a byte count (16 per entry, 24 per pawn entry)
  // that wraps in 32 bits.
  for (int entries : {0, -1, -3145727, 268435456, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(ComputeHashSizesByEntries(entries, 196607).transpEntries, 3145727) << entries;
  }
  for (int entries : {0, -1, 178956971, 2147483647}) {
    EXPECT_EQ(ComputeHashSizesByEntries(3145727, entries).pawnsEntries, 196607) << entries;
  }
}

TEST(SingleTableSizing, InitAllocatesOneTableAndResetsMargins) {
  SKIP_UNLESS_SINGLE_TABLE();
  g_lazyMargin = 7;
  g_deltaMargin = 9;
  InitHashTablesByEntries(0, -1);
  EXPECT_EQ(g_transpTable.primaryCount, 3145727);
  EXPECT_EQ(g_transpTable.secondaryCount, 0);
  EXPECT_EQ(g_transpTable.secondary, nullptr);
  EXPECT_EQ(g_pawnsTable.count, 196607);
  EXPECT_EQ(g_lazyMargin, 100);
  EXPECT_EQ(g_deltaMargin, 100);
  InitHashTablesByEntries(5000, 300);
  EXPECT_EQ(g_transpTable.primaryCount, 5000);
  EXPECT_EQ(g_pawnsTable.count, 300);
  InitHashTables(16, 4);  // the size the other search tests expect
}

TEST(SingleTableSizing, FailedAllocationHalvesWithoutRounding) {
  SKIP_UNLESS_SINGLE_TABLE();
  std::vector<int> tried;
  const int granted = AllocateHalving(
      3145727,
      [&](int n) {
        tried.push_back(n);
        return n <= 1000000;
      },
      false);
  EXPECT_EQ(tried, (std::vector<int>{3145727, 1572863, 786431}));
  EXPECT_EQ(granted, 786431);
  // An allocation that never fails leaves a table of one entry.
  CTranspTable table;
  table.Allocate(0);
  EXPECT_EQ(table.primaryCount, 1);
  EXPECT_EQ(table.Probe(1, 2), -1);
}

class SingleTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS_SINGLE_TABLE();
    table.Allocate(kCount);
  }
  void Store(HashKey key, int move, int score, int depth, int bound, bool singleReply = false) {
    table.Store(Lo(key), Hi(key), CMove(static_cast<std::uint32_t>(move)), score, depth, bound, singleReply);
  }
  int Probe(HashKey key) { return table.Probe(Lo(key), Hi(key)); }
  static constexpr int kCount = 1000;  // not 2^k - 1: the index is a remainder
  CTranspTable table;
};

TEST_F(SingleTableTest, StoreThenProbeReadsTheOneSlot) {
  const HashKey key = 0xFEDCBA9876543210ull;
  Store(key, 0x406184, -19990, 4, BOUND_LOWER, true);
  const int index = Probe(key);
  ASSERT_EQ(index, static_cast<int>(key % kCount));
  EXPECT_EQ(table.GetScore(index), -19990);
  EXPECT_EQ(table.GetMove(index), CMove(0x406184));
  const CTranspEntry& entry = table.Entry(index);
  EXPECT_EQ(entry.depth, 4);
  EXPECT_EQ(entry.flags, BOUND_LOWER | 4);  // no generation bits
  EXPECT_EQ(Probe(key ^ 0x100000000ull), -1);  // high half differs
  EXPECT_EQ(Probe(key + kCount), -1);          // same slot, other position
}

TEST_F(SingleTableTest, DeeperOrEqualExactEntryStaysOtherwiseReplaced) {
  const struct {
    int oldDepth, oldBound, newDepth;
    bool kept;
  } cases[] = {
      {5, BOUND_LOWER, 4, true},   {5, BOUND_EXACT, 4, true},   {5, BOUND_UPPER, 0, true},
      {5, BOUND_EXACT, 5, true},   {5, BOUND_LOWER, 5, false},  {5, BOUND_UPPER, 5, false},
      {5, BOUND_EXACT, 6, false},  {0, BOUND_EXACT, 0, true},   {0, BOUND_UPPER, 0, false},
      {0, BOUND_NONE, 0, false},  // an empty slot takes anything stored at depth 0 or more
  };
  for (bool samePosition : {false, true}) {
    for (const auto& c : cases) {
      table.Clear();
      const HashKey oldKey = KeyAt(17, kCount, 3);
      const HashKey newKey = samePosition ? oldKey : KeyAt(17, kCount, 8);
      if (c.oldBound != BOUND_NONE) Store(oldKey, 1, 11, c.oldDepth, c.oldBound);
      Store(newKey, 2, 22, c.newDepth, BOUND_UPPER);
      const CTranspEntry& slot = table.primary[17];
      EXPECT_EQ(slot.move, CMove(c.kept ? 1 : 2))
          << c.oldDepth << "/" << c.oldBound << " <- " << c.newDepth << (samePosition ? " same" : " other");
      // Nothing is kept elsewhere: the loser of the slot is gone.
      if (!samePosition) {
        EXPECT_EQ(Probe(c.kept ? newKey : oldKey), -1);
      }
    }
  }
}

TEST_F(SingleTableTest, CountersRatioAndSaturation) {
  EXPECT_EQ(table.GetHitRatio(), -1);
  const HashKey key = 12345;
  Store(key, 1, 0, 1, BOUND_EXACT);
  for (int i = 0; i < 3; ++i) Probe(key);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Probe(key + 1), -1);
  EXPECT_EQ(table.probes, 7);
  EXPECT_EQ(table.hits, 3);
  EXPECT_EQ(table.GetHitRatio(), 42);
  // Resetting the counters leaves the generation (and so every entry's
  // usability) alone.
  table.NextGeneration();
  EXPECT_EQ(table.probes, 0);
  EXPECT_EQ(table.hits, 0);
  EXPECT_EQ(table.generation, 0);
  table.probes = HASH_COUNTER_LIMIT - 1;
  Probe(key);  // reaches the limit: no hit counted any more
  Probe(key);
  EXPECT_EQ(table.probes, HASH_COUNTER_LIMIT);
  EXPECT_EQ(table.hits, 0);
}

// What each release does with the table between two searches.
class SingleTableResetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS_SINGLE_TABLE();
    search_test::ResetForSearch();
    position = std::make_unique<CPosition>();
    position->SetStartPosition();
  }
  bool Stored(HashKey key) { return g_transpTable.Probe(Lo(key), Hi(key)) >= 0; }
  std::unique_ptr<CPosition> position;
};

TEST_F(SingleTableResetTest, EachReleaseKeepsClearsOrAgesItsEntries) {
  const HashKey key = 0x1234567890ull;
  g_transpTable.Store(Lo(key), Hi(key), CMove(1), 10, 3, BOUND_EXACT, false);
  ResetSearchTables(*position, false);
  const int index = g_transpTable.Probe(Lo(key), Hi(key));
  if constexpr (TT_CLEARED_PER_SEARCH) {
    EXPECT_LT(index, 0);
  } else if constexpr (HAS_TT_AGING) {
    ASSERT_GE(index, 0);
    EXPECT_EQ(g_transpTable.Entry(index).depth, 2);
  } else {
    ASSERT_GE(index, 0);  // 2.76 keeps its entries as they are
    EXPECT_EQ(g_transpTable.Entry(index).depth, 3);
  }
}

TEST_F(SingleTableResetTest, LastLineIsPutBackExceptIn47) {
  // The engine played e2e4 and expects e7e5 g1f3.
  const CMove e4 = search_test::FindMove(*position, "e2", "e4");
  position->MakeMove(e4);
  const HashKey afterE4 = position->hashKey;
  const CMove e5 = search_test::FindMove(*position, "e7", "e5");
  const HashKey stale = 0xABCDEF0123ull;
  g_transpTable.Store(Lo(stale), Hi(stale), CMove(1), 10, 9, BOUND_EXACT, false);
  g_lastPv = {e4, e5, CMove()};
  ResetSearchTables(*position, true);
  const int index = g_transpTable.Probe(Lo(afterE4), Hi(afterE4));
  if constexpr (HAS_TT_AGING) {
    EXPECT_LT(index, 0);
  } else {
    ASSERT_GE(index, 0);
    EXPECT_EQ(g_transpTable.GetMove(index), e5);
  }
  // Only 5.0 to 6.15 drop the rest of the table.
  EXPECT_EQ(Stored(stale), !TT_CLEARED_PER_SEARCH);
  g_lastPv.clear();
}

TEST_F(SingleTableResetTest, SearchThroughTheSingleTableFindsTheMate) {
  // Back-rank mate in two: 1. Re8+ Rxe8 2. Rxe8#.
  auto game = std::make_unique<CPosition>();
  ASSERT_TRUE(search_test::SetFen(*game, "3r2k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - -"));
  int score = 0;
  long long nodes = 0;
  const CMove move = SearchFixedIterations(*game, 7, &score, &nodes);
  EXPECT_EQ(move, search_test::FindMove(*game, "e2", "e8"));
  EXPECT_GE(score, MATE_SCORE - 4);
  EXPECT_GT(g_transpTable.probes, 0);
  EXPECT_GT(g_transpTable.hits, 0);
}

}  // namespace
