// The engine's choice of a hinted or book move at the root.
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "book_fixtures.h"
#include "core/root_search.h"
#include "driver/book.h"
#include "driver/book_choice.h"
#include "driver/book_random.h"
#include "driver/hints.h"

namespace {

using book_test::Coordinate;
using book_test::KeyAfter;
using book_test::LegalMoves;
using book_test::Play;
using book_test::StartPosition;

// A book with exactly the given weights (no minimum applied when stored).
COpeningBook BookOf(std::vector<std::pair<HashKey, int>> records) {
  // Weights are stored exactly as given, with no minimum applied, so a test can build both tiny
  // and huge weights.
  COpeningBook book;
  for (const auto& [key, weight] : records) book.entries.push_back(CBookEntry{KeyLow(key), KeyHigh(key), weight});
  // Entries are sorted by BookKeyLess, the key order the book code compares with; unsorted records
  // would not match the order a real book keeps.
  std::sort(book.entries.begin(), book.entries.end(), [](const CBookEntry& a, const CBookEntry& b) {
    return BookKeyLess(a.keyLo, a.keyHi, b.keyLo, b.keyHi);
  });
  return book;
}

// The root list as the root search builds it: legal moves in generator
// order, each with the book weight of the position after it.
struct Root {
  // Parallel to weights: moves[i] carries weights[i], and both stay in generator order until the
  // choice filters and sorts them.
  CMove moves[MOVE_LIST_SIZE];
  int weights[MOVE_LIST_SIZE] = {};
  // The context holds a pointer to this count, so the choice can shrink the list in place. The
  // tests read the new count afterwards.
  int count = 0;
  // The context points into this object's own arrays, so a Root must stay where it was built while
  // Choose runs.
  CBookChoiceContext context;

  Root(CPosition& game, const COpeningBook& book, bool useHints) {
    const HashKey rootKey = game.hashKey;
    for (const CMove move : LegalMoves(game)) {
      // MakeMove returns state that UnmakeMove needs to restore the position; each move is undone
      // before the next, so the game ends where it began.
      const int saved = game.MakeMove(move);
      // A move's weight is looked up by the key after the move. The root key and the move itself
      // also go in, so that hints can act on this move from this position.
      weights[count] = BookWeightOfMove(book, &BuiltInHints(), useHints, rootKey, move, game.hashKey);
      game.UnmakeMove(move, saved);
      moves[count++] = move;
    }
    context.game = &game;
    context.book = &book;
    context.hints = &BuiltInHints();
    context.useHints = useHints;
    context.rootMoves = moves;
    context.bookWeights = weights;
    context.rootMoveCount = &count;
    context.postThinking = true;
  }

  // Stdout is captured so the tests can compare the exact "Book moves" line. Calls that pass no
  // output pointer just drop it.
  CMove Choose(std::string* output = nullptr) {
    testing::internal::CaptureStdout();
    const CMove move = ChooseBookMoveIn(context);
    const std::string text = testing::internal::GetCapturedStdout();
    if (output != nullptr) *output = text;
    return move;
  }
};

class BookChoice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTables(); }
  // With a fixed seed, every test's random picks repeat from run to run.
  void SetUp() override { SeedBookRandom(12345); }
};

TEST_F(BookChoice, HintInTheInitialPositionNeedsNoBook) {
  auto game = StartPosition();
  const COpeningBook empty;
  Root root(*game, empty, true);
  std::string output;
  EXPECT_EQ(root.Choose(&output), Coordinate(*game, "d2d4"));
  EXPECT_EQ(output, "");

  // No hints and an empty book give a null move and print nothing.
  Root noHints(*game, empty, false);
  EXPECT_FALSE(noHints.Choose(&output));
  EXPECT_EQ(output, "");
}

TEST_F(BookChoice, BookMovesLineAndOutputModes) {
  auto game = StartPosition();
  const COpeningBook book = BookOf({{KeyAfter("d2d4"), 310}, {KeyAfter("e2e4"), 188}});
  // Shares are truncated, not rounded: 310 of 498 is 62.2% and 188 of 498 is 37.7%, printed as 62
  // and 37.
  const std::string line = "Book moves: d4 (62%, 310), e4 (37%, 188)";
  struct Mode {
    bool post, xboard, ics;
    std::string expected;
  };
  // The xboard prefix and the tell line depend on their own flags. With post off but xboard and
  // ICS on, only the tellothers line appears.
  const std::vector<Mode> modes = {
      {true, false, false, line + "\n"},
      {true, true, false, "0 0 0 0 " + line + "\n"},
      {false, false, false, ""},
      {false, true, true, "tellothers " + line + "\n"},
      {true, true, true, "0 0 0 0 " + line + "\ntellothers " + line + "\n"},
  };
  for (const Mode& mode : modes) {
    Root root(*game, book, false);
    root.context.postThinking = mode.post;
    root.context.xboardMode = mode.xboard;
    root.context.icsMode = mode.ics;
    root.context.tellCommand = "tellothers";
    std::string output;
    const CMove move = root.Choose(&output);
    EXPECT_EQ(output, mode.expected);
    EXPECT_TRUE(move == Coordinate(*game, "d2d4") || move == Coordinate(*game, "e2e4"));
    EXPECT_EQ(root.count, 2);  // only the book moves are left, heavier first
    EXPECT_EQ(root.moves[0], Coordinate(*game, "d2d4"));
  }
}

TEST_F(BookChoice, ChoiceFollowsTheWeights) {
  auto game = StartPosition();
  const COpeningBook book = BookOf({{KeyAfter("d2d4"), 300}, {KeyAfter("e2e4"), 100}});
  int d4 = 0, e4 = 0;
  // A 3:1 split expects about 300 and 100 picks in 400 draws; the bounds leave room for chance.
  for (int i = 0; i < 400; ++i) {
    Root root(*game, book, false);
    root.context.postThinking = false;
    const CMove move = root.Choose();
    if (move == Coordinate(*game, "d2d4")) ++d4;
    if (move == Coordinate(*game, "e2e4")) ++e4;
  }
  EXPECT_EQ(d4 + e4, 400);
  EXPECT_GT(d4, 240);
  EXPECT_GT(e4, 60);
}

TEST_F(BookChoice, FivePercentRule) {
  // 95/5: both stay (5 * 100 is not below 100 * 5); 96/4: the 4 goes.
  {
    CMove moves[2] = {CMove::Make(D2, D4, PAWN), CMove::Make(E2, E4, PAWN)};
    int weights[2] = {95, 5};
    int count = 2;
    // 5 * 100 = 500 equals 100 * 5, so the lighter move stays and the full total of 100 comes
    // back.
    EXPECT_EQ(FilterBookMoves(moves, weights, count), 100);
    EXPECT_EQ(count, 2);
  }
  {
    CMove moves[2] = {CMove::Make(D2, D4, PAWN), CMove::Make(E2, E4, PAWN)};
    int weights[2] = {96, 4};
    int count = 2;
    // 4 * 100 = 400 is below 100 * 5 = 500, so the 4 is dropped and the returned total covers only
    // the survivor.
    EXPECT_EQ(FilterBookMoves(moves, weights, count), 96);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(moves[0], CMove::Make(D2, D4, PAWN));
  }
  // Through the whole choice: the 96 move is played with certainty.
  auto game = StartPosition();
  const COpeningBook book = BookOf({{KeyAfter("d2d4"), 4}, {KeyAfter("e2e4"), 96}});
  for (int seed = 0; seed < 50; ++seed) {
    SeedBookRandom(static_cast<unsigned>(seed));
    Root root(*game, book, false);
    std::string output;
    EXPECT_EQ(root.Choose(&output), Coordinate(*game, "e2e4"));
    EXPECT_EQ(output, "Book moves: e4 (100%, 96)\n");
  }
}

TEST_F(BookChoice, ManyEquallyRareMovesLeaveTheRootListWhole) {
  // After 1. e4 e5 every one of white's moves has weight 3, under 5 % of the
  // total: no book move remains, and the search must still see every move.
  auto game = StartPosition();
  Play(*game, "e2e4 e7e5");
  // The position itself is in the book with weight 10, so the game still counts as in book. Every
  // move gets weight 3: with more than 20 moves the total is over 60, and 3 * 100 is below total *
  // 5.
  std::vector<std::pair<HashKey, int>> records = {{game->hashKey, 10}};
  const std::vector<CMove> legal = LegalMoves(*game);
  ASSERT_GT(legal.size(), 20u);
  for (const CMove move : legal) {
    const int saved = game->MakeMove(move);
    records.push_back({game->hashKey, 3});
    game->UnmakeMove(move, saved);
  }
  const COpeningBook book = BookOf(records);
  Root root(*game, book, false);
  EXPECT_FALSE(root.Choose());
  // After a choice that found nothing, the root list must come back whole and in generator order.
  EXPECT_EQ(root.count, static_cast<int>(legal.size()));
  for (std::size_t i = 0; i < legal.size(); ++i) EXPECT_EQ(root.moves[i], legal[i]);
}

TEST_F(BookChoice, PickBoundaries) {
  const int weights[] = {3, 1};
  // x = floor(r * 4 / 32768): x < 3 picks the first move.
  EXPECT_EQ(PickBookIndex(weights, 2, 4, 0), 0);
  EXPECT_EQ(PickBookIndex(weights, 2, 4, 24575), 0);
  EXPECT_EQ(PickBookIndex(weights, 2, 4, 24576), 1);
  EXPECT_EQ(PickBookIndex(weights, 2, 4, 32767), 1);
}

// Weights as large as the file allows: the total passes the int range, and
// the line and the choice must still see each move's true share.
TEST_F(BookChoice, HugeWeightsAreSummedWide) {
  auto game = StartPosition();
  // Together the weights make 3e9, past INT_MAX. 2e9 of 3e9 is 66.7%, printed as 66.
  const COpeningBook book = BookOf({{KeyAfter("d2d4"), 2000000000}, {KeyAfter("e2e4"), 1000000000}});
  std::set<std::string> chosen;
  for (int i = 0; i < 60; ++i) {
    Root root(*game, book, false);
    std::string output;
    const CMove move = root.Choose(&output);
    EXPECT_EQ(output, "Book moves: d4 (66%, 2000000000), e4 (33%, 1000000000)\n");
    chosen.insert(game->MoveToSan(move, false));
  }
  EXPECT_EQ(chosen, (std::set<std::string>{"d4", "e4"})) << "both moves are played, not always the first";

  const int weights[] = {INT_MAX, INT_MAX, INT_MAX};
  const std::int64_t total = 3 * std::int64_t{INT_MAX};
  EXPECT_EQ(PickBookIndex(weights, 3, total, 0), 0);
  // x = r * total / 32768, compared against INT_MAX. 10922 * 3 = 32766 < 32768 keeps x under
  // INT_MAX; 10923 * 3 = 32769 passes it.
  EXPECT_EQ(PickBookIndex(weights, 3, total, 10922), 0);
  EXPECT_EQ(PickBookIndex(weights, 3, total, 10923), 1);
  EXPECT_EQ(PickBookIndex(weights, 3, total, 32767), 2);
  CMove moves[3] = {CMove::Make(D2, D4, PAWN), CMove::Make(E2, E4, PAWN), CMove::Make(C2, C4, PAWN)};
  int filtered[3] = {INT_MAX, INT_MAX, INT_MAX};
  int count = 3;
  // The filtered total is returned wide, equal to 3 * INT_MAX.
  EXPECT_EQ(FilterBookMoves(moves, filtered, count), total);
  EXPECT_EQ(count, 3);
}

TEST_F(BookChoice, RandomValuesStayInFifteenBits) {
  SeedBookRandom(1);
  std::set<int> seen;
  for (int i = 0; i < 100000; ++i) {
    const int r = BookRandom();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, BOOK_RANDOM_MAX);
    seen.insert(r);
  }
  // Over 30000 distinct values in 100000 draws shows the generator covers much of its range;
  // reseeding with 99 repeats the first value.
  EXPECT_GT(seen.size(), 30000u);
  SeedBookRandom(99);
  const int first = BookRandom();
  SeedBookRandom(99);
  EXPECT_EQ(BookRandom(), first);
}

TEST_F(BookChoice, SortKeepsGenerationOrderForEqualWeights) {
  CMove moves[4] = {CMove(1), CMove(2), CMove(3), CMove(4)};
  int weights[4] = {5, 9, 5, 9};
  // The sort puts heavier weights first and is stable: the two 9s keep their order (2 then 4), and
  // so do the two 5s (1 then 3).
  SortBookMoves(moves, weights, 4);
  EXPECT_EQ(moves[0], CMove(2));
  EXPECT_EQ(moves[1], CMove(4));
  EXPECT_EQ(moves[2], CMove(1));
  EXPECT_EQ(moves[3], CMove(3));
}

TEST_F(BookChoice, TheGameMustStillBeInTheBook) {
  auto game = StartPosition();
  Play(*game, "e2e4");
  const COpeningBook book = BookOf({{KeyAfter("e2e4 c7c5"), 10}});
  {
    // Only the position after e4 c5 is stored. The current position after e4 is absent, so there
    // is no book choice even though a reply leads into the book.
    Root root(*game, book, false);
    EXPECT_FALSE(root.Choose());
  }
  const COpeningBook inBook = BookOf({{KeyAfter("e2e4"), 10}, {KeyAfter("e2e4 c7c5"), 10}});
  Root root(*game, inBook, false);
  EXPECT_EQ(root.Choose(), Coordinate(*game, "c7c5"));
  // A stored weight below the minimum ends book play.
  const COpeningBook weak = BookOf({{KeyAfter("e2e4"), 2}, {KeyAfter("e2e4 c7c5"), 10}});
  Root weakRoot(*game, weak, false);
  EXPECT_FALSE(weakRoot.Choose());
}

TEST_F(BookChoice, ExclusionsApplyOnlyWithHintsOn) {
  auto game = StartPosition();
  Play(*game, "e2e4 e7e5");
  const COpeningBook book =
      BookOf({{KeyAfter("e2e4 e7e5"), 50}, {KeyAfter("e2e4 e7e5 f2f4"), 50}, {KeyAfter("e2e4 e7e5 g1f3"), 50}});
  // With hints on, f2f4 gets no weight here and only g1f3 is left; with hints off, both book moves
  // stay.
  Root hints(*game, book, true);
  EXPECT_EQ(hints.Choose(), Coordinate(*game, "g1f3"));
  EXPECT_EQ(hints.count, 1);
  Root noHints(*game, book, false);
  noHints.Choose();
  EXPECT_EQ(noHints.count, 2);
}

TEST_F(BookChoice, NoBookInARepetition) {
  auto game = StartPosition();
  Play(*game, "g1f3 g8f6 f3g1 f6g8");
  ASSERT_TRUE(game->IsRepetition());
  const COpeningBook book = BookOf({{game->hashKey, 10}, {KeyAfter("g1f3 g8f6 f3g1 f6g8 e2e4"), 10}});
  // The knights' round trip repeats the starting position. The book holds it and a follow-up, yet
  // no book move is given.
  Root root(*game, book, false);
  EXPECT_FALSE(root.Choose());
}

// Plays `plies` half-moves, never returning to a position met before, and
// returns the keys reached (index = moveCount).
std::vector<HashKey> WalkWithoutRepetition(CPosition& game, int plies) {
  // keys[i] is the key after i plies. The walk is deterministic: it always takes the first
  // non-capture that reaches an unseen position where the opponent still has a move. It stops
  // early if no move qualifies.
  std::vector<HashKey> keys = {game.hashKey};
  std::set<HashKey> seen = {game.hashKey};
  for (int ply = 0; ply < plies; ++ply) {
    CMove chosen;
    for (const CMove move : LegalMoves(game)) {
      if (move.Captured() != 0) continue;  // keep the armies on the board
      const int saved = game.MakeMove(move);
      const bool fresh = !seen.count(game.hashKey) && !LegalMoves(game).empty();
      game.UnmakeMove(move, saved);
      if (fresh) {
        chosen = move;
        break;
      }
    }
    if (!chosen) break;
    game.MakeMove(chosen);
    keys.push_back(game.hashKey);
    seen.insert(game.hashKey);
  }
  return keys;
}

TEST_F(BookChoice, BookIsUsedUpToTheFortyFirstHalfMove) {
  for (const int played : {41, 42}) {
    SCOPED_TRACE(played);
    auto game = StartPosition();
    std::vector<HashKey> keys = WalkWithoutRepetition(*game, played + 1);
    ASSERT_EQ(static_cast<int>(keys.size()), played + 2);
    // Rewind to `played` half-moves; the book knows the walk's next move.
    auto replay = StartPosition();
    // The replay repeats the same walk one ply shorter, so it stands on keys[played], and the
    // walk's next position is keys[played + 1].
    WalkWithoutRepetition(*replay, played);
    ASSERT_EQ(replay->moveCount, played);
    const COpeningBook book = BookOf({{keys[played], 10}, {keys[played + 1], 10}});
    Root root(*replay, book, false);
    const CMove move = root.Choose();
    // After 41 half-moves the book move is played and reaches the expected key. After 42 the same
    // kind of book gives nothing.
    if (played == 41) {
      ASSERT_TRUE(move);
      replay->MakeMove(move);
      EXPECT_EQ(replay->hashKey, keys[played + 1]);
    } else {
      EXPECT_FALSE(move);
    }
  }
}

// The hooks on a real root search: weights while the root list is built,
// then the choice before any search.
TEST_F(BookChoice, RootSearchHooks) {
  auto game = StartPosition();
  auto root = std::make_unique<CRootSearch>();
  root->game = game.get();
  InstallBookHooks(root->hooks);
  // The global book is swapped for this test and put back at the end, so later tests see it
  // unchanged.
  const COpeningBook saved = g_openingBook;
  g_openingBook = BookOf({{KeyAfter("c2c4"), 50}, {KeyAfter("g1f3"), 30}});

  // Returns -1 when the move is not in the root list, so that case stays apart from an excluded
  // move weighted 0.
  auto weightOf = [&](const char* move) {
    for (int i = 0; i < root->rootMoveCount; ++i) {
      if (root->rootMoves[i] == Coordinate(*game, move)) return root->bookWeights[i];
    }
    return -1;
  };
  root->useHints = true;
  root->ClearForSearch();
  ASSERT_EQ(root->GenerateRootMoves(), 3);
  EXPECT_EQ(weightOf("c2c4"), 0);  // excluded in the initial position
  EXPECT_EQ(weightOf("g1f3"), 30);
  testing::internal::CaptureStdout();
  EXPECT_EQ(root->Think(true), Coordinate(*game, "d2d4"));  // the hint
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  root->useHints = false;
  root->postThinking = true;
  root->ClearForSearch();
  ASSERT_EQ(root->GenerateRootMoves(), 3);
  EXPECT_EQ(weightOf("c2c4"), 50);
  testing::internal::CaptureStdout();
  const CMove move = root->Think(true);
  // 50 of 80 is 62.5% and 30 of 80 is 37.5%, both truncated in the line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Book moves: c4 (62%, 50), Nf3 (37%, 30)\n");
  EXPECT_TRUE(move == Coordinate(*game, "c2c4") || move == Coordinate(*game, "g1f3"));
  g_openingBook = saved;
}

}  // namespace
