#include "driver/game_rules.h"

#include <algorithm>

#include "core/bitboard.h"

bool IsDrawByRepetition(const CPosition& position) {
  int seen = 0;
  for (int i = position.moveCount - 1; i >= 0; --i) {
    const CMove move = position.moveHistory[i];
    if (!move.IsReversible()) return false;
    if (position.keyHistory[i] == position.hashKey && ++seen == 2) return true;
  }
  return false;
}

bool IsFiftyMoveDraw(const CPosition& position) {
  if (position.moveCount < 100) return false;
  for (int i = position.moveCount - 100; i < position.moveCount; ++i) {
    const CMove move = position.moveHistory[i];
    // A null move never reaches the game record; treat one like a reset
    // rather than guess what it stood for.
    if (move.IsNull() || move.Piece() == PAWN || move.Captured() != 0) return false;
  }
  return true;
}

bool IsInsufficientMaterial(const CPosition& position) {
  const int men = PopCount(position.occupied);
  if (men == 2) return true;
  if (men != 3) return false;
  return position.minorCount[WHITE_INDEX] + position.minorCount[BLACK_INDEX] == 1;
}

std::int64_t MoveTimeCap(std::int64_t ownClockSeconds) {
  const std::int64_t left = std::max<std::int64_t>(ownClockSeconds, 0) * 1000;
  // Keep a quarter of a short clock (at least 250 ms) for the interface's
  // and the operating system's delays; never answer with less than 20 ms.
  const std::int64_t reserve = std::max<std::int64_t>(left / 4, 250);
  return std::max<std::int64_t>(left - reserve, 20);
}

std::int64_t ComputeMoveTime(const CTimeControl& control) {
  if (control.analyzing) return 86400000;

  const std::int64_t own = control.ownClock;
  std::int64_t t;
  if (control.movesPerControl > 0) {
    const std::int64_t m = control.movesPerControl;
    const std::int64_t played = control.moveCount / 2;
    t = own * 1000 / (m - (played % m) + 1);
  } else {
    const std::int64_t c = control.ponderEnabled ? 24 : 30;
    const std::int64_t i = control.increment;
    if (i > 0) {
      if (own >= 30)
        t = i * 1000 + own * 1000 / c;
      else if (own >= 15)
        t = i * 1000;
      else
        t = i * 500;
    } else {
      t = own * 1000 / c;
      if (own < 60) t /= 2;
    }
    if (control.opponentClock > 0 && own < control.opponentClock)
      t = t * (own * 1024 / control.opponentClock) / 1024;
  }
  // A clock at or below zero still gets a token search rather than none.
  return std::max<std::int64_t>(std::min(t, MoveTimeCap(control.ownClock)), 20);
}
