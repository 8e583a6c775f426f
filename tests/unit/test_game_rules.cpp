/*
 * Exercises the draw rules and the move-time allotment. Repetition and fifty-move draws come from
 * knight shuffles played from the start position, and insufficient material from bare boards.
 * ComputeMoveTime is checked against fixed clock settings with expected milliseconds.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/position.h"
#include "core/tables.h"
#include "driver/game_rules.h"

namespace {

class GameRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTables(); }
  static void Play(CPosition& p, int from, int to, int piece) { p.MakeMove(CMove::Make(from, to, piece)); }
  // Knights out and back: the start position recurs every four plies.
  static void Shuffle(CPosition& p) {
    Play(p, G1, F3, KNIGHT);
    Play(p, G8, F6, KNIGHT);
    Play(p, F3, G1, KNIGHT);
    Play(p, F6, G8, KNIGHT);
  }
};

TEST_F(GameRules, ThirdOccurrenceIsARepetitionDraw) {
  CPosition p;
  p.SetStartPosition();
  Shuffle(p);
  EXPECT_FALSE(IsDrawByRepetition(p)) << "second occurrence only";
  Shuffle(p);
  // After two shuffles the start position stands for the third time, the first count
  // IsDrawByRepetition accepts.
  EXPECT_TRUE(IsDrawByRepetition(p));
}

TEST_F(GameRules, PawnMoveBetweenOccurrencesPreventsTheDraw) {
  CPosition p;
  p.SetStartPosition();
  Shuffle(p);
  // After these pawn moves the start position cannot recur, so counting starts again for the new
  // placement.
  Play(p, E2, E4, PAWN);
  Play(p, E7, E5, PAWN);
  // The position right after e7-e5 carries an en passant right, so it does
  // not count as an occurrence of the placement reached by the shuffles.
  Shuffle(p);
  Shuffle(p);
  EXPECT_FALSE(IsDrawByRepetition(p));
  // The third shuffle gives the third occurrence of the placement without the en passant right, so
  // only now is it a draw.
  Shuffle(p);
  EXPECT_TRUE(IsDrawByRepetition(p));
}

TEST_F(GameRules, FiftyMovesNeedAHundredQuietPiecePlies) {
  CPosition p;
  p.SetStartPosition();
  Play(p, E2, E4, PAWN);
  // The pawn move resets the count. 96 plies plus the three knight moves below make 99 at the
  // first check, one short of the hundred.
  for (int i = 0; i < 24; ++i) Shuffle(p);  // 96 plies after the pawn move
  Play(p, G1, F3, KNIGHT);
  Play(p, G8, F6, KNIGHT);
  Play(p, F3, G1, KNIGHT);
  EXPECT_FALSE(IsFiftyMoveDraw(p)) << "99 quiet plies";
  Play(p, F6, G8, KNIGHT);
  EXPECT_TRUE(IsFiftyMoveDraw(p));
}

TEST_F(GameRules, InsufficientMaterial) {
  struct Case {
    PieceCode extra;
    bool expected;
  } cases[] = {{0, true}, {KNIGHT, true}, {-BISHOP, true}, {ROOK, false}, {PAWN, false}};
  for (const Case& c : cases) {
    CPosition p;
    p.Clear();
    p.PutPiece(E1, KING);
    p.PutPiece(E8, -KING);
    if (c.extra != 0) p.PutPiece(D4, c.extra);
    EXPECT_EQ(IsInsufficientMaterial(p), c.expected) << "extra man " << c.extra;
  }
  CPosition twoKnights;
  twoKnights.Clear();
  twoKnights.PutPiece(E1, KING);
  twoKnights.PutPiece(E8, -KING);
  twoKnights.PutPiece(D4, KNIGHT);
  twoKnights.PutPiece(D5, KNIGHT);
  // Two knights of one side are not counted as insufficient material.
  EXPECT_FALSE(IsInsufficientMaterial(twoKnights));
}

TEST(MoveTime, AllotmentCases) {
  struct Case {
    const char* name;
    CTimeControl control;
    std::int64_t expected;
  } cases[] = {
      {"level 40 5 before the first move", {40, 0, 300, 0, false, false, 0}, 7317},
      {"level 40 5 before move 40", {40, 0, 300, 0, false, false, 78}, 150000},
      {"sudden death 300 s", {0, 0, 300, 0, false, false, 10}, 10000},
      {"sudden death, opponent 600 s", {0, 0, 300, 600, false, false, 10}, 5000},
      {"sudden death, own 50 s", {0, 0, 50, 0, false, false, 10}, 833},
      {"increment 2, own 20", {0, 2, 20, 0, true, false, 10}, 2000},
      {"increment 2, own 10", {0, 2, 10, 0, false, false, 10}, 1000},
      {"increment 2, own 60, pondering", {0, 2, 60, 0, true, false, 10}, 4500},
      {"analysis", {0, 0, 300, 0, false, true, 10}, 86400000},
  };
  // Expected values are milliseconds. For example, sudden death with 300 s gives 300000 / 30 =
  // 10000, and the case with the opponent on 600 s expects half that, 5000.
  for (const Case& c : cases) EXPECT_EQ(ComputeMoveTime(c.control), c.expected) << c.name;
}

TEST(MoveTime, NeverTheWholeClockAndNeverADivisionByZero) {
  // Increment 10 s with 5 s left: half the increment would be the whole clock.
  CTimeControl low{0, 10, 5, 0, false, false, 20};
  EXPECT_LT(ComputeMoveTime(low), 5000);
  EXPECT_GT(ComputeMoveTime(low), 0);
  for (int own : {-5, 0, 1}) {
    for (int opponent : {-3, 0, 2}) {
      CTimeControl c{0, 0, own, opponent, false, false, 20};
      const std::int64_t t = ComputeMoveTime(c);
      EXPECT_GT(t, 0) << own << " " << opponent;
      // The bound counts a clock of zero or less as one second, so these cases must return a
      // positive time of at most 1000 ms.
      EXPECT_LE(t, std::max(own, 1) * 1000);
    }
  }
  // Clocks large enough to overflow 32-bit products still give sane values.
  CTimeControl huge{0, 0, 3000000, 0, false, false, 20};
  // 3000000 s is 3 * 10^9 ms, past the 32-bit range, yet the result must equal that over 30, as in
  // the 300 s case.
  EXPECT_EQ(ComputeMoveTime(huge), 3000000LL * 1000 / 30);
}

}  // namespace
