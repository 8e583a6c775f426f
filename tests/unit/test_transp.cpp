/*
 * Checks the hash-table layer: how megabyte settings become entry counts of the form 2^k - 1, how
 * allocation backs off by halving, and how the transposition and pawn tables store, probe and
 * count. The transposition table has a primary part indexed by key modulo its count, and a
 * secondary part of twice that count less one, indexed by key modulo its own count and numbered
 * after the primary. Probe returns one index across both parts, or -1 on a miss. Keys go in as low
 * and high 32-bit halves, so the fixture splits them with Lo and Hi before every call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/margins.h"
#include "core/transp.h"

namespace {

// A key whose index is `index` in a table of `count` entries, told apart
// from other keys with the same index by `tag` (the multiple of count).
HashKey KeyAt(int index, int count, std::uint64_t tag) {
  // With index below count, key % count gives index back: KeyAt(3, 7, 2) is 17, and 17 % 7 is 3.
  return tag * static_cast<std::uint64_t>(count) + static_cast<std::uint64_t>(index);
}
std::uint32_t Lo(HashKey key) { return static_cast<std::uint32_t>(key); }
std::uint32_t Hi(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }

TEST(RoundDownToMask, LargestTwoPowerMinusOneNotAbove) {
  const struct {
    int n, expected;
  } cases[] = {{-5, 0},  {0, 0},   {1, 1},   {2, 1},          {3, 3},         {6, 3},
               {7, 7},   {14, 7},  {15, 15}, {2796202, 2097151}, {699050, 524287},
               {2147483647, 2147483647}, {2147483646, 1073741823}};
  // Input at or below zero gives 0; 2796202 lies between 2^21 and 2^22, so it rounds to 2^21 - 1 =
  // 2097151.
  for (const auto& c : cases) EXPECT_EQ(RoundDownToMask(c.n), c.expected) << c.n;
}

TEST(HashSizes, DefaultsGiveTheKnownCounts) {
  const CHashSizes sizes = ComputeHashSizes(128, 16);
  // 128 MB is 134217728 bytes; divided by 48 that is 2796202, rounded down to 2097151.
  EXPECT_EQ(sizes.transpEntries, 2097151);
  // 16 MB is 16777216 bytes; divided by 24 that is 699050, rounded down to 524287.
  EXPECT_EQ(sizes.pawnsEntries, 524287);
  // 1 MB: 1048576 / 48 = 21845 -> 16383; 1048576 / 24 = 43690 -> 32767.
  EXPECT_EQ(ComputeHashSizes(1, 1).transpEntries, 16383);
  EXPECT_EQ(ComputeHashSizes(1, 1).pawnsEntries, 32767);
  // The largest size whose byte count fits 32 bits is taken as it is.
  EXPECT_EQ(ComputeHashSizes(4095, 4095).transpEntries, RoundDownToMask(4293918720u / 48));
}

TEST(HashSizes, UnusableSizesFallBackToTheDefaults) {
  // Zero, negative, and sizes whose byte count does not fit 32 bits would
  // give an empty table or a wrapped (tiny or huge) count.
  for (int megabytes : {0, -1, -128, 4096, 8192, 1 << 20, 2147483647, -2147483647 - 1}) {
    const CHashSizes sizes = ComputeHashSizes(megabytes, megabytes);
    EXPECT_EQ(sizes.transpEntries, 2097151) << megabytes;
    EXPECT_EQ(sizes.pawnsEntries, 524287) << megabytes;
  }
}

TEST(HashSizes, InitAllocatesBothTablesAndResetsMargins) {
  g_lazyMargin = 7;
  g_deltaMargin = 9;
  // Both sizes are unusable, so the defaults apply; the secondary count is 2 * 2097151 - 1 =
  // 4194301.
  InitHashTables(0, -3);
  EXPECT_EQ(g_transpTable.primaryCount, 2097151);
  EXPECT_EQ(g_transpTable.secondaryCount, 4194301);
  EXPECT_EQ(g_pawnsTable.count, 524287);
  EXPECT_EQ(g_lazyMargin, 100);
  EXPECT_EQ(g_deltaMargin, 100);
  g_transpTable.Release();
  g_pawnsTable.Release();
}

TEST(HashSizes, FailedAllocationHalvesUntilItFits) {
  // Only counts up to 1000 "fit": 2097151 is halved to 1023, then 511.
  std::vector<int> tried;
  const int granted = AllocateHalving(2097151, [&](int n) {
    tried.push_back(n);
    return n <= 1000;
  });
  // Integer halving keeps the 2^k - 1 form: 2097151, 1048575, down through 2047 and 1023 (still
  // above 1000) to 511.
  EXPECT_EQ(granted, 511);
  ASSERT_GE(tried.size(), 3u);
  EXPECT_EQ(tried[0], 2097151);
  EXPECT_EQ(tried[1], 1048575);
  for (int n : tried) EXPECT_EQ(RoundDownToMask(n), n);  // always 2^k - 1
  // When no count fits, the result is 0.
  EXPECT_EQ(AllocateHalving(7, [](int) { return false; }), 0);
  // A request of 0 still ends with 1 granted when a single entry fits.
  EXPECT_EQ(AllocateHalving(0, [](int n) { return n == 1; }), 1);
}

TEST(TranspTable, AllocateGivesTwoTablesAndNeverNone) {
  CTranspTable table;
  table.Allocate(7);
  EXPECT_EQ(table.primaryCount, 7);
  // The secondary count is 2 * 7 - 1 = 13.
  EXPECT_EQ(table.secondaryCount, 13);
  table.Allocate(0);  // no entries would make every index a division by zero
  EXPECT_EQ(table.primaryCount, 1);
  EXPECT_EQ(table.secondaryCount, 1);
  // The one-entry table holds nothing yet, so the probe misses with -1.
  EXPECT_EQ(table.Probe(1, 2), -1);
}

class TranspTableTest : public ::testing::Test {
 protected:
  void SetUp() override { table.Allocate(7); }  // 7 primary, 13 secondary
  // Every store made through this helper has the single-reply flag off.
  void Store(HashKey key, int move, int score, int depth, int bound = BOUND_EXACT) {
    table.Store(Lo(key), Hi(key), CMove(static_cast<std::uint32_t>(move)), score, depth, bound, false);
  }
  int Probe(HashKey key) { return table.Probe(Lo(key), Hi(key)); }
  CTranspTable table;
};

TEST_F(TranspTableTest, EntryPacksFlagsAndKeyHalves) {
  CTranspEntry entry;
  entry.Set(0x123456789ABCDEF0ull, CMove(0x1234), -20001, 9, BOUND_UPPER, true, 13);
  EXPECT_EQ(entry.keyLo, 0x9ABCDEF0u);
  EXPECT_EQ(entry.keyHi, 0x12345678u);
  // The bound takes the bits below bit 2 (3 here), the single-reply flag is bit 2 (4) and the
  // generation starts at bit 3 (13 << 3 = 104): 3 | 4 | 104 = 111.
  EXPECT_EQ(entry.flags, 3 | 4 | (13 << 3));
  EXPECT_EQ(entry.Bound(), BOUND_UPPER);
  EXPECT_TRUE(entry.SingleReply());
  EXPECT_EQ(entry.Generation(), 13);
  EXPECT_EQ(entry.score, -20001);
  EXPECT_EQ(entry.depth, 9);
}

TEST_F(TranspTableTest, StoreThenProbeReadsScoreAndMove) {
  const HashKey key = 0xFEDCBA9876543210ull;  // index taken modulo 7, not masked
  Store(key, 0x406184, -19990, 4);
  const int index = Probe(key);
  ASSERT_EQ(index, static_cast<int>(key % 7));
  EXPECT_EQ(table.GetScore(index), -19990);  // sign-extended
  EXPECT_EQ(table.GetMove(index), CMove(0x406184));
  // Flipping bit 32 leaves the index and the low half unchanged; only the high half tells the keys
  // apart.
  EXPECT_EQ(Probe(key ^ 0x100000000ull), -1);  // high half differs
  // Both lookups count as probes; only the first counts as a hit.
  EXPECT_EQ(table.probes, 2);
  EXPECT_EQ(table.hits, 1);
}

TEST_F(TranspTableTest, ShallowerResultOfAnotherPositionGoesToSecondary) {
  const HashKey deep = KeyAt(3, 7, 1), shallow = KeyAt(3, 7, 2);
  Store(deep, 1, 50, 6);
  Store(shallow, 2, 60, 2);
  EXPECT_EQ(Probe(deep), 3);
  const int found = Probe(shallow);
  // shallow is 17, and 17 % 13 = 4, so it lands at index 7 + 4 = 11.
  EXPECT_EQ(found, 7 + static_cast<int>(shallow % 13));
  EXPECT_EQ(table.GetMove(found), CMove(2));
}

TEST_F(TranspTableTest, ShallowerResultOfSamePositionLeavesTheDeeperOneFirst) {
  const HashKey key = KeyAt(5, 7, 4);
  Store(key, 1, 10, 8);
  Store(key, 2, 20, 3);
  const int found = Probe(key);
  EXPECT_EQ(found, 5);
  EXPECT_EQ(table.GetScore(found), 10);
  // The shallower result is not dropped: it is kept in the secondary slot of the same key.
  EXPECT_EQ(table.secondary[key % 13].move, CMove(2));
}

TEST_F(TranspTableTest, EqualOrDeeperResultDisplacesIntoSecondary) {
  const HashKey first = KeyAt(2, 7, 1), second = KeyAt(2, 7, 9);
  Store(first, 1, 10, 4);
  Store(second, 2, 20, 4);
  EXPECT_EQ(Probe(second), 2);
  const int old = Probe(first);
  // first is 9, and 9 % 13 = 9, so the displaced entry moves to index 16.
  EXPECT_EQ(old, 7 + static_cast<int>(first % 13));
  EXPECT_EQ(table.GetScore(old), 10);
  // Same position replaced in place: nothing goes to the secondary table.
  Store(second, 3, 30, 6);
  EXPECT_EQ(table.GetMove(Probe(second)), CMove(3));
  // A secondary slot never written reads BOUND_NONE.
  EXPECT_EQ(table.secondary[second % 13].Bound(), BOUND_NONE);
}

TEST_F(TranspTableTest, OlderGenerationYieldsItsSlotAndKeepsItsOwnGeneration) {
  const HashKey old = KeyAt(1, 7, 3), fresh = KeyAt(1, 7, 5);
  // Stored directly to set the single-reply flag, which the fixture's helper leaves off.
  table.Store(Lo(old), Hi(old), CMove(1), 10, 12, BOUND_LOWER, true);
  table.NextGeneration();
  Store(fresh, 2, 20, 1);
  EXPECT_EQ(Probe(fresh), 1);
  // Depth 1 wins the slot over depth 12 because the resident is from generation 0; within one
  // generation a shallower result would go to the secondary part instead.
  EXPECT_EQ(table.primary[1].Generation(), 1);
  const CTranspEntry& moved = table.Entry(Probe(old));
  EXPECT_EQ(moved.Generation(), 0);
  EXPECT_EQ(moved.depth, 12);
  EXPECT_EQ(moved.Bound(), BOUND_LOWER);
  EXPECT_TRUE(moved.SingleReply());
}

TEST_F(TranspTableTest, HitRatioTruncatesAndCountersReset) {
  // With no probes yet the ratio is -1 rather than a division by zero.
  EXPECT_EQ(table.GetHitRatio(), -1);
  const HashKey key = 12345;
  Store(key, 1, 0, 1);
  for (int i = 0; i < 3; ++i) Probe(key);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Probe(key + 1), -1);
  EXPECT_EQ(table.probes, 7);
  // 3 hits in 7 probes is 42.86 percent, truncated to 42.
  EXPECT_EQ(table.GetHitRatio(), 42);
  table.NextGeneration();
  EXPECT_EQ(table.probes, 0);
  EXPECT_EQ(table.hits, 0);
  EXPECT_EQ(table.GetHitRatio(), -1);
}

TEST_F(TranspTableTest, CountersSaturateTogether) {
  const HashKey key = 77;
  Store(key, 1, 0, 1);
  table.probes = HASH_COUNTER_LIMIT - 2;
  table.hits = 5;
  Probe(key);  // probes reaches LIMIT - 1: still counts a hit
  EXPECT_EQ(table.hits, 6);
  Probe(key);  // probes reaches the limit: no more hits
  Probe(key);
  EXPECT_EQ(table.probes, HASH_COUNTER_LIMIT);
  // Once probes sits at the limit, neither counter moves again.
  EXPECT_EQ(table.hits, 6);
}

TEST_F(TranspTableTest, GenerationWrapsAfterSixteenAndClearResetsIt) {
  table.generation = 3;
  for (int i = 0; i < 16; ++i) table.NextGeneration();
  // The generation counts modulo 16: 3 plus 16 steps is 3 again.
  EXPECT_EQ(table.generation, 3);
  Store(99, 1, 0, 1);
  table.Clear();
  // Clear empties the entries and restarts at generation 0.
  EXPECT_EQ(table.generation, 0);
  EXPECT_EQ(Probe(99), -1);
}

TEST(PawnsTable, HitRestoresStoredEntryAndCounts) {
  CPawnsTable table;
  table.Allocate(7);
  EXPECT_EQ(table.count, 7);
  EXPECT_EQ(table.GetHitRatio(), -1);
  const HashKey key = 0x8000000000000005ull;  // unsigned remainder, not a mask
  EXPECT_EQ(table.Probe(key), nullptr);
  // -70000 kept to 16 bits reads back as -70000 + 131072 - 65536 = -4464.
  table.Store(key, 0x00FF00000000FF00ull, -70000);  // kept to 16 bits
  const CPawnsEntry* entry = table.Probe(key);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry - table.entries, static_cast<long>(key % 7));
  EXPECT_EQ(entry->passers, 0x00FF00000000FF00ull);
  EXPECT_EQ(entry->score, static_cast<std::int16_t>(-70000));
  // key + 7 has the same remainder, so the slot matches but the stored key does not.
  EXPECT_EQ(table.Probe(key + 7), nullptr);  // same slot, other structure
  EXPECT_EQ(table.probes, 3);
  EXPECT_EQ(table.hits, 1);
  // 1 hit in 3 probes is 33.3 percent, truncated to 33.
  EXPECT_EQ(table.GetHitRatio(), 33);
  table.Clear();
  EXPECT_EQ(table.probes, 0);
  EXPECT_EQ(table.Probe(key), nullptr);
}

TEST(PawnsTable, CountersSaturateAndAllocateNeverGivesNone) {
  CPawnsTable table;
  // A negative count still gives one entry.
  table.Allocate(-4);
  EXPECT_EQ(table.count, 1);
  table.Store(3, 0, 5);
  table.probes = HASH_COUNTER_LIMIT;
  // At the limit the probe still finds the entry but counts neither a probe nor a hit.
  ASSERT_NE(table.Probe(3), nullptr);
  EXPECT_EQ(table.probes, HASH_COUNTER_LIMIT);
  EXPECT_EQ(table.hits, 0);
}

}  // namespace
