// Pseudo-legal move generators of the side to move. Each writes from
// moves[0] and returns the count; the order of the moves is fixed (white's
// men and targets from the highest square down, black's from the lowest up,
// constant lists in stored order, promotions Q, R, N, B) and the search's
// ordering and every tie depend on it. Lists must hold MOVE_LIST_SIZE moves
// (core/release.h says why no position yields more).
//
// When the side to move is in check, use CPosition::GenerateEvasions instead.
// A move is legal when, after MakeMove, IsOpponentInCheck() is false.
#pragma once

#include <cassert>

#include "core/move.h"
#include "core/position.h"

// A generator's count on its way back to the caller; debug builds hold it
// to MOST_MOVES_OF_A_SIDE, the bound every list is sized by.
inline int CheckedMoveCount(int count) {
  assert(count >= 0 && count <= MOST_MOVES_OF_A_SIDE);
  return count;
}

// Any generator or pair of generators of a side not in check.
using MoveGenerator = int (*)(const CPosition& position, CMove* moves);

// Captures (the enemy king included), en passant and every promotion.
int GENERATE_CAPTURES(const CPosition& position, CMove* moves);
// Castling, non-promoting pawn pushes and quiet piece moves.
int GENERATE_NON_CAPTURES(const CPosition& position, CMove* moves);

// Whether the pseudo-legal `move` keeps the mover's king out of check: the
// move is made, tested and unmade.
inline bool LeavesKingSafe(CPosition& position, CMove move) {
  const int saved = position.MakeMove(move);
  const bool safe = !position.IsOpponentInCheck();
  position.UnmakeMove(move, saved);
  return safe;
}

// Drops every move of moves[0 .. count) that leaves the mover's king
// attacked: each move is made (one node counted), tested and unmade; the
// remaining moves keep their order. Returns the new count.
int RemoveIllegalMoves(CPosition& position, CMove* moves, int count, int& nodes);
