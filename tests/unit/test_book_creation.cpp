// Building books from game files: texts, counting, limits and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "book_fixtures.h"
#include "driver/book.h"
#include "driver/book_creation.h"

namespace {

using book_test::KeyAfter;
using book_test::LegalMoves;
using book_test::ReadBytes;
using book_test::ScratchDir;
using book_test::StartPosition;
using book_test::WriteLines;

// The three lines every successful build prints after its per-game messages, so each test can
// compare the whole output as its own prefix followed by this tail.
const std::string BUILD_TAIL =
    "The unused entries have been removed.\nThe opening book has been sorted.\nThe opening book has been created.\n";

// Each test gets its own scratch directory, a working position set to the start, and an empty book
// that the build functions fill.
class BookCreation : public ::testing::Test {
 protected:
  // The tables are set up once for the suite, before any position is made or any move is
  // generated.
  static void SetUpTestSuite() { InitTables(); }

  // Runs the SAN build on `lines` and returns what it printed.
  std::string Build(const std::vector<std::string>& lines, bool old = false) {
    // The input always goes to games.txt and the output to out.bk, so a second Build in the same
    // test overwrites both.
    WriteLines(dir.File("games.txt"), lines);
    // Capture starts before the call so that progress counts and WRONG MOVE reports all land in
    // the returned text.
    testing::internal::CaptureStdout();
    const bool ok = old ? CreateOpeningBookOld(*work, dir.File("games.txt"), dir.File("out.bk"), book)
                        : CreateOpeningBook(*work, dir.File("games.txt"), dir.File("out.bk"), book);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    // Every build is also checked as a round trip: the saved file must load and hold as many
    // entries as the book in memory.
    COpeningBook reloaded;
    EXPECT_EQ(reloaded.Load(dir.File("out.bk")), BookLoadResult::LOADED);
    EXPECT_EQ(reloaded.Count(), book.Count());
    return output;
  }

  ScratchDir dir;
  std::unique_ptr<CPosition> work = StartPosition();
  COpeningBook book;
};

TEST_F(BookCreation, WrongMoveEndsTheGameAfterItsRecordedPositions) {
  // Check signs never match: the game stops at the third word.
  const std::string output = Build({"e4 f5 Qh5+", "e4 f5 Qh5+", "e4 f5 Qh5+"});
  // Each accepted word is echoed before the failing one, so the line shows how far the game got.
  // Count is 2 although the start position was passed three times, so the start position is not
  // entered; each of the two recorded positions is reached by all three games.
  EXPECT_EQ(output, "e4 f5 WRONG MOVE: Qh5+\ne4 f5 WRONG MOVE: Qh5+\ne4 f5 WRONG MOVE: Qh5+\n" + BUILD_TAIL);
  ASSERT_EQ(book.Count(), 2);
  EXPECT_EQ(book.GetWeight(KeyAfter("e2e4")), 3);
  EXPECT_EQ(book.GetWeight(KeyAfter("e2e4 f7f5")), 3);
}

TEST_F(BookCreation, WrongFirstWordPrintsNoLeadingBlank) {
  // The first word fails, so nothing is echoed before the report and no position is counted.
  EXPECT_EQ(Build({"1. e4 e5"}), "WRONG MOVE: 1.\n" + BUILD_TAIL);
  EXPECT_EQ(book.Count(), 0);
}

TEST_F(BookCreation, OnlyLegalMovesMatchAWord) {
  // After 1. e4 e6 2. d4 Bb4+ 3. Nc3 the c3 knight is pinned: Ne2 is the g1
  // knight's move and Nce2 names no legal move. In the mated position after
  // 4. Qxf7 the word Ke7 names a king move next to the queen, refused too.
  const std::string output = Build({
      "e4 e6 d4 Bb4 Nc3 Nf6 Ne2",
      "e4 e6 d4 Bb4 Nc3 Nf6 Ne2",
      "e4 e6 d4 Bb4 Nc3 Nf6 Ne2",
      "e4 e6 d4 Bb4 Nc3 Nf6 Nce2",
      "e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7 Ke7",
  });
  EXPECT_NE(output.find("e4 e6 d4 Bb4 Nc3 Nf6 WRONG MOVE: Nce2\n"), std::string::npos) << output;
  EXPECT_NE(output.find("e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7 WRONG MOVE: Ke7\n"), std::string::npos) << output;
  // The Nce2 line stops before its last move, so the position after g1e2 is counted only for the
  // three Ne2 games.
  EXPECT_EQ(book.GetWeight(KeyAfter("e2e4 e7e6 d2d4 f8b4 b1c3 g8f6 g1e2")), 3);
}

TEST_F(BookCreation, ProgressEveryHundredGames) {
  // For 250 games the count is printed after game 100 and game 200 only, not after the last one.
  const std::vector<std::string> games(250, "d4 d5");
  EXPECT_EQ(Build(games), "100\n200\n" + BUILD_TAIL);
  EXPECT_EQ(book.GetWeight(KeyAfter("d2d4 d7d5")), 250);
}

TEST_F(BookCreation, PositionsOfFewerThanThreeGamesAreDropped) {
  Build({"d4 d5", "e4 e5", "d4 d5", "e4 e5", "e4 c5", "", "e4 e5"});
  ASSERT_EQ(book.Count(), 2);
  EXPECT_EQ(book.GetWeight(KeyAfter("e2e4")), 4);
  EXPECT_EQ(book.GetWeight(KeyAfter("e2e4 e7e5")), 3);
  EXPECT_EQ(book.GetWeight(KeyAfter("d2d4")), 0);
  for (const CBookEntry& entry : book.entries) EXPECT_GE(entry.weight, BOOK_MIN_WEIGHT);
}

TEST_F(BookCreation, TranspositionsWithAnotherEnPassantStateStayApart) {
  // Both orders reach the same placement, but the last double step leaves en passant on c in one
  // line and on d in the other. The keys therefore differ, and the six positions (three plies in
  // each order) each get weight 3.
  Build({"d4 Nf6 c4", "d4 Nf6 c4", "d4 Nf6 c4", "c4 Nf6 d4", "c4 Nf6 d4", "c4 Nf6 d4"});
  EXPECT_EQ(book.Count(), 6);
  EXPECT_NE(KeyAfter("d2d4 g8f6 c2c4"), KeyAfter("c2c4 g8f6 d2d4"));
  EXPECT_EQ(book.GetWeight(KeyAfter("d2d4 g8f6 c2c4")), 3);
  EXPECT_EQ(book.GetWeight(KeyAfter("c2c4 g8f6 d2d4")), 3);
}

TEST_F(BookCreation, OnlyTheFirstFortyHalfMovesCount) {
  // A 44-ply game that never repeats a position, written as the engine
  // writes SAN.
  auto game = StartPosition();
  std::string line;
  std::vector<HashKey> keys;
  // At each ply, take the first legal non-capture whose resulting key has not appeared before.
  // That makes all 44 positions distinct, so a game adds one key per ply.
  for (int ply = 0; ply < 44; ++ply) {
    CMove chosen;
    for (const CMove move : LegalMoves(*game)) {
      // The move is tried and undone here; UnmakeMove needs the value MakeMove returned to restore
      // the position.
      const int saved = game->MakeMove(move);
      bool fresh = move.Captured() == 0;
      for (const HashKey key : keys) fresh = fresh && key != game->hashKey;
      game->UnmakeMove(move, saved);
      if (fresh) {
        chosen = move;
        break;
      }
    }
    // A default CMove tests false, so this fails if no quiet move leads to a new position at some
    // ply.
    ASSERT_TRUE(chosen);
    if (ply > 0) line += ' ';
    // SAN is taken before the move is made because it is written from the position the move is
    // played in.
    line += game->MoveToSan(chosen, false);
    game->MakeMove(chosen);
    keys.push_back(game->hashKey);
  }
  Build({line, line, line});
  // keys[i] is the key after ply i+1. With the 40-ply limit, keys[39] (after ply 40) has weight 3
  // and keys[40] (after ply 41) is absent.
  ASSERT_EQ(book.Count(), 40);
  EXPECT_EQ(book.GetWeight(keys[39]), 3);
  EXPECT_EQ(book.GetWeight(keys[40]), 0);
}

TEST_F(BookCreation, OldFormat) {
  // Old format packs four-character coordinate moves with no spaces. A bad line is printed whole,
  // not echoed up to the failing move. The fifth line's two-character tail "x9" is not reported,
  // and that line still counts e2e4 and e2e4 e7e5, giving weight 4 each. The king moves in that
  // line occur once and are dropped.
  const std::string output = Build({"e2e4e7e5", "e2e4e7e5", "e2e4e7e5", "e2e5", "e2e4e7e5e1e2e8e7x9"}, true);
  EXPECT_EQ(output, "e2e5\n" + BUILD_TAIL);
  ASSERT_EQ(book.Count(), 2);
  EXPECT_EQ(book.GetWeight(KeyAfter("e2e4")), 4);
  EXPECT_EQ(book.GetWeight(KeyAfter("e2e4 e7e5")), 4);
}

TEST_F(BookCreation, OldFormatRefusesMovesThatLeaveTheKingAttacked) {
  // The mated king stepping next to the queen, and the pinned c3 knight.
  const std::string mated = "e2e4e7e5d1h5b8c6f1c4g8f6h5f7e8e7";
  const std::string pinned = "e2e4e7e6d2d4f8b4b1c3g8f6c3e2";
  const std::string output = Build({mated, pinned, "e2e4e7e5e1e2e8e7e2e3", "a1a2", "e2e4e7e5z9z9"}, true);
  // The third line is legal throughout and prints nothing. A full four-character chunk that names
  // no square (z9z9) is reported with its whole line.
  EXPECT_EQ(output, mated + "\n" + pinned + "\na1a2\ne2e4e7e5z9z9\n" + BUILD_TAIL);
}

TEST_F(BookCreation, MissingInputIsAnErrorAndKeepsTheBook) {
  // An entry placed before the call must survive; a missing input leaves the book untouched and
  // creates no output file in either format.
  book.entries.push_back(CBookEntry{1, 2, 7});
  const std::string missing = dir.File("absent.txt");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(CreateOpeningBook(*work, missing, dir.File("out.bk"), book));
  EXPECT_FALSE(CreateOpeningBookOld(*work, missing, dir.File("out.bk"), book));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), missing + " does not exist!\n" + missing + " does not exist!\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.bk")));
  EXPECT_EQ(book.GetWeight(1, 2), 7);
}

// Same name, either kind of link, in both formats: the call must fail with this message before
// reading, writing or clearing anything. The checks cover the input bytes, the directory listing
// and the prior book entry.
TEST_F(BookCreation, OutputThatIsTheInputIsRefusedBeforeAnythingChanges) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"the same name", "games.txt", "games.txt"},
      {"a symbolic link as the output", "games.txt", "link.txt"},
      {"a hard link as the output", "games.txt", "hard.txt"},
      {"a symbolic link as the input", "link.txt", "games.txt"},
  };
  // Fresh names for every row, whatever an earlier one did to them.
  const auto makeNames = [&] {
    for (const char* name : {"games.txt", "link.txt", "hard.txt"}) std::filesystem::remove(dir.File(name));
    WriteLines(dir.File("games.txt"), {"e4 e5", "e4 e5", "e4 e5"});
    std::filesystem::create_symlink("games.txt", dir.File("link.txt"));
    std::filesystem::create_hard_link(dir.File("games.txt"), dir.File("hard.txt"));
  };
  makeNames();
  const std::vector<unsigned char> games = ReadBytes(dir.File("games.txt"));
  // Sorted listing of the scratch directory, so any file created or removed during a refused build
  // shows up as a difference.
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File(""))) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> before = names();
  for (const bool old : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (old ? ", old format" : ""));
      makeNames();
      // The book is reset to one known entry per row, so a refusal that cleared it would show.
      book.entries.assign(1, CBookEntry{1, 2, 7});
      const std::string in = dir.File(c.in);
      const std::string out = dir.File(c.out);
      testing::internal::CaptureStdout();
      const bool ok = old ? CreateOpeningBookOld(*work, in, out, book) : CreateOpeningBook(*work, in, out, book);
      EXPECT_EQ(testing::internal::GetCapturedStdout(),
                "Error while creating the file " + out + ": it is the input file.\n");
      EXPECT_FALSE(ok);
      EXPECT_EQ(ReadBytes(dir.File("games.txt")), games);
      EXPECT_EQ(names(), before);
      EXPECT_EQ(book.Count(), 1);
      EXPECT_EQ(book.GetWeight(1, 2), 7);
    }
  }
  // A file of its own that holds the same text is no input.
  makeNames();
  // The copy is a separate file with identical bytes. The build accepts it as output and
  // overwrites it, so the refusal depends on the file being the same file, not on equal contents.
  std::filesystem::copy_file(dir.File("games.txt"), dir.File("copy.txt"));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(CreateOpeningBook(*work, dir.File("games.txt"), dir.File("copy.txt"), book));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), BUILD_TAIL);
  EXPECT_EQ(ReadBytes(dir.File("games.txt")), games);
  COpeningBook reloaded;
  EXPECT_EQ(reloaded.Load(dir.File("copy.txt")), BookLoadResult::LOADED);
  EXPECT_EQ(reloaded.GetWeight(KeyAfter("e2e4 e7e5")), 3);
}

TEST_F(BookCreation, EmptyInputWritesAnEmptyBook) {
  // An empty input still runs every step and writes a 4-byte file: a zero count and no records.
  EXPECT_EQ(Build({}), BUILD_TAIL);
  EXPECT_EQ(ReadBytes(dir.File("out.bk")), (std::vector<unsigned char>{0, 0, 0, 0}));
}

// The output directory does not exist, so saving fails after the counting; the book in memory
// still holds e4 at weight 3.
TEST_F(BookCreation, UnwritableOutputKeepsTheNewEntries) {
  WriteLines(dir.File("games.txt"), {"e4", "e4", "e4"});
  const std::string out = dir.File("missing-dir/out.bk");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(CreateOpeningBook(*work, dir.File("games.txt"), out, book));
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("Error while creating the file " + out + ".\n"), std::string::npos);
  EXPECT_EQ(book.GetWeight(KeyAfter("e2e4")), 3);
}

TEST_F(BookCreation, PaddingIsWrittenAsZero) {
  Build({"e4", "e4", "e4"});
  const std::vector<unsigned char> bytes = ReadBytes(dir.File("out.bk"));
  // One record: a 4-byte count plus a 16-byte record (low key, high key, weight, padding), 20
  // bytes in all. Bytes 16 to 19 are the padding.
  ASSERT_EQ(bytes.size(), 20u);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

}  // namespace
