// The three-man tables as the shared solver finds them, against published
// endgame facts: the longest mates, the lone minor pieces, and textbook
// pawn endings. Solving also fails if two positions share an index with
// different values, so every case here checks the index functions too.
#include <gtest/gtest.h>

#include "tb_solver.h"

namespace {

using tbsolve::LossValue;
using tbsolve::WinValue;

TEST(TablebaseSolver, LongestMatesOfTheThreeManTables) {
  const auto& set = tbtest::SolvedThreeManTables();
  ASSERT_EQ(set.Tables().size(), 5u);
  EXPECT_EQ(set.Find("kqk")->longestWin, 10);
  EXPECT_EQ(set.Find("krk")->longestWin, 16);
  EXPECT_EQ(set.Find("kpk")->longestWin, 28);
  // The stronger side to move always wins with a queen or a rook.
  for (const char* name : {"kqk", "krk"}) {
    EXPECT_EQ(set.Find(name)->draws[0], 0) << name;
    EXPECT_EQ(set.Find(name)->losses[0], 0) << name;
    EXPECT_EQ(set.Find(name)->wins[1], 0) << name;
  }
}

TEST(TablebaseSolver, LoneMinorPieceOnlyDraws) {
  for (const char* name : {"kbk", "knk"}) {
    const tbsolve::CSolvedTable& table = *tbtest::SolvedThreeManTables().Find(name);
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(table.wins[side], 0) << name;
      EXPECT_EQ(table.losses[side], 0) << name;
      EXPECT_GT(table.draws[side], 0) << name;
    }
    for (int side = 0; side < 2; ++side)
      for (std::int16_t v : table.values[side]) ASSERT_EQ(v, 0) << name;
  }
}

TEST(TablebaseSolver, KnownPositions) {
  struct Case {
    const char* fen;
    int value;  // 1 any win, -1 any loss, else exact
  };
  const Case cases[] = {
      {"k7/8/1K6/8/8/8/8/2Q5 w - -", WinValue(1)},    // Qc8 mates
      {"k7/1Q6/1K6/8/8/8/8/8 b - -", LossValue(0)},   // checkmated
      {"k7/2Q5/1K6/8/8/8/8/8 b - -", 0},              // stalemate
      {"1k6/8/1K6/8/8/8/8/7R w - -", WinValue(1)},    // Rh8 mates
      {"4k3/8/4K3/4P3/8/8/8/8 w - -", 1},             // king in front on the sixth: won
      {"4k3/8/4K3/4P3/8/8/8/8 b - -", -1},            // whoever moves
      {"8/4k3/4P3/4K3/8/8/8/8 w - -", 0},             // king behind the pawn: drawn
      {"8/4k3/4P3/4K3/8/8/8/8 b - -", 0},
      {"k7/8/8/8/8/8/8/K1B5 w - -", 0},
      {"4k3/8/8/8/8/8/8/K5N1 b - -", 0},
  };
  const auto& set = tbtest::SolvedThreeManTables();
  for (const Case& c : cases) {
    auto position = tbtest::PositionFromFen(c.fen);
    ASSERT_NE(position, nullptr);
    int value = 12345;
    ASSERT_TRUE(set.Lookup(*position, value)) << c.fen;
    if (c.value == 1) EXPECT_GT(value, 0) << c.fen;
    else if (c.value == -1) EXPECT_LT(value, 0) << c.fen;
    else EXPECT_EQ(value, c.value) << c.fen;
  }
}

}  // namespace
