// Each release's own rule for the time allotted to a move, worked out by
// hand for every release before 8.75 (8.75's cases are in the unit tests).
#include <gtest/gtest.h>

#include <cstdint>

#include "core/release.h"
#include "driver/game_rules.h"

namespace {

// Column of the release being built in the tables below.
constexpr int ReleaseColumn() {
  switch (RELEASE) {
    case 832: return 0;
    case 751: return 1;
    case 615: return 2;
    case 522: return 3;
    case 500: return 4;
    case 470: return 5;
    default: return 6;  // 2.76
  }
}

struct Clocks {
  std::int64_t movesPerControl, baseTime, increment, ownClock, opponentClock;
  bool pondering = false;
  bool analyzing = false;
  int moveCount = 0;
};

CTimeControl ControlOf(const Clocks& c) {
  CTimeControl control;
  control.movesPerControl = c.movesPerControl;
  control.baseTime = c.baseTime;
  control.increment = c.increment;
  control.ownClock = c.ownClock;
  control.opponentClock = c.opponentClock;
  control.ponderEnabled = c.pondering;
  control.analyzing = c.analyzing;
  control.moveCount = c.moveCount;
  return control;
}

TEST(TimeAllotment, EachReleaseByItsOwnRule) {
  // Clocks and base time in seconds, results in ms. Columns: 8.32, 7.51,
  // 6.15, 5.22, 5.0, 4.7, 2.76. The cap keeps a quarter of the own clock
  // (at least 250 ms) back.
  struct Case {
    const char* name;
    Clocks clocks;
    std::int64_t expected[7];
  } cases[] = {
      // With moves per control the earlier rule takes the larger of the
      // remaining clock shared over the moves left plus one and the base
      // time shared over the control.
      {"40 moves in 5 min, first move", {40, 300, 0, 300, 0}, {7317, 7317, 7500, 7500, 7500, 7500, 7500}},
      {"40 moves, before move 40", {40, 300, 0, 300, 0, false, false, 78},
       {150000, 150000, 150000, 150000, 150000, 150000, 150000}},
      {"40 moves, 8 s left: the base share is capped", {40, 300, 0, 8, 0}, {195, 195, 6000, 6000, 6000, 6000, 6000}},
      // Without: the smaller of own clock / 20 and base time / 40 (4.7: 17
      // and 35), pondering / 17 and / 35 (4.7: 15 and 31).
      {"sudden death", {0, 300, 0, 300, 0}, {10000, 10000, 7500, 7500, 7500, 8571, 7500}},
      {"sudden death, pondering", {0, 300, 0, 300, 0, true}, {12500, 12500, 8571, 8571, 8571, 9677, 8571}},
      {"own clock share the smaller", {0, 300, 0, 100, 0}, {3333, 3333, 5000, 5000, 5000, 5882, 5000}},
      // 6.15 and 5.22 add the increment; 5.0, 4.7 and 2.76 do not.
      {"increment 2 s", {0, 300, 2, 300, 0}, {12000, 12000, 9500, 9500, 7500, 8571, 7500}},
      {"increment 10 s, 4 s left: capped", {0, 300, 10, 4, 0}, {3000, 3000, 3000, 3000, 200, 235, 200}},
      // 6.15 and 5.22 halve below 60 s, only without an increment.
      {"sudden death, 50 s left", {0, 300, 0, 50, 0}, {833, 833, 1250, 1250, 2500, 2941, 2500}},
      {"increment 2 s, 50 s left", {0, 300, 2, 50, 0}, {3666, 3666, 4500, 4500, 2500, 2941, 2500}},
      // A shorter own clock scales the allotment down, except in 2.76.
      {"opponent has twice the time", {0, 300, 0, 300, 600}, {5000, 5000, 3750, 3750, 3750, 4285, 7500}},
      // Only 8.32 has an analysis mode.
      {"analysis", {0, 300, 0, 300, 0, false, true}, {86400000, 10000, 7500, 7500, 7500, 8571, 7500}},
      // Clocks the interface should never send, and products beyond 32 bits.
      {"own clock below zero", {0, 300, 0, -5, 2}, {20, 20, 20, 20, 20, 20, 20}},
      {"40 moves, no clock left", {40, 300, 0, 0, 0}, {20, 20, 20, 20, 20, 20, 20}},
      {"huge clocks", {0, 3000000, 0, 3000000, 0},
       {100000000, 100000000, 75000000, 75000000, 75000000, 85714285, 75000000}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeMoveTime(ControlOf(c.clocks)), c.expected[ReleaseColumn()]) << c.name;
}

}  // namespace
