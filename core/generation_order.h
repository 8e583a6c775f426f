// The fixed orders that generated moves come in, shared by every move
// generator: the search's move ordering, SAN disambiguation and the tests
// rely on them. White walks the men of a kind and the targets of a set from
// the highest square down, black from the lowest square up; a promotion is
// written as queen, rook, knight, bishop.
#pragma once

#include "core/bitboard.h"
#include "core/move.h"
#include "core/types.h"

namespace generation_order {

inline constexpr int PROMOTIONS[4] = {QUEEN, ROOK, KNIGHT, BISHOP};

// Takes the next square of `set` in the side's order.
template <bool White>
inline int PopNext(Bitboard& set) {
  if constexpr (White) {
    const int square = HighestSquare(set);
    set ^= Bitboard{1} << square;
    return square;
  } else {
    const int square = LowestSquare(set);
    set &= set - 1;
    return square;
  }
}

// The four promotions of one pawn move, in order; returns the end of them.
inline CMove* WritePromotions(CMove* out, int from, int to, int captured) {
  for (int promotion : PROMOTIONS) *out++ = CMove::Make(from, to, PAWN, captured, promotion);
  return out;
}

}  // namespace generation_order
