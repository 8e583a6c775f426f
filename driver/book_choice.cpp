#include "driver/book_choice.h"

#include <cstdint>

#include "core/log.h"
#include "core/release.h"
#include "core/text.h"
#include "driver/book.h"
#include "driver/book_random.h"
#include "driver/hints.h"
#include "platform/console.h"

namespace {

// Interfaces show a line of four numbers and a text as a thinking line;
// releases before 8.32 sent the bare text.
inline constexpr bool BOOK_LINE_AS_THINKING = RELEASE >= 832;

}  // namespace

void AnnounceBookMoves(const CBookChoiceContext& context, const std::string& text) {
  if (context.postThinking) {
    std::string line = context.xboardMode && BOOK_LINE_AS_THINKING ? std::string("0 0 0 0 ") : std::string();
    line += text;
    platform::WriteStdoutLine(line);
  }
  LogLine(text, LOG_OUTPUT);
  if (HAS_ICS && context.xboardMode && context.icsMode) {
    const std::string tell = context.tellCommand + " " + text;
    platform::WriteStdoutLine(tell);
    LogLine(tell, LOG_OUTPUT);
  }
}

int BookWeightOfMove(const COpeningBook& book, const CHints* hints, bool useHints, HashKey rootKey, CMove move,
                     HashKey keyAfter) {
  if (useHints && hints != nullptr && (hints->IsExcludedMove(move) || hints->IsExcludedBookMove(rootKey, move))) {
    return 0;
  }
  return book.GetWeight(keyAfter);
}

std::int64_t FilterBookMoves(CMove* moves, int* weights, int& count) {
  if (count <= 0) return 0;
  std::int64_t total = 0;
  for (int i = 0; i < count; ++i) total += weights[i];
  if (total <= 0) return 0;
  // A move at exactly BOOK_MIN_PERCENT stays.
  for (int i = 0; i < count; ++i) {
    if (static_cast<std::int64_t>(weights[i]) * 100 < total * BOOK_MIN_PERCENT) weights[i] = 0;
  }
  total = 0;
  for (int i = 0; i < count; ++i) total += weights[i];
  // Many equally rare moves can all fall under the threshold: then the root
  // list must stay whole for the search.
  if (total <= 0) return 0;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (weights[i] == 0) continue;
    moves[kept] = moves[i];
    weights[kept] = weights[i];
    ++kept;
  }
  count = kept;
  return total;
}

void SortBookMoves(CMove* moves, int* weights, int count) {
  for (int i = 1; i < count; ++i) {
    const CMove move = moves[i];
    const int weight = weights[i];
    int j = i;
    while (j > 0 && weights[j - 1] < weight) {
      moves[j] = moves[j - 1];
      weights[j] = weights[j - 1];
      --j;
    }
    moves[j] = move;
    weights[j] = weight;
  }
}

std::string FormatBookMoves(CPosition& game, const CMove* moves, const int* weights, int count, std::int64_t total) {
  std::string text = "Book moves:";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    const std::int64_t percent = std::int64_t{weights[i]} * 100 / total;
    // Appended piece by piece: g++ 12 at -O3 warns falsely on literal + string.
    text += ' ';
    text += game.MoveToSan(moves[i], true);
    text += " (";
    text += IntToString(percent);
    text += "%, ";
    text += IntToString(weights[i]);
    text += ')';
  }
  return text;
}

int PickBookIndex(const int* weights, int count, std::int64_t total, int r) {
  // x = floor(r / 32768 * total), so 0 <= x < total.
  const std::int64_t x = (std::int64_t{r} * total) >> 15;
  std::int64_t sum = 0;
  for (int i = 0; i < count; ++i) {
    sum += weights[i];
    if (sum > x) return i;
  }
  return count - 1;
}

CMove ChooseBookMoveIn(CBookChoiceContext& context) {
  CPosition& game = *context.game;
  const bool inBookPhase = game.moveCount / 2 <= BOOK_MAX_MOVES;
  if (context.useHints && inBookPhase && context.hints != nullptr) {
    const CMove hint = context.hints->FindBookHint(game.hashKey);
    if (hint) return hint;
  }
  if (!inBookPhase) return CMove();
  if (game.IsRepetition()) return CMove();
  // The game must still be in the book, except before the first move (a new
  // game or a set-up position), where nothing has been recorded.
  if (game.moveCount != 0 && context.book->GetWeight(game.hashKey) <= 0) return CMove();

  int& count = *context.rootMoveCount;
  const std::int64_t total = FilterBookMoves(context.rootMoves, context.bookWeights, count);
  if (total <= 0) return CMove();
  SortBookMoves(context.rootMoves, context.bookWeights, count);

  const std::string text = FormatBookMoves(game, context.rootMoves, context.bookWeights, count, total);
  const int chosen = PickBookIndex(context.bookWeights, count, total, BookRandom());
  AnnounceBookMoves(context, text);
  return context.rootMoves[chosen];
}
