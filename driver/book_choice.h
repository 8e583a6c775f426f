// The engine's move from the built-in hints or the opening book.
//
// The root search calls the book first; a move it returns is played without
// searching. The choice among book moves is random, in proportion to how
// many games of the book's collection reached the position after each move.
#pragma once

#include <cstdint>
#include <string>

#include "core/move.h"
#include "core/position.h"
#include "core/types.h"

class CHints;
class COpeningBook;
class CRootSearch;
struct CRootHooks;

// Everything the choice reads and may change. The root moves and their
// weights may be reordered and shortened in place.
struct CBookChoiceContext {
  CPosition* game = nullptr;
  const COpeningBook* book = nullptr;
  const CHints* hints = nullptr;  // consulted only with useHints
  bool useHints = true;
  CMove* rootMoves = nullptr;
  int* bookWeights = nullptr;
  int* rootMoveCount = nullptr;
  bool postThinking = false;
  bool xboardMode = false;
  bool icsMode = false;
  std::string tellCommand;  // word for tells to a chess server (ICS mode)
};

// Book weight of the position reached by `move` from the root position with
// key `rootKey`; `keyAfter` is the key after the move. 0 when the hints
// exclude the move (only with useHints).
int BookWeightOfMove(const COpeningBook& book, const CHints* hints, bool useHints, HashKey rootKey, CMove move,
                     HashKey keyAfter);

// The hinted or book move, 0 when neither applies (the engine then searches).
CMove ChooseBookMoveIn(CBookChoiceContext& context);

// Pieces of the choice, exposed for tests.
// Drops rare moves and moves of weight 0 (order kept) and returns the total
// weight of the moves left; 0 when none is left, and then the list of moves
// is left as it was. The total is 64 bits wide: each weight may be as large
// as an int.
std::int64_t FilterBookMoves(CMove* moves, int* weights, int& count);
// Heavier first; equal weights keep their order.
void SortBookMoves(CMove* moves, int* weights, int count);
// "Book moves: d4 (62%, 310), e4 (37%, 188)".
std::string FormatBookMoves(CPosition& game, const CMove* moves, const int* weights, int count, std::int64_t total);
// Shows the "Book moves:" text: on the console with the post flag (in
// xboard mode as a thinking line from 8.32 on), in the log, and as a tell
// in xboard and ICS mode.
void AnnounceBookMoves(const CBookChoiceContext& context, const std::string& text);
// The index that the random value r (0..32767) picks.
int PickBookIndex(const int* weights, int count, std::int64_t total, int r);

// Root-search hooks: the choice on the engine's root search, and the weight
// of a root move while the root list is generated (from g_openingBook and
// the built-in hints, as the root search's use_hints switch says).
CMove ChooseBookMove(CRootSearch& root);
int RootBookWeight(const CRootSearch& root, HashKey rootKey, CMove move, HashKey keyAfter);
// Installs both hooks.
void InstallBookHooks(CRootHooks& hooks);
