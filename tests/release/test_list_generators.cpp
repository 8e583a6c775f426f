// The list-based and bitboard move generators of releases 4.7 to 7.51: their
// fixed move orders, the legality of what they write (published perft
// counts), the same move sets as the core generators, and the places each
// release took its move lists from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board_test_support.h"
#include "book_fixtures.h"
#include "core/release.h"
#include "core/root_search.h"
#include "driver/book.h"
#include "driver/book_creation.h"
#include "releases/r7_51/generator_choice.h"
#include "releases/r7_51/list_generators.h"

namespace {

#define SKIP_WITHOUT_LIST_GENERATORS() \
  if constexpr (!HAS_LIST_GENERATORS) GTEST_SKIP() << "only releases 4.7 to 7.51 have the list-based generators"

std::vector<CMove> Generated(MoveGenerator generate, const CPosition& position) {
  CMove moves[MOVE_LIST_SIZE];
  return std::vector<CMove>(moves, moves + generate(position, moves));
}

std::vector<std::string> Texts(MoveGenerator generate, const CPosition& position) {
  return board_test::Texts(Generated(generate, position));
}

std::vector<std::uint32_t> SortedValues(const std::vector<CMove>& moves) {
  std::vector<std::uint32_t> values;
  for (CMove move : moves) values.push_back(move.value);
  std::sort(values.begin(), values.end());
  return values;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

using generator_choice::Pair;

// --- Move orders --------------------------------------------------------------

TEST(ListGeneratorOrder, InitialPositionAndFirstReply) {
  SKIP_WITHOUT_LIST_GENERATORS();
  struct Case {
    const char* name;
    MoveGenerator generate;
    const char* fen;
    const char* moves;
  };
  const char* white = board_test::START_FEN;
  const char* black = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
  const Case cases[] = {
      {"all moves, white", GenerateAllMovesVarnel, white,
       "g1f3 g1h3 b1a3 b1c3 h2h3 h2h4 g2g3 g2g4 f2f3 f2f4 e2e3 e2e4 d2d3 d2d4 c2c3 c2c4 b2b3 b2b4 a2a3 a2a4"},
      {"bitboard quiet moves, white", GenerateNonCaptures, white,
       "g1h3 g1f3 b1c3 b1a3 h2h4 g2g4 f2f4 e2e4 d2d4 c2c4 b2b4 a2a4 h2h3 g2g3 f2f3 e2e3 d2d3 c2c3 b2b3 a2a3"},
      {"list quiet moves, white", GenerateNonCapturesVarnel, white,
       "g1f3 g1h3 b1a3 b1c3 h2h3 h2h4 g2g3 g2g4 f2f3 f2f4 e2e3 e2e4 d2d3 d2d4 c2c3 c2c4 b2b3 b2b4 a2a3 a2a4"},
      {"list captures, white", GenerateCapturesVarnel, white, ""},
      // Black takes its men and targets from the lowest square up.
      {"all moves, black", GenerateAllMovesVarnel, black,
       "b8a6 b8c6 g8f6 g8h6 a7a6 a7a5 b7b6 b7b5 c7c6 c7c5 d7d6 d7d5 e7e6 e7e5 f7f6 f7f5 g7g6 g7g5 h7h6 h7h5"},
      {"bitboard quiet moves, black", GenerateNonCaptures, black,
       "b8a6 b8c6 g8f6 g8h6 a7a5 b7b5 c7c5 d7d5 e7e5 f7f5 g7g5 h7h5 a7a6 b7b6 c7c6 d7d6 e7e6 f7f6 g7g6 h7h6"},
  };
  for (const Case& c : cases) {
    auto position = board_test::FromFen(c.fen);
    EXPECT_EQ(Texts(c.generate, *position), Split(c.moves)) << c.name;
  }
}

// Queen-side castling needs b1, c1 and d1 empty and neither d1 nor c1
// attacked; b1 may be attacked (the king never crosses it).
TEST(ListGeneratorOrder, QueenSideCastlingTestsDOneAndCOne) {
  SKIP_WITHOUT_LIST_GENERATORS();
  struct Case {
    const char* fen;
    bool castles;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/b7/8/R3K3 w Q -", false},   // c1 attacked by the bishop
      {"3rk3/8/8/8/8/8/8/R3K3 w Q -", false},   // d1 attacked by the rook
      {"4k3/8/8/8/8/n7/8/R3K3 w Q -", true},    // only b1 attacked
      {"4k3/8/8/8/8/8/8/R3K3 w Q -", true},
      {"r3k3/8/B7/8/8/8/8/4K3 b q -", false},   // c8 attacked
      {"r3k3/8/N7/8/8/8/8/4K3 b q -", true},    // only b8 attacked
  };
  const MoveGenerator generators[] = {GenerateAllMovesVarnel, GenerateNonCaptures, GenerateNonCapturesVarnel};
  for (const Case& c : cases) {
    auto position = board_test::FromFen(c.fen);
    for (MoveGenerator generate : generators) {
      const std::vector<CMove> moves = Generated(generate, *position);
      const bool written = std::any_of(moves.begin(), moves.end(), [](CMove m) { return m.IsCastleQueen(); });
      EXPECT_EQ(written, c.castles) << c.fen;
    }
  }
}

// The pawn's push, its captures towards the a-file then the h-file, then en
// passant; the capture generator writes the same without the push.
TEST(ListGeneratorOrder, EnPassantAfterThePawnsOtherMoves) {
  SKIP_WITHOUT_LIST_GENERATORS();
  struct Case {
    const char* fen;
    int from;
    const char* all;
    const char* captures;
    int epTo;
  };
  const Case cases[] = {
      // d7-d5 beside the pawn on e5, a knight on f6 to take.
      {"4k3/8/5n2/3pP3/8/8/8/4K3 w - d6", 36, "e5e6 e5f6 e5d6", "e5f6 e5d6", 43},
      // f2-f4 beside the black pawn on e4: en passant on the h-file side,
      // after a capture on d3 towards the a-file.
      {"4k3/8/8/8/4pP2/3N4/8/4K3 b - f3", 28, "e4e3 e4d3 e4f3", "e4d3 e4f3", 21},
  };
  for (const Case& c : cases) {
    auto position = board_test::FromFen(c.fen);
    const auto ofPawn = [&](MoveGenerator generate) {
      std::vector<CMove> moves;
      for (CMove move : Generated(generate, *position)) {
        if (move.From() == c.from) moves.push_back(move);
      }
      return moves;
    };
    const std::vector<CMove> all = ofPawn(GenerateAllMovesVarnel);
    EXPECT_EQ(board_test::Texts(all), Split(c.all)) << c.fen;
    EXPECT_EQ(board_test::Texts(ofPawn(GenerateCapturesVarnel)), Split(c.captures)) << c.fen;
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), CMove::Make(c.from, c.epTo, PAWN, PAWN, 0, MOVE_EN_PASSANT)) << c.fen;
  }
}

// Each ray runs over the empty squares and ends at the first man, taken
// when he is an enemy. On a1 the east ray comes before the north ray.
TEST(ListGeneratorOrder, RookRayStopsAtTheFirstMan) {
  SKIP_WITHOUT_LIST_GENERATORS();
  auto position = board_test::FromFen("4k3/8/8/n7/8/8/8/R3K3 w - -");
  const auto ofRook = [&](MoveGenerator generate) {
    std::vector<CMove> moves;
    for (CMove move : Generated(generate, *position)) {
      if (move.From() == 0) moves.push_back(move);
    }
    return moves;
  };
  const std::vector<CMove> all = ofRook(GenerateAllMovesVarnel);
  EXPECT_EQ(board_test::Texts(all), Split("a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5"));
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all.back(), CMove::Make(0, 32, ROOK, KNIGHT));
  const std::vector<CMove> captures = ofRook(GenerateCapturesVarnel);
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0], CMove::Make(0, 32, ROOK, KNIGHT));
}

// With the side not to move in check, both list generators write the
// capture of its king (captured type 6), as GENERATE_CAPTURES does.
TEST(ListGeneratorOrder, KingCaptureCarriesTypeSix) {
  SKIP_WITHOUT_LIST_GENERATORS();
  // A legal record first; the side to move is switched by hand after.
  struct Case {
    const char* fen;
    std::uint8_t side;
    CMove capture;
  };
  const Case cases[] = {
      {"4k3/8/3N4/8/8/8/8/4K3 b - -", WHITE, CMove::Make(43, 60, KNIGHT, KING)},
      {"4k3/8/8/8/8/5n2/8/4K3 w - -", BLACK, CMove::Make(21, 4, KNIGHT, KING)},
  };
  for (const Case& c : cases) {
    auto position = board_test::FromFen(c.fen);
    position->SetSideToMove(c.side);
    ASSERT_TRUE(position->IsOpponentInCheck());
    for (MoveGenerator generate : {GenerateAllMovesVarnel, GenerateCapturesVarnel, GENERATE_CAPTURES}) {
      const std::vector<CMove> moves = Generated(generate, *position);
      EXPECT_NE(std::find(moves.begin(), moves.end(), c.capture), moves.end()) << c.fen;
    }
  }
}

// --- Legality: perft with each generator combination of these releases ---------

#ifdef NDEBUG
constexpr int DEPTH_BONUS = 1;
constexpr int SET_WALK_DEPTH = 3;
#else
constexpr int DEPTH_BONUS = 0;
constexpr int SET_WALK_DEPTH = 2;
#endif

struct PerftCase {
  const char* fen;
  std::vector<std::uint64_t> counts;  // depth 1, 2, ...
  int depth;                          // deepest depth checked without NDEBUG
};

const PerftCase PERFT_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 400, 8902, 197281, 4865609}, 4},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862, 4085603}, 3},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}, 4},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", {6, 264, 9467, 422333}, 3},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", {44, 1486, 62379, 2103487}, 3},
};

struct Combination {
  const char* name;
  MoveGenerator generate;  // a side not in check; evasions otherwise
};

const Combination COMBINATIONS[] = {
    {"GenerateAllMovesVarnel", GenerateAllMovesVarnel},
    {"GenerateCapturesVarnel + GenerateNonCapturesVarnel", Pair<GenerateCapturesVarnel, GenerateNonCapturesVarnel>},
    {"GENERATE_CAPTURES + GenerateNonCaptures", Pair<GENERATE_CAPTURES, GenerateNonCaptures>},
    {"GENERATE_CAPTURES + GenerateNonCapturesVarnel", Pair<GENERATE_CAPTURES, GenerateNonCapturesVarnel>},
};

class CListPerft {
 public:
  explicit CListPerft(MoveGenerator generate) : generate_(generate) {}

  std::uint64_t Count(CPosition& position, int depth) {
    CMove* moves = lists_[depth];
    const int count = position.IsInCheck() ? position.GenerateEvasions(moves) : generate_(position, moves);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
      const int saved = position.MakeMove(moves[i]);
      if (!position.IsOpponentInCheck()) total += depth == 1 ? 1 : Count(position, depth - 1);
      position.UnmakeMove(moves[i], saved);
    }
    return total;
  }

 private:
  MoveGenerator generate_;
  CMove lists_[8][MOVE_LIST_SIZE];
};

TEST(ListGeneratorPerft, PublishedCounts) {
  SKIP_WITHOUT_LIST_GENERATORS();
  for (const Combination& combination : COMBINATIONS) {
    auto counter = std::make_unique<CListPerft>(combination.generate);
    for (const PerftCase& c : PERFT_CASES) {
      auto position = board_test::FromFen(c.fen);
      const int deepest = std::min<int>(c.depth + DEPTH_BONUS, static_cast<int>(c.counts.size()));
      for (int depth = 1; depth <= deepest; ++depth) {
        EXPECT_EQ(counter->Count(*position, depth), c.counts[depth - 1])
            << combination.name << ", " << c.fen << " depth " << depth;
      }
    }
  }
}

// At every node of the legal tree whose side is not in check, each new
// generator writes exactly the moves of its core counterpart (orders differ
// by design), each once, and every one passes the stored-move test.
class CSetWalker {
 public:
  void Walk(CPosition& position, int depth) {
    if (!position.IsInCheck()) Compare(position);
    if (depth == 0 || ::testing::Test::HasFailure()) return;
    const std::vector<CMove> moves = board_test::LegalOnly(position, Generated(perft::GenerateAll, position));
    for (CMove move : moves) {
      const int saved = position.MakeMove(move);
      Walk(position, depth - 1);
      position.UnmakeMove(move, saved);
    }
  }

  int nodes = 0;

 private:
  void Compare(const CPosition& position) {
    ++nodes;
    const std::vector<CMove> captures = Generated(GENERATE_CAPTURES, position);
    const std::vector<CMove> quiet = Generated(GENERATE_NON_CAPTURES, position);
    std::vector<CMove> both = captures;
    both.insert(both.end(), quiet.begin(), quiet.end());
    const std::string fen = position.GetFen();
    EXPECT_EQ(SortedValues(Generated(GenerateAllMovesVarnel, position)), SortedValues(both)) << fen;
    EXPECT_EQ(SortedValues(Generated(GenerateCapturesVarnel, position)), SortedValues(captures)) << fen;
    EXPECT_EQ(SortedValues(Generated(GenerateNonCaptures, position)), SortedValues(quiet)) << fen;
    EXPECT_EQ(Generated(GenerateNonCapturesVarnel, position), quiet) << fen;
    for (CMove move : Generated(GenerateAllMovesVarnel, position)) {
      EXPECT_TRUE(position.IsPseudoLegal(move, false)) << fen << " " << perft::CoordinateText(move);
    }
  }
};

TEST(ListGeneratorSets, SameMovesAsTheCoreGenerators) {
  SKIP_WITHOUT_LIST_GENERATORS();
  CSetWalker walker;
  for (const PerftCase& c : PERFT_CASES) {
    auto position = board_test::FromFen(c.fen);
    walker.Walk(*position, SET_WALK_DEPTH);
  }
  EXPECT_GT(walker.nodes, 1000);
}

// --- Where each release takes its moves from --------------------------------------

TEST(ListGeneratorUse, EachListComesFromTheReleasesGenerators) {
  SKIP_WITHOUT_LIST_GENERATORS();
  // Captures and quiet moves both exist here, so every combination has an
  // order of its own.
  auto position = board_test::FromFen(PERFT_CASES[1].fen);
  const MoveGenerator all = GenerateAllMovesVarnel;
  const MoveGenerator listPair = Pair<GenerateCapturesVarnel, GenerateNonCapturesVarnel>;
  const MoveGenerator bitboardPair = Pair<GENERATE_CAPTURES, GenerateNonCaptures>;
  const bool upTo522 = RELEASE <= 522;
  struct Case {
    const char* use;
    MoveGenerator actual;
    MoveGenerator expected;
  };
  const Case cases[] = {
      {"root", GenerateMoveList<MoveListUse::ROOT>, all},
      {"search", GenerateMoveList<MoveListUse::SEARCH_FULL>, upTo522 ? listPair : all},
      {"annotate", GenerateMoveList<MoveListUse::ANNOTATE>, RELEASE == 470 ? bitboardPair : all},
      {"create_opening_book", GenerateMoveList<MoveListUse::BOOK_CREATION>, upTo522 ? bitboardPair : all},
      {"picker captures", GeneratePickerCaptures, upTo522 ? GenerateCapturesVarnel : GENERATE_CAPTURES},
      {"picker quiet moves", GeneratePickerQuiets, GenerateNonCapturesVarnel},
  };
  for (const Case& c : cases) EXPECT_EQ(Generated(c.actual, *position), Generated(c.expected, *position)) << c.use;

  // The orders differ, so the comparisons above can tell them apart.
  EXPECT_NE(Generated(all, *position), Generated(listPair, *position));
  EXPECT_NE(Generated(all, *position), Generated(bitboardPair, *position));
  EXPECT_NE(Generated(listPair, *position), Generated(bitboardPair, *position));
  EXPECT_NE(Generated(GenerateCapturesVarnel, *position), Generated(GENERATE_CAPTURES, *position));
}

// The root list keeps the generation order of GenerateAllMovesVarnel, less
// the illegal moves.
TEST(ListGeneratorUse, RootListInGenerationOrder) {
  SKIP_WITHOUT_LIST_GENERATORS();
  auto game = board_test::FromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  auto root = std::make_unique<CRootSearch>();
  root->game = game.get();
  root->ClearForSearch();
  ASSERT_EQ(root->GenerateRootMoves(), 3);
  const std::vector<CMove> generated = board_test::LegalOnly(*game, Generated(GenerateAllMovesVarnel, *game));
  EXPECT_EQ(std::vector<CMove>(root->rootMoves, root->rootMoves + root->rootMoveCount), generated);
}

// The quiet generators of these releases test d1 and c1, not e1, before
// queen-side castling, and the legality test after MakeMove looks at the
// king's new square only: a castling out of check would pass both. The
// game files of create_opening_book must not get one through.
TEST(ListGeneratorUse, BookCreationRefusesCastlingOutOfCheck) {
  SKIP_WITHOUT_LIST_GENERATORS();
  InitTables();
  book_test::ScratchDir dir;
  // After 6... Qe5+ the queen checks along the open e-file; b1, c1 and d1
  // are empty, and neither c1 nor d1 is attacked.
  const std::string moves = "e4 d5 exd5 Qxd5 Nc3 Qa5 d4 Bf5 Bf4 Nc6 Qd2 Qe5";
  book_test::WriteLines(dir.File("games.txt"), {moves + " O-O-O", moves + " Be3 O-O-O"});
  auto work = book_test::StartPosition();
  COpeningBook book;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(CreateOpeningBook(*work, dir.File("games.txt"), dir.File("out.bk"), book));
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find(moves + " WRONG MOVE: O-O-O\n"), std::string::npos) << output;
  // Black castles queen-side out of no check: accepted, the game goes on.
  EXPECT_EQ(output.find("Be3 WRONG MOVE"), std::string::npos) << output;
}

}  // namespace
