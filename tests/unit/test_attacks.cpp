#include <gtest/gtest.h>

#include <cstdint>

#include "board_test_support.h"
#include "core/attacks.h"
#include "core/bitboard.h"
#include "core/tables.h"

namespace {

using board_test::FromFen;

int Sq(const char* name) { return (name[0] - 'a') + (name[1] - '1') * 8; }

// Slow reference: step square by square until the edge or a man.
Bitboard SlowSlider(int square, Bitboard occupancy, const int (&steps)[4][2]) {
  Bitboard attacks = 0;
  for (const auto& step : steps) {
    int f = (square & 7) + step[0], r = (square >> 3) + step[1];
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      attacks |= Bitboard{1} << (r * 8 + f);
      if (occupancy & (Bitboard{1} << (r * 8 + f))) break;
      f += step[0];
      r += step[1];
    }
  }
  return attacks;
}

TEST(AttacksTest, SliderAttacksMatchAStepByStepWalk) {
  InitTables();
  EXPECT_EQ(PopCount(RookAttacks(Sq("a1"), 0)), 14);
  const Bitboard a4 = Bitboard{1} << Sq("a4");
  EXPECT_EQ(RookAttacks(Sq("a1"), a4) & g_fileMask[0], (Bitboard{1} << Sq("a2")) | (Bitboard{1} << Sq("a3")) | a4);
  // The origin's own occupant plays no role.
  EXPECT_EQ(RookAttacks(Sq("d4"), Bitboard{1} << Sq("d4")), RookAttacks(Sq("d4"), 0));

  static constexpr int kRook[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
  static constexpr int kBishop[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (int trial = 0; trial < 2000; ++trial) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const Bitboard occupancy = state & (state >> 3);  // about one square in four
    const int square = trial % 64;
    ASSERT_EQ(RookAttacks(square, occupancy), SlowSlider(square, occupancy, kRook)) << square;
    ASSERT_EQ(BishopAttacks(square, occupancy), SlowSlider(square, occupancy, kBishop)) << square;
  }
}

TEST(AttacksTest, SquareAttackedByEachKindOfMan) {
  const struct {
    const char* fen;
    const char* square;
    int bySide;
    bool attacked;
  } cases[] = {
      {"4k3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", "b1", WHITE, false},  // pawns never attack behind them
      {"4k3/1p6/8/8/8/8/8/4K3 w - - 0 1", "a6", BLACK, true},
      {"4k3/8/7p/8/8/8/8/4K3 w - - 0 1", "a5", BLACK, false},  // no wrap from h to a
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "f2", WHITE, true},    // next to the king, though defended
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "f3", WHITE, false},
      {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "b3", WHITE, true},
      {"4k3/8/8/8/8/8/8/4K2B w - - 0 1", "a8", WHITE, true},
      {"4k3/8/8/3n4/8/8/8/4K2B w - - 0 1", "a8", WHITE, false},  // blocked by a man of either colour
      {"4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", "f8", WHITE, true},
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "h1", BLACK, false},     // the king blocks its own square's line
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "d1", BLACK, true},
  };
  for (const auto& c : cases) {
    auto p = FromFen(c.fen);
    EXPECT_EQ(p->IsSquareAttacked(Sq(c.square), c.bySide), c.attacked) << c.fen << " " << c.square;
  }
}

TEST(AttacksTest, CheckOfEitherSide) {
  auto p = FromFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
  EXPECT_TRUE(p->IsInCheck());
  EXPECT_FALSE(p->IsOpponentInCheck());
  // An illegal king step onto the rook's file leaves the mover in check.
  p->MakeMove(CMove::Make(E1, D2, KING));
  EXPECT_FALSE(p->IsOpponentInCheck());
  p->UnmakeMove(CMove::Make(E1, D2, KING), 0);
  p->MakeMove(CMove::Make(E1, F1, KING));
  EXPECT_TRUE(p->IsOpponentInCheck());
  EXPECT_FALSE(p->IsInCheck());
}

TEST(AttacksTest, PinsAgainstTheKingOfTheSideToMove) {
  const struct {
    const char* fen;
    const char* square;
    bool pinned;
  } cases[] = {
      {"4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1", "e2", true},
      {"4b1k1/8/8/8/8/8/4B3/4K3 w - - 0 1", "e2", false},  // wrong slider for the line
      {"4r1k1/8/8/8/4N3/8/4B3/4K3 w - - 0 1", "e2", false},  // a second man shields too
      {"6k1/8/8/8/q7/8/8/4K3 w - - 0 1", "d2", false},        // nothing stands there: no line to d2
      {"6k1/8/8/8/q7/8/2P5/3K4 w - - 0 1", "c2", true},
      {"6k1/8/8/8/b7/8/8/3BK3 w - - 0 1", "d1", false},
      {"6k1/8/8/b7/8/2N5/8/4K3 w - - 0 1", "c3", true},
      {"4k3/4n3/8/8/8/8/8/4RK2 b - - 0 1", "e7", true},  // black to move: black's king
  };
  for (const auto& c : cases) {
    auto p = FromFen(c.fen);
    EXPECT_EQ(p->IsPinned(Sq(c.square)), c.pinned) << c.fen << " " << c.square;
  }
}

// A pinned man may move along its line (towards the king, away from it, or
// onto the pinner); only leaving the line is forbidden.
TEST(AttacksTest, PinnedForMoveAllowsMovesAlongThePinLine) {
  const struct {
    const char* fen;
    const char* from;
    const char* to;
    bool forbidden;
  } cases[] = {
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2", "e5", false},
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2", "d2", true},
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2", "e8", false},  // takes the pinner
      {"4r1k1/8/8/8/8/4R3/8/4K3 w - - 0 1", "e3", "e2", false},  // between king and man
      {"6k1/8/8/b7/8/2Q5/8/4K3 w - - 0 1", "c3", "d2", false},
      {"6k1/8/8/b7/8/2Q5/8/4K3 w - - 0 1", "c3", "a5", false},
      {"6k1/8/8/b7/8/2Q5/8/4K3 w - - 0 1", "c3", "c6", true},
      {"6k1/8/8/8/8/2Q5/8/4K3 w - - 0 1", "c3", "c6", false},  // not pinned at all
  };
  for (const auto& c : cases) {
    auto p = FromFen(c.fen);
    EXPECT_EQ(p->IsPinnedForMove(Sq(c.from), Sq(c.to)), c.forbidden) << c.fen << " " << c.from << c.to;
  }
}

}  // namespace
