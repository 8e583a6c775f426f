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

namespace {

// The remaining clock shared over the moves left in the control, plus one.
std::int64_t ShareOfControl(const CTimeControl& control) {
  const std::int64_t m = control.movesPerControl;
  const std::int64_t played = control.moveCount / 2;
  return control.ownClock * 1000 / (m - (played % m) + 1);
}

// A shorter own clock than the opponent's shortens the allotment in
// proportion (the ratio in 1/1024). An opponent's clock not yet told (0 or
// less) leaves it alone.
std::int64_t ScaledByClocks(std::int64_t t, const CTimeControl& control) {
  if (control.opponentClock > 0 && control.ownClock < control.opponentClock)
    return t * (control.ownClock * 1024 / control.opponentClock) / 1024;
  return t;
}

// From 7.51 on, without moves per control.
std::int64_t ShareOfClock(const CTimeControl& control) {
  const std::int64_t own = control.ownClock;
  const std::int64_t c = control.ponderEnabled ? 24 : 30;
  const std::int64_t i = control.increment;
  std::int64_t t;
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
  return ScaledByClocks(t, control);
}

// Before 7.51, without moves per control: the smaller of a share of the own
// clock and a share of the base time.
std::int64_t ShareOfClockAndBase(const CTimeControl& control) {
  const int pondering = control.ponderEnabled ? 1 : 0;
  std::int64_t t = std::min(control.ownClock * 1000 / ALLOTMENT_CLOCK_DIVISOR[pondering],
                            control.baseTime * 1000 / ALLOTMENT_BASE_DIVISOR[pondering]);
  if constexpr (ALLOTMENT_ADDS_INCREMENT) t += control.increment * 1000;
  if constexpr (ALLOTMENT_HALVES_SHORT_CLOCK) {
    if (control.increment == 0 && control.ownClock < 60) t /= 2;
  }
  if constexpr (ALLOTMENT_SCALES_BY_OPPONENT) t = ScaledByClocks(t, control);
  return t;
}

}  // namespace

std::int64_t ComputeMoveTime(const CTimeControl& control) {
  if (HAS_ANALYZE && control.analyzing) return 86400000;
  // An empty or negative clock gets the token search at once: the shares
  // below scale it by the other clock, and a clock billions of seconds
  // below zero overflows even 64 bits there.
  if (control.ownClock <= 0) return MoveTimeCap(control.ownClock);

  std::int64_t t;
  if (control.movesPerControl > 0) {
    t = ShareOfControl(control);
    if constexpr (ALLOTS_BY_BASE_TIME) t = std::max(t, control.baseTime * 1000 / control.movesPerControl);
  } else {
    t = ALLOTS_BY_BASE_TIME ? ShareOfClockAndBase(control) : ShareOfClock(control);
  }
  // However small the share, a token search rather than none.
  return std::max<std::int64_t>(std::min(t, MoveTimeCap(control.ownClock)), 20);
}
