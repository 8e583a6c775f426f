// Which generators fill each move list, by release.
//
// Releases 4.7 to 7.51 took some of their move lists from the list-based
// generators; every other release (and every list not named here, such as
// quiescence, which always uses GENERATE_CAPTURES) uses GENERATE_CAPTURES
// followed by GENERATE_NON_CAPTURES. The choice is made at compile time,
// so a release that does not use a generator pays nothing for it.
//
// Each function has the generator contract: pseudo-legal moves of a side
// not in check written from moves[0], the count returned, MOVE_LIST_SIZE
// moves of room.
#pragma once

#include "core/movegen.h"
#include "core/release.h"
#include "releases/r7_51/list_generators.h"

enum class MoveListUse {
  ROOT,           // CRootSearch::GenerateRootMoves
  SEARCH_FULL,    // the complete list that CSearchPosition::AlphaBeta builds
  ANNOTATE,       // matching the game's moves in "annotate"
  BOOK_CREATION,  // matching the game's moves in "create_opening_book"
};

namespace generator_choice {

// Captures, then quiet moves appended: the 8.x way of building a full list.
template <int (*CapturesFirst)(const CPosition&, CMove*), int (*QuietAfter)(const CPosition&, CMove*)>
inline int Pair(const CPosition& position, CMove* moves) {
  const int captures = CapturesFirst(position, moves);
  return CheckedMoveCount(captures + QuietAfter(position, moves + captures));
}

}  // namespace generator_choice

// Every pseudo-legal move of a side not in check, for one use.
template <MoveListUse Use>
inline int GenerateMoveList(const CPosition& position, CMove* moves) {
  using generator_choice::Pair;
  if constexpr (!HAS_LIST_GENERATORS) {
    return Pair<GENERATE_CAPTURES, GENERATE_NON_CAPTURES>(position, moves);
  } else if constexpr (Use == MoveListUse::ROOT) {
    return GenerateAllMovesVarnel(position, moves);
  } else if constexpr (Use == MoveListUse::SEARCH_FULL) {
    if constexpr (RELEASE >= 615) return GenerateAllMovesVarnel(position, moves);
    return Pair<GenerateCapturesVarnel, GenerateNonCapturesVarnel>(position, moves);
  } else if constexpr (Use == MoveListUse::ANNOTATE) {
    if constexpr (RELEASE >= 500) return GenerateAllMovesVarnel(position, moves);
    return Pair<GENERATE_CAPTURES, GenerateNonCaptures>(position, moves);
  } else {
    static_assert(Use == MoveListUse::BOOK_CREATION);
    if constexpr (RELEASE >= 615) return GenerateAllMovesVarnel(position, moves);
    return Pair<GENERATE_CAPTURES, GenerateNonCaptures>(position, moves);
  }
}

// The capture stage of the staged move picker.
inline int GeneratePickerCaptures(const CPosition& position, CMove* moves) {
  if constexpr (HAS_LIST_GENERATORS && RELEASE <= 522) return GenerateCapturesVarnel(position, moves);
  return GENERATE_CAPTURES(position, moves);
}

// The quiet stage of the staged move picker.
inline int GeneratePickerQuiets(const CPosition& position, CMove* moves) {
  if constexpr (HAS_LIST_GENERATORS) return GenerateNonCapturesVarnel(position, moves);
  return GENERATE_NON_CAPTURES(position, moves);
}
