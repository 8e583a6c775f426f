// End-of-game rules the engine adjudicates after its own move, and the
// allotment of thinking time.
#pragma once

#include <cstdint>

#include "core/position.h"

// The current position occurs for the third time among positions joined to
// it by quiet reversible moves only.
bool IsDrawByRepetition(const CPosition& position);
// At least 100 half-moves recorded and none of the last 100 moved a pawn or
// captured.
bool IsFiftyMoveDraw(const CPosition& position);
// Two bare kings, or three men one of which is a knight or a bishop.
bool IsInsufficientMaterial(const CPosition& position);

struct CTimeControl {
  int movesPerControl = 0;          // 0: incremental or sudden death
  std::int64_t increment = 0;       // seconds
  std::int64_t ownClock = 0;        // seconds left on the engine's clock
  std::int64_t opponentClock = 0;   // seconds; 0 or less while unknown
  bool ponderEnabled = false;
  bool analyzing = false;   // analysis runs until a stop line
  int moveCount = 0;        // half-moves played in the game
};

// Milliseconds to think about the next move. Never more than the engine's
// clock holds less a safety margin: the interface adds the increment only
// after the move, so an allotment of the whole clock loses on time.
std::int64_t ComputeMoveTime(const CTimeControl& control);

// The safety cap on its own, for tests.
std::int64_t MoveTimeCap(std::int64_t ownClockSeconds);
