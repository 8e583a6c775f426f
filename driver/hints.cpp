/*
 * Builds, once per run, the hint lists of the release chosen by RELEASE: a move to play in given
 * opening positions, (position, move) pairs the book must not offer, and moves the book never
 * offers anywhere. Each hint line is replayed from the initial array, every coordinate word
 * matched against the generated legal moves, and the final hashKey is split into the low and high
 * halves that key the entries. The two keyed lists are kept sorted at each insertion so that
 * lookups can binary-search them. BuiltInHints caches the result for the life of the program.
 */
#include "driver/hints.h"

#include <memory>
#include <sstream>
#include <string>

#include "core/movegen.h"
#include "core/position.h"
#include "core/release.h"
#include "driver/book.h"

namespace {

// Which lists a release carries.
enum class HintSet { CURRENT, CAPTURES_4_7, CAPTURES_2_76 };
// Thresholds are tested from the top down: RELEASE 600 gives CURRENT, 500 gives CAPTURES_4_7, and
// 300 gives CAPTURES_2_76.
inline constexpr HintSet RELEASE_HINT_SET = RELEASE >= 522   ? HintSet::CURRENT
                                            : RELEASE >= 470 ? HintSet::CAPTURES_4_7
                                                             : HintSet::CAPTURES_2_76;
// The e2e3 exclusion after the counter-gambit came with 8.32.
inline constexpr bool HAS_COUNTER_GAMBIT_EXCLUSION = RELEASE >= 832;
// g2g3 and g7g6 were kept out of the book until 8.32.
inline constexpr bool EXCLUDES_FIANCHETTO_PUSHES = RELEASE <= 751;

// An empty line stands for the initial array itself.
struct HintLine {
  const char* line;  // coordinate moves from the initial array
  const char* move;  // the move to play there
};

// A line whose replay fails, or whose move is not legal where the line ends, is dropped without
// notice, so a typo here removes that hint silently.
constexpr HintLine CURRENT_HINTS[] = {
    {"", "d2d4"},
    {"d2d4 g7g6", "c2c4"},
    {"d2d4 e7e6", "c2c4"},
    {"d2d4 d7d6", "c2c4"},
    {"d2d4 c7c6", "c2c4"},
    {"d2d4 d7d6 c2c4 e7e5 d4e5 d6e5 d1d8 e8d8", "b1c3"},
    {"d2d4", "d7d5"},
    {"d2d4 d7d5 c2c4 d5c4 e2e4 c7c5 d4d5 g8f6 b1c3", "e7e6"},
    {"e2e4", "e7e5"},
    {"e2e4 e7e5 g1f3", "b8c6"},
    {"e2e4 e7e5 g1f3 b8c6 f1b5", "g8f6"},
    {"e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1", "f6e4"},
    {"e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1 f6e4 d2d4", "e4d6"},
    {"c2c4", "e7e5"},
    {"g1f3", "d7d5"},
};

// The lines every older list shares.
constexpr HintLine COMMON_OLD_HINTS[] = {
    {"", "d2d4"},
    {"d2d4 g7g6", "c2c4"},
    {"d2d4 e7e6", "c2c4"},
    {"d2d4 d7d6", "c2c4"},
    {"d2d4 c7c6", "c2c4"},
    {"d2d4 d7d6 c2c4 e7e5 d4e5 d6e5 d1d8 e8d8", "b1c3"},
    {"d2d4", "d7d5"},
    {"e2e4", "e7e5"},
    {"e2e4 e7e5 g1f3 b8c6 f1b5", "g8f6"},
    {"c2c4", "e7e5"},
    {"g1f3", "d7d5"},
};

// These are added after COMMON_OLD_HINTS, so they extend the older list rather than replace it.
constexpr HintLine CAPTURE_HINTS_4_7[] = {
    {"d2d4 d7d5 c2c4", "d5c4"},
    {"d2d4 d7d6 c2c4 e7e5", "d4e5"},
    {"d2d4 d7d6 c2c4 e7e5 d4e5 d6e5", "d1d8"},
};

constexpr HintLine CAPTURE_HINTS_2_76[] = {
    {"d2d4 d7d6 c2c4 e7e5", "d4e5"},
    {"d2d4 d7d6 c2c4 e7e5 d4e5 d6e5", "d1d8"},
};

// Order matters: BuildReleaseHints passes only the first entry before 8.32, so the counter-gambit
// pair must stay second.
constexpr HintLine EXCLUDED_BOOK_MOVES[] = {
    {"", "c2c4"},
    {"d2d4 d7d5 c2c4 e7e5 d4e5 d5d4", "e2e3"},
};

// Squares are numbered rank * 8 + file with a1 = 0, so "e2e4" gives from 12 and to 28. Any text
// that is not exactly four characters, including a five-character promotion, is rejected.
bool ParseSquares(const std::string& text, int& from, int& to) {
  if (text.size() != 4) return false;
  const char f1 = text[0], r1 = text[1], f2 = text[2], r2 = text[3];
  if (f1 < 'a' || f1 > 'h' || f2 < 'a' || f2 > 'h' || r1 < '1' || r1 > '8' || r2 < '1' || r2 > '8') {
    return false;
  }
  from = (r1 - '1') * 8 + (f1 - 'a');
  to = (r2 - '1') * 8 + (f2 - 'a');
  return true;
}

// The legal generated move from -> to (no promotion), 0 when there is none.
CMove FindLegalMove(CPosition& position, int from, int to) {
  // Captures and non-captures are generated into one buffer and may include moves that leave the
  // king in check, which LeavesKingSafe filters out. Promotions are skipped, so a hint can never
  // name one.
  CMove moves[MOVE_LIST_SIZE];
  int count = GENERATE_CAPTURES(position, moves);
  count += GENERATE_NON_CAPTURES(position, moves + count);
  for (int i = 0; i < count; ++i) {
    const CMove move = moves[i];
    if (move.From() != from || move.To() != to || move.Promotion() != 0) continue;
    if (LeavesKingSafe(position, move)) return move;
  }
  return CMove();
}

// Replays each line from the initial array and hands its key and move to
// `add` (one of CHints' two keyed lists).
void AddReplayedLines(CHints& hints, const HintLine* lines, std::size_t count,
                      void (CHints::*add)(std::uint32_t, std::uint32_t, CMove)) {
  for (std::size_t i = 0; i < count; ++i) {
    HashKey key = 0;
    CMove move;
    // The key is split into the same two 32-bit halves the keyed lists sort and search by.
    if (ReplayHintLine(lines[i].line, lines[i].move, key, move)) (hints.*add)(KeyLow(key), KeyHigh(key), move);
  }
}

void AddHints(CHints& hints, const HintLine* lines, std::size_t count) {
  AddReplayedLines(hints, lines, count, &CHints::AddBookHint);
}

void AddExcludedBookMoves(CHints& hints, const HintLine* lines, std::size_t count) {
  AddReplayedLines(hints, lines, count, &CHints::AddExcludedBookMove);
}

// First index whose key is not below (keyLo, keyHi).
std::size_t LowerBound(const std::vector<CHintsEntry>& list, std::uint32_t keyLo, std::uint32_t keyHi) {
  std::size_t i = 0;
  while (i < list.size() && BookKeyLess(list[i].keyLo, list[i].keyHi, keyLo, keyHi)) ++i;
  return i;
}

// Binary search with the book's probe order; -1 when the key is absent.
int FindKey(const std::vector<CHintsEntry>& list, std::uint32_t keyLo, std::uint32_t keyHi) {
  int lo = 0;
  int hi = static_cast<int>(list.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const CHintsEntry& entry = list[mid];
    if (entry.keyLo == keyLo && entry.keyHi == keyHi) return mid;
    // Compares keyHi first, then keyLo, both unsigned, matching the order the lists are built in;
    // equal keys were already returned above, so >= acts as >.
    if (keyHi > entry.keyHi || (keyHi == entry.keyHi && keyLo >= entry.keyLo)) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}

}  // namespace

bool ReplayHintLine(const char* line, const char* hintMove, HashKey& key, CMove& move) {
  // The position record is large; keep it off the stack.
  auto position = std::make_unique<CPosition>();
  position->SetStartPosition();
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    int from = 0, to = 0;
    if (!ParseSquares(word, from, to)) return false;
    const CMove played = FindLegalMove(*position, from, to);
    if (!played) return false;
    position->MakeMove(played);
  }
  // The key is set before the hint move is checked, so it holds the reached position even when the
  // function then returns false.
  key = position->hashKey;
  move = CMove();
  const std::string target = hintMove;
  if (target.empty()) return true;
  int from = 0, to = 0;
  if (!ParseSquares(target, from, to)) return false;
  move = FindLegalMove(*position, from, to);
  // A hint move that is not a legal non-promotion move of the reached position yields false.
  return static_cast<bool>(move);
}

void CHints::AddBookHint(std::uint32_t keyLo, std::uint32_t keyHi, CMove move) {
  const std::size_t at = LowerBound(bookHints, keyLo, keyHi);
  bookHints.insert(bookHints.begin() + static_cast<std::ptrdiff_t>(at), CHintsEntry{keyLo, keyHi, move});
}

void CHints::AddExcludedBookMove(std::uint32_t keyLo, std::uint32_t keyHi, CMove move) {
  const std::size_t at = LowerBound(excludedBookMoves, keyLo, keyHi);
  excludedBookMoves.insert(excludedBookMoves.begin() + static_cast<std::ptrdiff_t>(at),
                           CHintsEntry{keyLo, keyHi, move});
}

CMove CHints::FindBookHint(std::uint32_t keyLo, std::uint32_t keyHi) const {
  const int at = FindKey(bookHints, keyLo, keyHi);
  // A missing key gives the null move, which callers read as no hint.
  return at < 0 ? CMove() : bookHints[at].move;
}

CMove CHints::FindBookHint(HashKey key) const { return FindBookHint(KeyLow(key), KeyHigh(key)); }

bool CHints::IsExcludedBookMove(std::uint32_t keyLo, std::uint32_t keyHi, CMove move) const {
  const int at = FindKey(excludedBookMoves, keyLo, keyHi);
  if (at < 0) return false;
  // Equal keys sit next to each other in the sorted list, so scanning from the found index in both
  // directions reaches every pair for this position.
  auto sameKey = [&](int i) { return excludedBookMoves[i].keyLo == keyLo && excludedBookMoves[i].keyHi == keyHi; };
  // Several pairs may share a key; the search lands on any one of them.
  for (int i = at; i < static_cast<int>(excludedBookMoves.size()) && sameKey(i); ++i) {
    if (excludedBookMoves[i].move == move) return true;
  }
  // Starts one below the found index, which the forward scan has already checked.
  for (int i = at - 1; i >= 0 && sameKey(i); --i) {
    if (excludedBookMoves[i].move == move) return true;
  }
  return false;
}

bool CHints::IsExcludedBookMove(HashKey key, CMove move) const {
  return IsExcludedBookMove(KeyLow(key), KeyHigh(key), move);
}

bool CHints::IsExcludedMove(CMove move) const {
  // A linear scan over a list of at most eight moves.
  for (const CMove excluded : excludedMoves) {
    if (excluded == move) return true;
  }
  return false;
}

CHints BuildReleaseHints() {
  CHints hints;
  if constexpr (RELEASE_HINT_SET == HintSet::CURRENT) {
    AddHints(hints, CURRENT_HINTS, std::size(CURRENT_HINTS));
  } else if constexpr (RELEASE_HINT_SET == HintSet::CAPTURES_4_7) {
    AddHints(hints, COMMON_OLD_HINTS, std::size(COMMON_OLD_HINTS));
    AddHints(hints, CAPTURE_HINTS_4_7, std::size(CAPTURE_HINTS_4_7));
  } else {
    AddHints(hints, COMMON_OLD_HINTS, std::size(COMMON_OLD_HINTS));
    AddHints(hints, CAPTURE_HINTS_2_76, std::size(CAPTURE_HINTS_2_76));
  }

  // Passes 2 from 8.32 on to include the counter-gambit pair, and 1 before that.
  AddExcludedBookMoves(hints, EXCLUDED_BOOK_MOVES, HAS_COUNTER_GAMBIT_EXCLUSION ? 2 : 1);

  // Wing pawn moves that weaken the king are never taken from the book.
  hints.AddExcludedMove(CMove::Make(G2, G4, PAWN));
  hints.AddExcludedMove(CMove::Make(G7, G5, PAWN));
  hints.AddExcludedMove(CMove::Make(F2, F3, PAWN));
  hints.AddExcludedMove(CMove::Make(F2, F4, PAWN));
  hints.AddExcludedMove(CMove::Make(F7, F6, PAWN));
  hints.AddExcludedMove(CMove::Make(F7, F5, PAWN));
  // Before 7.52 the fianchetto pushes join the excluded moves, eight in all; later releases
  // exclude six.
  if constexpr (EXCLUDES_FIANCHETTO_PUSHES) {
    hints.AddExcludedMove(CMove::Make(G2, G3, PAWN));
    hints.AddExcludedMove(CMove::Make(G7, G6, PAWN));
  }
  return hints;
}

const CHints& BuiltInHints() {
  // A function-local static is built on the first call only, and C++ makes that initialisation
  // thread-safe. The key tables must already be filled, or every stored key is wrong.
  static const CHints hints = BuildReleaseHints();
  return hints;
}
