// Leaf counting over the engine's own generators, exactly as the search
// produces moves: evasions when in check, else captures then non-captures,
// and legality by making the move and testing the mover's king.
#pragma once

#include <cstdint>
#include <string>

#include "core/movegen.h"
#include "core/movetext.h"
#include "core/release.h"
#include "core/types.h"

namespace perft {

inline constexpr int MAX_DEPTH = 16;

inline int GenerateAll(const CPosition& position, CMove* moves) {
  if (position.IsInCheck()) return position.GenerateEvasions(moves);
  const int captures = GENERATE_CAPTURES(position, moves);
  return captures + GENERATE_NON_CAPTURES(position, moves + captures);
}

// One move list per depth, allocated once, so the walk allocates nothing.
class CPerft {
 public:
  std::uint64_t Count(CPosition& position, int depth) {
    if (depth <= 0) return 1;
    CMove* moves = lists_[depth % MAX_DEPTH];
    const int count = GenerateAll(position, moves);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
      const int saved = position.MakeMove(moves[i]);
      if (!position.IsOpponentInCheck()) total += depth == 1 ? 1 : Count(position, depth - 1);
      position.UnmakeMove(moves[i], saved);
    }
    return total;
  }

  CMove* List(int depth) { return lists_[depth % MAX_DEPTH]; }

 private:
  CMove lists_[MAX_DEPTH][MOVE_LIST_SIZE];
};

// Coordinates as the protocol writes them: e2e4, e7e8q; castling as the
// king's move.
inline std::string CoordinateText(CMove move) { return MoveToCoordinates(move); }

}  // namespace perft
