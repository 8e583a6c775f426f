/*
 * Checks the board tables that one InitTables call fills for the whole suite: line masks between
 * squares, direction codes and how they index the rook and bishop rays, leaper and pawn attack
 * sets, pawn-structure masks, castling masks, piece and piece-square values, fixed hash keys, and
 * the stored order of the king, knight and sliding-ray target lists. Squares count a1 = 0 to h8 =
 * 63 with the file in the low three bits. Stored lists end at their first negative entry, so the
 * helpers turn square names and lists into bitboards or ordered vectors before comparing.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "core/tables.h"

namespace {

// File plus eight times the rank, so "e4" is 4 + 3 * 8 = 28; the name is not checked.
int Sq(const char* name) { return (name[0] - 'a') + (name[1] - '1') * 8; }

// One bit per named square; naming a square twice sets the same bit.
Bitboard Set(std::initializer_list<const char*> names) {
  Bitboard set = 0;
  for (const char* name : names) set |= Bitboard{1} << Sq(name);
  return set;
}

// Copies entries up to the first negative one, which is left out; the array must hold such a
// terminator.
std::vector<int> List(const int* list) {
  std::vector<int> out;
  for (; *list >= 0; ++list) out.push_back(*list);
  return out;
}

// Unlike Set this keeps the given order, so a stored list's order can be compared.
std::vector<int> Squares(std::initializer_list<const char*> names) {
  std::vector<int> out;
  for (const char* name : names) out.push_back(Sq(name));
  return out;
}

class TablesTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test; every test reads the global tables it fills.
  static void SetUpTestSuite() { InitTables(); }
};

// g_between leaves out both ends and is empty for a same square, an adjacent square or a pair off
// any line; g_rayTo adds the target and holds only the target for such pairs (a1 to b3).
TEST_F(TablesTest, LinesBetweenAndRayTo) {
  EXPECT_EQ(g_between[Sq("a1")][Sq("h8")], Set({"b2", "c3", "d4", "e5", "f6", "g7"}));
  EXPECT_EQ(g_between[Sq("d4")][Sq("d1")], Set({"d2", "d3"}));
  EXPECT_EQ(g_between[Sq("a1")][Sq("b3")], 0u);
  EXPECT_EQ(g_between[Sq("e4")][Sq("e4")], 0u);
  EXPECT_EQ(g_between[Sq("e4")][Sq("f5")], 0u);
  EXPECT_EQ(g_rayTo[Sq("a1")][Sq("b3")], Set({"b3"}));
  EXPECT_EQ(g_rayTo[Sq("a1")][Sq("a1")], Set({"a1"}));
  EXPECT_EQ(g_rayTo[Sq("h1")][Sq("a8")], g_between[Sq("h1")][Sq("a8")] | Set({"a8"}));
  // No line wraps from one edge to the other.
  EXPECT_EQ(g_between[Sq("h1")][Sq("a3")], 0u);
  // h1 is 7 and a3 is 16, nine apart like a diagonal step, but the pair shares no line, so the
  // mask is empty and the code is -1.
  EXPECT_EQ(g_direction[Sq("h1")][Sq("a3")], -1);
}

TEST_F(TablesTest, DirectionsFromD4) {
  // From d4: 0 south, 1 west, 2 east, 3 north, 4 south-west, 5 south-east, 6 north-west, 7
  // north-east; a knight jump or the same square gives -1.
  const struct {
    const char* to;
    int direction;
  } cases[] = {{"d8", 3}, {"d1", 0}, {"a4", 1}, {"h4", 2}, {"a7", 6}, {"g1", 5},
               {"a1", 4}, {"h8", 7}, {"e6", -1}, {"d4", -1}};
  for (const auto& c : cases) EXPECT_EQ(g_direction[Sq("d4")][Sq(c.to)], c.direction) << c.to;
  // The direction codes index the ray tables, and opposite codes pair up.
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      const int d = g_direction[a][b];
      if (d < 0) continue;
      // Codes 0 to 3 index the rook rays and 4 to 7 the bishop rays at d - 4.
      const Bitboard ray = d < 4 ? g_rookRays[a][d] : g_bishopRays[a][d - 4];
      EXPECT_TRUE(ray & g_squareMask[b]) << a << " " << b;
      // b lies on a line from a, so the code from b back to a is never negative, and it must be
      // marked as the opposite of d.
      EXPECT_EQ(g_oppositeDirection[d][g_direction[b][a]], 1);
    }
  }
}

// Edge and corner squares lose targets: a knight on h4 has four, a king on a8 three; on the a-file
// a black pawn can attack a5 only from b6.
TEST_F(TablesTest, LeaperAndPawnSets) {
  EXPECT_EQ(g_knightAttacks[Sq("a1")], Set({"b3", "c2"}));
  EXPECT_EQ(g_knightAttacks[Sq("h8")], Set({"g6", "f7"}));
  EXPECT_EQ(g_knightAttacks[Sq("h4")], Set({"g2", "f3", "f5", "g6"}));
  EXPECT_EQ(g_kingAttacks[Sq("a8")], Set({"a7", "b7", "b8"}));
  EXPECT_EQ(PopCount(g_kingAttacks[Sq("e4")]), 8);
  EXPECT_EQ(g_whitePawnAttackers[Sq("e8")], 0u);
  EXPECT_EQ(g_whitePawnAttackers[Sq("e1")], 0u);
  EXPECT_EQ(g_whitePawnAttackers[Sq("e4")], Set({"d3", "f3"}));
  EXPECT_EQ(g_blackPawnAttackers[Sq("a5")], Set({"b6"}));
  EXPECT_EQ(g_blackPawnAttackers[Sq("h5")], Set({"g6"}));
}

// e2's white span covers files d to f on ranks 3 to 8, 3 * 6 = 18 squares, and not its own rank. A
// pawn on e7 is 5 from promotion, not 6, since its double step counts as one. The stop square is
// the one ahead: e4's is e5, which black pawns on d6 and f6 attack; e6's stop e7 could only be
// attacked from rank 8, so that set is empty.
TEST_F(TablesTest, PawnStructureMasks) {
  EXPECT_EQ(PopCount(g_whitePassedSpan[Sq("e2")]), 18);
  EXPECT_EQ(g_whitePassedSpan[Sq("e2")] & Set({"d2", "e2", "f2", "c5", "g5"}), 0u);
  EXPECT_EQ(g_whitePassedSpan[Sq("h8")], 0u);
  EXPECT_EQ(g_blackPassedSpan[Sq("a2")], Set({"a1", "b1"}));
  EXPECT_EQ(g_whiteFrontFile[Sq("c6")], Set({"c7", "c8"}));
  EXPECT_EQ(g_adjacentFiles[Sq("a4")], g_fileMask[1]);
  EXPECT_EQ(g_sideSquares[Sq("h3")], Set({"g3"}));
  EXPECT_EQ(g_whiteStopAttackers[Sq("e4")], Set({"d6", "f6"}));
  EXPECT_EQ(g_whiteStopAttackers[Sq("e6")], 0u);
  EXPECT_EQ(g_blackStopAttackers[Sq("a5")], Set({"b3"}));
  EXPECT_EQ(g_blackStopAttackers[Sq("e3")], 0u);
  EXPECT_EQ(g_blackPromotionDistance[Sq("e7")], 5);
  EXPECT_EQ(g_blackPromotionDistance[Sq("e2")], 1);
  EXPECT_EQ(g_whitePromotionDistance[Sq("e2")], 5);
  EXPECT_EQ(g_whitePromotionSquare[Sq("c3")], Sq("c8"));
  EXPECT_EQ(g_blackPromotionSquare[Sq("c3")], Sq("c1"));
}

// a1 clears bit 0x40, h8 clears 0x20, d4 clears nothing; e8 with e7 leaves 0xC0 of the high four
// bits.
TEST_F(TablesTest, CastleMaskAndValues) {
  EXPECT_EQ(0xF0 & g_castleMask[Sq("e8")] & g_castleMask[Sq("e7")], 0xC0);
  EXPECT_EQ(g_castleMask[Sq("a1")], 0xBF);
  EXPECT_EQ(g_castleMask[Sq("h8")], 0xDF);
  EXPECT_EQ(g_castleMask[Sq("d4")], 0xFF);
  const int values[7] = {0, 100, 300, 300, 500, 900, 20000};
  for (int t = 0; t < 7; ++t) EXPECT_EQ(PIECE_VALUE[t], values[t]);
  // Black piece-square values mirror white's top to bottom.
  for (int t = 0; t < 5; ++t) {
    // s ^ 56 flips the rank bits only: a1 (0) pairs with a8 (56), c4 (26) with c5 (34).
    for (int s = 0; s < 64; ++s) EXPECT_EQ(PIECE_SQUARE_VALUE[t][1][s], PIECE_SQUARE_VALUE[t][0][s ^ 56]);
  }
  EXPECT_EQ(PIECE_SQUARE_VALUE[KNIGHT - 1][0][Sq("a1")], -32);
  EXPECT_EQ(PIECE_SQUARE_VALUE[PAWN - 1][0][Sq("c4")], 8);
  EXPECT_EQ(PIECE_SQUARE_VALUE[QUEEN - 1][0][Sq("a2")], -15);
  // A gain is the value on the destination minus the value on the origin: g1 to f3 is 6 - (-16) =
  // 22.
  EXPECT_EQ(g_whitePstGain[KNIGHT][Sq("g1")][Sq("f3")], 6 - (-16));
  EXPECT_EQ(g_blackPstGain[PAWN][Sq("e7")][Sq("e5")], 12);
  EXPECT_EQ(g_whitePstGain[KING][Sq("e1")][Sq("g1")], 0);
}

// The exact values fix the key generator; the set must reach 1025 distinct keys, so no two
// collide, and none may be zero.
TEST_F(TablesTest, FixedKeys) {
  EXPECT_EQ(g_sideKey, 0x6D621BD45C4B2BC3ULL);
  EXPECT_EQ(g_flagsKey[0], 0x2136025BD2111512ULL);
  EXPECT_EQ(g_pieceKey[PieceKeyRow(KING)][Sq("e1")], 0x6993EBC8CF13151BULL);
  std::set<HashKey> keys{g_sideKey};
  for (const auto& row : g_pieceKey) keys.insert(std::begin(row), std::end(row));
  keys.insert(std::begin(g_flagsKey), std::end(g_flagsKey));
  EXPECT_EQ(keys.size(), 1025u);
  EXPECT_EQ(keys.count(0), 0u);
}

// The lists are compared in stored order: e4's king list runs rank by rank from the top, west to
// east, and its knight list circles the square from d2; the b-file, g7 and rank-8 squares below
// have orders of their own.
TEST_F(TablesTest, KingAndKnightListsInStoredOrder) {
  EXPECT_EQ(List(g_kingTargets[Sq("e4")]), Squares({"d5", "e5", "f5", "d4", "f4", "d3", "e3", "f3"}));
  EXPECT_EQ(List(g_kingTargets[Sq("h1")]), Squares({"g2", "h2", "g1"}));
  EXPECT_EQ(List(g_knightTargets[Sq("e4")]), Squares({"d2", "c3", "c5", "d6", "f6", "g5", "g3", "f2"}));
  EXPECT_EQ(List(g_knightTargets[Sq("g1")]), Squares({"e2", "f3", "h3"}));
  const struct {
    const char* square;
    std::vector<int> targets;
  } irregular[] = {
      {"b3", Squares({"a5", "c5", "d4", "d2", "c1", "a1"})}, {"b4", Squares({"a6", "c6", "d5", "d3", "c2", "a2"})},
      {"b5", Squares({"a7", "c7", "d6", "d4", "c3", "a3"})}, {"b6", Squares({"a8", "c8", "d7", "d5", "c4", "a4"})},
      {"b7", Squares({"d8", "d6", "c5", "a5"})},             {"g7", Squares({"h5", "f5", "e6", "e8"})},
      {"b8", Squares({"a6", "c6", "d7"})},                   {"c8", Squares({"a7", "b6", "d6", "e7"})},
      {"d8", Squares({"b7", "c6", "e6", "f7"})},             {"e8", Squares({"c7", "d6", "f6", "g7"})},
      {"f8", Squares({"d7", "e6", "g6", "h7"})},             {"g8", Squares({"e7", "f6", "h6"})},
  };
  for (const auto& c : irregular) EXPECT_EQ(List(g_knightTargets[Sq(c.square)]), c.targets) << c.square;
  // Whatever the order, each list holds exactly the square's targets.
  for (int s = 0; s < 64; ++s) {
    Bitboard king = 0, knight = 0;
    for (int t : List(g_kingTargets[s])) king |= g_squareMask[t];
    for (int t : List(g_knightTargets[s])) knight |= g_squareMask[t];
    EXPECT_EQ(king, g_kingAttacks[s]) << s;
    EXPECT_EQ(knight, g_knightAttacks[s]) << s;
    EXPECT_EQ(List(g_kingTargets[s]).size(), static_cast<size_t>(PopCount(g_kingAttacks[s])));
    EXPECT_EQ(List(g_knightTargets[s]).size(), static_cast<size_t>(PopCount(g_knightAttacks[s])));
  }
}

// Up to five rays of at most eight squares plus a terminator; a ray whose first entry is negative
// ends the list.
std::vector<std::vector<int>> Rays(const int (*rays)[9]) {
  std::vector<std::vector<int>> out;
  for (int i = 0; i < 5 && rays[i][0] >= 0; ++i) out.push_back(List(rays[i]));
  return out;
}

TEST_F(TablesTest, RayListsInStoredOrder) {
  // Rank 1: horizontal pair (east first on files a-d), then north.
  EXPECT_EQ(Rays(g_rookRayLists[Sq("c1")]),
            (std::vector<std::vector<int>>{Squares({"d1", "e1", "f1", "g1", "h1"}), Squares({"b1", "a1"}),
                                           Squares({"c2", "c3", "c4", "c5", "c6", "c7", "c8"})}));
  // Ranks 2-6: north, horizontal pair (west first on files e-h), south.
  EXPECT_EQ(Rays(g_rookRayLists[Sq("f3")]),
            (std::vector<std::vector<int>>{Squares({"f4", "f5", "f6", "f7", "f8"}), Squares({"e3", "d3", "c3", "b3", "a3"}),
                                           Squares({"g3", "h3"}), Squares({"f2", "f1"})}));
  // Rank 7: horizontal pair, north, south; empty rays are left out.
  EXPECT_EQ(Rays(g_rookRayLists[Sq("a7")]),
            (std::vector<std::vector<int>>{Squares({"b7", "c7", "d7", "e7", "f7", "g7", "h7"}), Squares({"a8"}),
                                           Squares({"a6", "a5", "a4", "a3", "a2", "a1"})}));
  // A corner keeps only two rook rays, west along the rank and south along the file.
  EXPECT_EQ(Rays(g_rookRayLists[Sq("h8")]),
            (std::vector<std::vector<int>>{Squares({"g8", "f8", "e8", "d8", "c8", "b8", "a8"}),
                                           Squares({"h7", "h6", "h5", "h4", "h3", "h2", "h1"})}));
  // Diagonals follow the per-square order table.
  EXPECT_EQ(Rays(g_bishopRayLists[Sq("g4")]),
            (std::vector<std::vector<int>>{Squares({"f5", "e6", "d7", "c8"}), Squares({"f3", "e2", "d1"}),
                                           Squares({"h5"}), Squares({"h3"})}));  // NW SW NE SE
  EXPECT_EQ(Rays(g_bishopRayLists[Sq("b5")]),
            (std::vector<std::vector<int>>{Squares({"c6", "d7", "e8"}), Squares({"c4", "d3", "e2", "f1"}),
                                           Squares({"a6"}), Squares({"a4"})}));  // NE SE NW SW
  // a8 has a single diagonal.
  EXPECT_EQ(Rays(g_bishopRayLists[Sq("a8")]),
            (std::vector<std::vector<int>>{Squares({"b7", "c6", "d5", "e4", "f3", "g2", "h1"})}));
  // Every list covers its square's rays, each ray nearest square first.
  for (int s = 0; s < 64; ++s) {
    // The first square must be at distance 1 from s and each next square at distance 1 from the
    // one before, so every ray walks outward with no gap.
    for (const auto& [lists, rays] : {std::pair{g_rookRayLists[s], g_rookRays[s]}, std::pair{g_bishopRayLists[s], g_bishopRays[s]}}) {
      Bitboard covered = 0;
      for (const auto& ray : Rays(lists)) {
        ASSERT_FALSE(ray.empty());
        EXPECT_EQ(g_distance[s][ray.front()], 1);
        for (size_t i = 1; i < ray.size(); ++i) EXPECT_EQ(g_distance[ray[i - 1]][ray[i]], 1);
        for (int t : ray) covered |= g_squareMask[t];
      }
      // The union must equal all four direction masks, so no ray is missing and no extra square
      // appears.
      EXPECT_EQ(covered, rays[0] | rays[1] | rays[2] | rays[3]) << s;
    }
  }
}

}  // namespace
