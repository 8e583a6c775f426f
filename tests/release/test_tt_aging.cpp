// Release 4.7 ages its transposition table between searches instead of
// clearing it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/margins.h"
#include "core/move_picker.h"
#include "core/release.h"
#include "core/search.h"
#include "core/transp.h"
#include "driver/engine.h"
#include "releases/r4_7/tt_aging.h"
#include "search_fixture.h"

namespace {

#define SKIP_UNLESS_AGING() \
  if constexpr (!HAS_TT_AGING) GTEST_SKIP() << "only 4.7 ages its transposition table"

// Splits a 64-bit key into the two 32-bit halves that Store and Probe take separately; for
// example, 0x0123456789ABCDEF gives Lo 0x89ABCDEF and Hi 0x01234567.
std::uint32_t Lo(HashKey key) { return static_cast<std::uint32_t>(key); }
std::uint32_t Hi(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }

// Copies the raw bytes of the entry, padding included, so an emptied slot passes only when every
// byte is zero, not merely when its depth reads 0.
bool AllBytesZero(const CTranspEntry& entry) {
  unsigned char bytes[sizeof entry];
  std::memcpy(bytes, &entry, sizeof entry);
  for (unsigned char byte : bytes)
    if (byte != 0) return false;
  return true;
}

class AgingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP inside SetUp returns from SetUp, and gtest then skips the test body, so no aging
    // test runs in a release without HAS_TT_AGING.
    SKIP_UNLESS_AGING();
    table.Allocate(kCount);
  }
  void Store(HashKey key, int move, int depth, int bound) {
    // Every store uses score -321 and the single-reply flag, so later checks can tell a field left
    // as stored from one that the aging pass changed.
    table.Store(Lo(key), Hi(key), CMove(static_cast<std::uint32_t>(move)), -321, depth, bound, true);
  }
  int Probe(HashKey key) { return table.Probe(Lo(key), Hi(key)); }
  // The slot is the key modulo 101, so keys 40 and 141 share slot 40, and keys 5, 6 and 7 each
  // index their own slot directly.
  static constexpr int kCount = 101;
  CTranspTable table;
};

TEST_F(AgingTest, DepthDropsByOneUntilTheEntryIsEmptied) {
  const HashKey key = 0x0123456789ABCDEFull;
  Store(key, 0x1234, 3, BOUND_LOWER);
  // The reference is taken once and read after each pass, so the checks see the slot in place
  // rather than a copy.
  const CTranspEntry& entry = table.primary[key % kCount];
  // Depth 3 becomes 2, 1 and then 0 over three passes, and the probe must still hit at depth 0.
  for (int expected : {2, 1, 0}) {
    AgeTranspositionTable(table);
    ASSERT_GE(Probe(key), 0) << expected;
    EXPECT_EQ(entry.depth, expected);
    // Everything else stays as stored.
    EXPECT_EQ(entry.move, CMove(0x1234));
    EXPECT_EQ(entry.score, -321);
    EXPECT_EQ(entry.flags, BOUND_LOWER | 4);
    EXPECT_EQ(entry.keyLo, Lo(key));
    EXPECT_EQ(entry.keyHi, Hi(key));
  }
  AgeTranspositionTable(table);  // the fourth pass finds it at 0
  // A slot found at depth 0 is zeroed whole rather than taken down to -1, so the following probe
  // misses.
  EXPECT_TRUE(AllBytesZero(entry));
  EXPECT_EQ(Probe(key), -1);
}

TEST_F(AgingTest, EntriesAtZeroOrBelowAreEmptiedAtOnce) {
  const HashKey atZero = 5, negative = 6, deep = 7;
  Store(atZero, 1, 0, BOUND_EXACT);
  Store(deep, 3, 9, BOUND_UPPER);
  // The search never stores a negative depth; a slot holding one anyway
  // is treated as used up.
  CTranspEntry& odd = table.primary[negative];
  // Set writes the slot directly, bypassing Store, so depth -3 reaches it; index 6 equals the key
  // because 6 is below kCount.
  odd.Set(negative, CMove(2), 40, -3, BOUND_EXACT, false, 0);
  ASSERT_GE(Probe(negative), 0);
  // The counters are set to nonzero values before the pass, so the checks afterwards can tell
  // whether aging reset them.
  table.probes = 11;
  table.hits = 4;

  AgeTranspositionTable(table);
  EXPECT_EQ(Probe(atZero), -1);
  EXPECT_TRUE(AllBytesZero(table.primary[atZero]));
  EXPECT_TRUE(AllBytesZero(odd));
  ASSERT_GE(Probe(deep), 0);
  // Depth 9 loses one to become 8; deeper entries survive a pass.
  EXPECT_EQ(table.primary[deep].depth, 8);
  // The pass itself leaves the counters alone: only the two probes since.
  EXPECT_EQ(table.probes, 13);
  EXPECT_EQ(table.hits, 5);
}

TEST_F(AgingTest, AgedEntryOfEqualDepthStaysOnlyWhenExact) {
  const struct {
    int oldBound;
    bool kept;
  } cases[] = {{BOUND_EXACT, true}, {BOUND_LOWER, false}, {BOUND_UPPER, false}};
  const HashKey oldKey = 40, newKey = 40 + kCount;  // one slot
  for (const auto& c : cases) {
    table.Clear();
    Store(oldKey, 1, 3, c.oldBound);
    AgeTranspositionTable(table);  // 3 -> 2
    // The new result's depth 2 equals the aged depth, so only the bound of the old entry decides
    // who keeps slot 40.
    Store(newKey, 2, 2, BOUND_EXACT);
    EXPECT_EQ(table.primary[40].move, CMove(c.kept ? 1 : 2)) << c.oldBound;
    // Probe returns the slot index, 40, for whichever key won the slot.
    EXPECT_EQ(Probe(c.kept ? oldKey : newKey), 40);
    // A deeper new result always takes the slot of the aged one.
    Store(newKey, 3, 3, BOUND_UPPER);
    EXPECT_EQ(table.primary[40].move, CMove(3)) << c.oldBound;
  }
}

class AgingResetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS_AGING();
    search_test::ResetForSearch();
  }
  // Tables as a search leaves them: an entry, history, a killer, counters,
  // a pawn entry, margins raised.
  void DirtyTables() {
    g_transpTable.Store(Lo(kKey), Hi(kKey), CMove(9), 50, 4, BOUND_EXACT, false);
    g_transpTable.probes = 20;
    g_transpTable.hits = 10;
    g_historyTable[12][28] = 77;
    g_killer1[3] = CMove(0x3C4);
    g_pawnsTable.Store(kPawnKey, 0, 15);
    g_pawnsTable.probes = 8;
    g_pawnsTable.hits = 2;
    g_lazyMargin = 300;
    g_deltaMargin = 250;
  }
  // Both a search reset and a new game must leave the state checked here: zero counters in both
  // tables, the one history cell cleared, and both margins back to 100.
  void ExpectFreshCountersAndMargins() {
    EXPECT_EQ(g_transpTable.probes, 0);
    EXPECT_EQ(g_transpTable.hits, 0);
    EXPECT_EQ(g_pawnsTable.probes, 0);
    EXPECT_EQ(g_pawnsTable.hits, 0);
    EXPECT_EQ(g_historyTable[12][28], 0);
    EXPECT_EQ(g_lazyMargin, 100);
    EXPECT_EQ(g_deltaMargin, 100);
  }
  static constexpr HashKey kKey = 0x55AA55AA1234ull;
  static constexpr HashKey kPawnKey = 0x77;
};

TEST_F(AgingResetTest, SearchResetAgesKeepsPawnEntriesAndStoresNoLine) {
  auto position = std::make_unique<CPosition>();
  position->SetStartPosition();
  const CMove e4 = search_test::FindMove(*position, "e2", "e4");
  position->MakeMove(e4);
  g_lastPv = {e4, search_test::FindMove(*position, "e7", "e5")};
  DirtyTables();

  ResetSearchTables(*position, true);
  ExpectFreshCountersAndMargins();

  const int index = g_transpTable.Probe(Lo(kKey), Hi(kKey));
  ASSERT_GE(index, 0);
  // Depth 4 drops to 3 after one aging pass.
  EXPECT_EQ(g_transpTable.Entry(index).depth, 3);
  // The position after e2e4 is not stored, even though a last line was passed in.
  EXPECT_LT(g_transpTable.Probe(Lo(position->hashKey), Hi(position->hashKey)), 0);
  // The pawn entry survives a search reset; NewGame below is what empties the pawn table.
  EXPECT_NE(g_pawnsTable.Probe(kPawnKey), nullptr);
  EXPECT_EQ(g_killer1[3], CMove(0x3C4));  // only the history table is cleared
  // The globals are restored so that later tests in the same process start without this line or
  // killer.
  g_lastPv.clear();
  g_killer1[3] = CMove();
}

TEST_F(AgingResetTest, NewGameEmptiesBothTables) {
  auto engine = std::make_unique<CEngine>();
  engine->xboardMode = true;
  DirtyTables();
  engine->NewGame();
  ExpectFreshCountersAndMargins();
  EXPECT_LT(g_transpTable.Probe(Lo(kKey), Hi(kKey)), 0);
  EXPECT_EQ(g_pawnsTable.Probe(kPawnKey), nullptr);
  g_killer1[3] = CMove();
}

TEST_F(AgingResetTest, AnnotateAgesOncePerPosition) {
  // A deep entry of a position the game never reaches: the short searches
  // cannot displace it, so only the agings change it.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("orvex-aging-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "game.pgn").string();
  const std::string output = (dir / "out.txt").string();
  std::ofstream(input) << "1. e4 e5 2. Nf3 Nc6 *\n";
  auto engine = std::make_unique<CEngine>();  // a new game: empty tables
  engine->xboardMode = true;
  engine->postThinking = false;
  const HashKey marker = 0x0F0F0F0F0F0F0F0Full;
  g_transpTable.Store(Lo(marker), Hi(marker), CMove(1), 0, 30, BOUND_EXACT, false);
  engine->AnnotateGame(input, output, 20, 30000);
  // The directory is removed before the assertions, so a failing ASSERT does not leave it behind.
  std::filesystem::remove_all(dir);
  const int index = g_transpTable.Probe(Lo(marker), Hi(marker));
  ASSERT_GE(index, 0);
  // The game record has four moves, so 26 means one pass from depth 30 for each position
  // annotated.
  EXPECT_EQ(g_transpTable.Entry(index).depth, 30 - 4);
}

}  // namespace
