// Built-in hints: the positions are replayed with the engine's own keys.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "book_fixtures.h"
#include "driver/hints.h"

namespace {

using book_test::Coordinate;
using book_test::KeyAfter;
using book_test::Play;
using book_test::StartPosition;

class BookHints : public ::testing::Test {
 protected:
  // Tables are set up once for the suite before any key is computed.
  static void SetUpTestSuite() { InitTables(); }
};

// The move the hints give after `line`, as coordinates ("" for none).
std::string HintAfter(const std::string& line) {
  const CMove move = BuiltInHints().FindBookHint(KeyAfter(line));
  if (!move) return "";
  // Squares count from a1, with file = index % 8 and rank = index / 8; for example, square 12
  // becomes "e2". The trailing 0 ends the string.
  const char text[] = {static_cast<char>('a' + move.From() % 8), static_cast<char>('1' + move.From() / 8),
                       static_cast<char>('a' + move.To() % 8), static_cast<char>('1' + move.To() / 8), 0};
  return text;
}

TEST_F(BookHints, EveryHintIsFoundInItsPosition) {
  const std::pair<const char*, const char*> table[] = {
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
  // Each line is replayed from the start, and the hint looked up by that position's key must be
  // the listed move.
  for (const auto& [line, move] : table) {
    EXPECT_EQ(HintAfter(line), move) << "after '" << line << "'";
  }
  // Since the counts match and every row is found, no hint exists beyond those listed.
  EXPECT_EQ(BuiltInHints().bookHints.size(), std::size(table));
}

TEST_F(BookHints, TheInitialKeyIsTheKeyOfTheStartPosition) {
  auto position = StartPosition();
  // An empty line and a fresh start position give the same key, so both find d2d4.
  const CMove hint = BuiltInHints().FindBookHint(position->hashKey);
  EXPECT_EQ(hint, Coordinate(*position, "d2d4"));
}

TEST_F(BookHints, HintMovesAreTheGeneratedMoveValues) {
  // The castling hint position and the capture hint carry the flags and the
  // captured piece the generator puts in the move.
  auto position = StartPosition();
  Play(*position, "e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1");
  const CMove hint = BuiltInHints().FindBookHint(position->hashKey);
  // Coordinate builds the move the way the generator does, so equality also covers the flags. f6e4
  // takes the e4 pawn after castling, which is why Captured() must be PAWN.
  EXPECT_EQ(hint, Coordinate(*position, "f6e4"));
  EXPECT_EQ(hint.Captured(), PAWN);
}

TEST_F(BookHints, PositionsWithoutAHintGiveNoMove) {
  // These positions lie next to, or on the way to, listed lines but carry no hint themselves.
  for (const char* line : {"e2e4 c7c5", "d2d4 d7d5 c2c4", "b2b3", "d2d4 g8f6 c2c4 e7e6"}) {
    EXPECT_EQ(HintAfter(line), "") << line;
  }
}

TEST_F(BookHints, TheEnPassantStateIsPartOfTheHintKey) {
  // After d2d4 the en passant file d is set; the same placement without it
  // is another position for the hints.
  auto position = StartPosition();
  Play(*position, "d2d4");
  ASSERT_TRUE(BuiltInHints().FindBookHint(position->hashKey));
  // Clearing the en passant file changes hashKey while leaving the placement as it is.
  position->SetEnPassantFile(-1);
  EXPECT_FALSE(BuiltInHints().FindBookHint(position->hashKey));
}

TEST_F(BookHints, ExcludedBookMoves) {
  const CHints& hints = BuiltInHints();
  auto start = StartPosition();
  // The exclusion is tied to the position key: c2c4 is excluded from the start but not after e2e4
  // e7e5.
  EXPECT_TRUE(hints.IsExcludedBookMove(start->hashKey, Coordinate(*start, "c2c4")));
  EXPECT_FALSE(hints.IsExcludedBookMove(start->hashKey, Coordinate(*start, "e2e4")));

  auto gambit = StartPosition();
  Play(*gambit, "d2d4 d7d5 c2c4 e7e5 d4e5 d5d4");
  EXPECT_TRUE(hints.IsExcludedBookMove(gambit->hashKey, Coordinate(*gambit, "e2e3")));
  EXPECT_FALSE(hints.IsExcludedBookMove(gambit->hashKey, Coordinate(*gambit, "g1f3")));
  // The same move elsewhere is not excluded.
  auto other = StartPosition();
  Play(*other, "e2e4 e7e5");
  EXPECT_FALSE(hints.IsExcludedBookMove(other->hashKey, Coordinate(*other, "c2c4")));
}

TEST_F(BookHints, ExcludedMovesMatchTheGeneratedPawnMoves) {
  const CHints& hints = BuiltInHints();
  auto white = StartPosition();
  // IsExcludedMove takes only the move and no key. The same pawn pushes are refused for both
  // colours, while g3 and g6 pass.
  for (const char* move : {"g2g4", "f2f3", "f2f4"}) EXPECT_TRUE(hints.IsExcludedMove(Coordinate(*white, move))) << move;
  for (const char* move : {"g2g3", "e2e4", "g1f3"}) EXPECT_FALSE(hints.IsExcludedMove(Coordinate(*white, move))) << move;
  auto black = StartPosition();
  Play(*black, "e2e4");
  for (const char* move : {"g7g5", "f7f6", "f7f5"}) EXPECT_TRUE(hints.IsExcludedMove(Coordinate(*black, move))) << move;
  EXPECT_FALSE(hints.IsExcludedMove(Coordinate(*black, "g7g6")));
}

TEST(BookHintLists, KeyedListsStaySortedAndFindEveryPairOfAKey) {
  CHints hints;
  const CMove m1 = CMove::Make(E2, E4, PAWN), m2 = CMove::Make(D2, D4, PAWN), m3 = CMove::Make(C2, C4, PAWN);
  const CMove m4 = CMove::Make(B2, B4, PAWN);
  // Unsigned order: 0x80000000 sorts above 1 in both halves.
  hints.AddExcludedBookMove(7, 0x80000000u, m1);
  hints.AddExcludedBookMove(5, 1, m2);
  hints.AddExcludedBookMove(5, 1, m3);
  hints.AddExcludedBookMove(0x80000000u, 1, m4);
  hints.AddExcludedBookMove(5, 1, m1);
  ASSERT_EQ(hints.excludedBookMoves.size(), 5u);
  for (std::size_t i = 1; i < hints.excludedBookMoves.size(); ++i) {
    const CHintsEntry& a = hints.excludedBookMoves[i - 1];
    const CHintsEntry& b = hints.excludedBookMoves[i];
    // Each entry's key must not be below the one before it: high half first, then low half, both
    // unsigned.
    EXPECT_TRUE(a.keyHi < b.keyHi || (a.keyHi == b.keyHi && a.keyLo <= b.keyLo));
  }
  // An equal key goes in front of the existing entries.
  EXPECT_EQ(hints.excludedBookMoves[0].move, m1);
  // Three moves share the key (5, 1), so a lookup must check every entry with that key, not just
  // the first.
  for (const CMove move : {m1, m2, m3}) EXPECT_TRUE(hints.IsExcludedBookMove(5, 1, move));
  EXPECT_FALSE(hints.IsExcludedBookMove(5, 1, m4));
  EXPECT_TRUE(hints.IsExcludedBookMove(0x80000000u, 1, m4));
  EXPECT_TRUE(hints.IsExcludedBookMove(7, 0x80000000u, m1));
  EXPECT_FALSE(hints.IsExcludedBookMove(6, 1, m1));

  hints.AddBookHint(3, 9, m1);
  hints.AddBookHint(0xFFFFFFFFu, 2, m2);
  hints.AddBookHint(4, 2, m3);
  EXPECT_EQ(hints.FindBookHint(3, 9), m1);
  EXPECT_EQ(hints.FindBookHint(0xFFFFFFFFu, 2), m2);
  EXPECT_EQ(hints.FindBookHint(4, 2), m3);
  // This key shares its first argument with (4, 2) and its second with (3, 9), so both halves must
  // match.
  EXPECT_FALSE(hints.FindBookHint(4, 9));
}

TEST_F(BookHints, ReplayRefusesLinesWithIllegalMoves) {
  HashKey key = 0;
  CMove move;
  // A line with an illegal move fails whatever the hint text.
  EXPECT_FALSE(ReplayHintLine("e2e5", "", key, move));
  EXPECT_FALSE(ReplayHintLine("e2e4", "e1e2", key, move));  // black to move
  EXPECT_TRUE(ReplayHintLine("e2e4", "e7e5", key, move));
  // On success, key is set to the key of the position reached by the line.
  EXPECT_EQ(key, KeyAfter("e2e4"));
}

}  // namespace
