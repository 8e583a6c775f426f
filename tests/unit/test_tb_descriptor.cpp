// The table descriptors: which table a material count reads, with which
// colours, and where a table's file ends.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tablebase/table_descriptor.h"
#include "tb_index_support.h"

namespace {

// Counts from a name such as "kqkr": white P N B R Q, then black P N B R Q.
void CountsOf(const std::string& name, int* counts) {
  const std::string letters = "pnbrq";
  for (int i = 0; i < 10; ++i) counts[i] = 0;
  const std::size_t second = name.find('k', 1);
  for (std::size_t i = 1; i < name.size(); ++i)
    if (i != second) ++counts[(i > second ? 5 : 0) + letters.find(name[i])];
}

TEST(TablebaseDescriptor, EveryTableOnceFromTwoKingsToSixMen) {
  std::set<std::string> names;
  int men[7] = {};
  for (int id = 1; id <= TABLE_COUNT; ++id) {
    const CTableDescriptor* d = GetTableDescriptor(id);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(names.insert(d->name).second) << d->name;
    ++men[std::string(d->name).size()];
    if (id > 1) {
      EXPECT_NE(d->whiteToMove, nullptr) << d->name;
      EXPECT_NE(d->blackToMove, nullptr) << d->name;
    }
  }
  EXPECT_EQ(GetTableDescriptor(0), nullptr);
  EXPECT_EQ(GetTableDescriptor(TABLE_COUNT + 1), nullptr);
  EXPECT_EQ(std::string(GetTableDescriptor(1)->name), "kk");
  EXPECT_EQ(men[2], 1);
  EXPECT_EQ(men[3], 5);
  EXPECT_EQ(men[4], 30);
  EXPECT_EQ(men[5], 110);
  EXPECT_EQ(men[6], 33);
}

TEST(TablebaseDescriptor, TableIdByMaterialAndColours) {
  struct CCase {
    const char* material;  // as in the position: white men, then black men
    const char* table;     // "" = no table
    bool swapped;
  };
  const CCase cases[] = {
      {"kqk", "kqk", false},       {"kkq", "kqk", true},       {"kpkp", "kpkp", false},
      {"kqkq", "kqkq", false},     {"krkq", "kqkr", true},     {"kkpp", "kppk", true},
      {"kqpkr", "kqpkr", false},   {"krkqp", "kqpkr", true},   {"kkqrb", "kqrbk", true},
      {"kqqkqq", "kqqkqq", false}, {"knnkrb", "krbknn", true}, {"kk", "kk", false},
      {"kqrkrp", "", false},       {"kppkpp", "", false},      {"kqqqqk", "", false},
  };
  for (const CCase& c : cases) {
    int counts[10];
    CountsOf(c.material, counts);
    const int id = GetTableId(counts);
    if (c.table[0] == '\0') {
      EXPECT_EQ(id, 0) << c.material;
      continue;
    }
    ASSERT_NE(id, 0) << c.material;
    EXPECT_EQ(id < 0, c.swapped) << c.material;
    EXPECT_EQ(std::string(GetTableDescriptor(id < 0 ? -id : id)->name), c.table) << c.material;
  }
}

TEST(TablebaseDescriptor, OnlyPawnlessMirrorTablesAreSymmetric) {
  const std::set<std::string> symmetric = {"kk",   "kqkq",   "krkr",   "kbkb",   "knkn",
                                           "kqqkqq", "krrkrr", "kbbkbb", "knnknn"};
  for (int id = 1; id <= TABLE_COUNT; ++id) {
    const CTableDescriptor* d = GetTableDescriptor(id);
    EXPECT_EQ((d->flags & TABLE_SYMMETRIC) != 0, symmetric.count(d->name) == 1) << d->name;
  }
}

// An index past the stored positions must be told apart so that the access
// layer reports the value as unavailable; six-man indexes above 2^31 are
// ordinary values and must not be taken for negative ones.
TEST(TablebaseDescriptor, IndexesAtOrPastTheFileEnd) {
  int counts[10];
  CountsOf("kqk", counts);
  const int kqk = GetTableId(counts);
  EXPECT_TRUE(IsIndexInTable(kqk, true, 25628));
  EXPECT_FALSE(IsIndexInTable(kqk, true, 25629));
  EXPECT_TRUE(IsIndexInTable(kqk, false, 28643));
  EXPECT_FALSE(IsIndexInTable(kqk, false, 28644));
  EXPECT_FALSE(IsIndexInTable(kqk, true, 0xffffffffu));
  EXPECT_FALSE(IsIndexInTable(0, true, 0));
  EXPECT_FALSE(IsIndexInTable(TABLE_COUNT + 1, true, 0));

  CountsOf("krbknn", counts);
  const int krbknn = GetTableId(counts);
  ASSERT_GT(krbknn, 0);
  const CTableDescriptor* d = GetTableDescriptor(krbknn);
  EXPECT_EQ(d->positions[0], 2822371200u);
  EXPECT_TRUE(IsIndexInTable(krbknn, true, 2688217359u));
  EXPECT_TRUE(IsIndexInTable(krbknn, true, 2822371199u));
  EXPECT_FALSE(IsIndexInTable(krbknn, true, 2822371200u));
}

// The stored sizes of the three- and four-man files never exceed the index
// space the functions address, and every larger file is its whole space.
TEST(TablebaseDescriptor, StoredSizesFitTheIndexSpaces) {
  for (int id = 2; id <= TABLE_COUNT; ++id) {
    const CTableDescriptor* d = GetTableDescriptor(id);
    const CTableFunctions* f = tbtest::FindTable(d->name);
    ASSERT_NE(f, nullptr) << d->name;
    const bool small = std::string(d->name).size() <= 4;
    for (int side = 0; side < 2; ++side) {
      const std::uint64_t space = side == 0 ? f->whiteSpace() : f->blackSpace();
      ASSERT_LE(space, std::uint64_t{UINT32_MAX}) << d->name;
      if (small) {
        EXPECT_LE(d->positions[side], space) << d->name;
      } else {
        EXPECT_EQ(d->positions[side], space) << d->name;
      }
    }
  }
}

}  // namespace
