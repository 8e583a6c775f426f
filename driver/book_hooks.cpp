// The book as the root search sees it: the hooks the engine installs.
#include "core/root_search.h"
#include "driver/book.h"
#include "driver/book_choice.h"
#include "driver/hints.h"

// Copies the root search's settings into a choice context together with the global book and the
// built-in hints. rootMoveCount is passed by address, so the choice can change the root's count.
CMove ChooseBookMove(CRootSearch& root) {
  CBookChoiceContext context;
  context.game = root.game;
  context.book = &g_openingBook;
  context.hints = &BuiltInHints();
  context.useHints = root.useHints;
  context.rootMoves = root.rootMoves;
  context.bookWeights = root.bookWeights;
  context.rootMoveCount = &root.rootMoveCount;
  context.postThinking = root.postThinking;
  context.xboardMode = root.xboardMode;
  context.icsMode = root.icsMode;
  context.tellCommand = root.GetTellCommand();
  return ChooseBookMoveIn(context);
}

int RootBookWeight(const CRootSearch& root, HashKey rootKey, CMove move, HashKey keyAfter) {
  return BookWeightOfMove(g_openingBook, &BuiltInHints(), root.useHints, rootKey, move, keyAfter);
}

// Only these two hooks are set here; ConfigureRootSearch calls this before installing the
// tablebase hooks.
void InstallBookHooks(CRootHooks& hooks) {
  hooks.chooseBookMove = ChooseBookMove;
  hooks.bookWeight = RootBookWeight;
}
