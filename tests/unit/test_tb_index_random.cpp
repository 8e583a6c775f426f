// Five- and six-man index functions on seeded random legal positions: the
// index stays inside the index space, mirror images share it, and the en
// passant square and the colour-swap flag matter only where they should.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "tb_index_support.h"
#include "tb_legality.h"

using namespace tbtest;

namespace {

#ifdef NDEBUG
constexpr int POSITIONS_PER_FUNCTION = 1'000'000;  // per table and side to move
constexpr int POSITIONS_PER_TABLE = 4000;          // the narrower checks below
#else
constexpr int POSITIONS_PER_FUNCTION = 300;
constexpr int POSITIONS_PER_TABLE = 300;
#endif
// The five- and six-man tables are spread over this many test cases, so
// that the test runner can check them side by side.
constexpr int SHARDS = 8;

class CRandomCheck {
 public:
  CRandomCheck(const CTableFunctions& t, std::uint32_t seed) : table_(t), layout_(LayoutOf(t.name)), rng_(seed) {
    for (int i = 2; i < layout_.count; ++i)
      if (layout_.type[i] == PAWN) (layout_.white[i] ? whitePawn_ : blackPawn_) = true;
  }

  // A random legal position for the side to move; like men ascending.
  void Draw(bool whiteToMove, int* sq) {
    for (;;) {
      std::uint64_t used = 0;
      bool ok = true;
      for (int i = 0; i < layout_.count && ok; ++i) {
        const bool pawn = layout_.type[i] == PAWN;
        sq[i] = pawn ? 8 + static_cast<int>(rng_() % 48) : static_cast<int>(rng_() % 64);
        ok = !(used & (std::uint64_t{1} << sq[i]));
        used |= std::uint64_t{1} << sq[i];
      }
      if (!ok || Touch(sq[0], sq[1]) || !IsLegal(layout_, sq, whiteToMove)) continue;
      for (int i = 3; i < layout_.count; ++i)
        for (int j = i; j > 2 && layout_.likePrev[j] && sq[j] < sq[j - 1]; --j) std::swap(sq[j], sq[j - 1]);
      return;
    }
  }

  TableIndex Index(bool whiteToMove, const int* sq, int ep, int invert) {
    board_.Set(sq[0], sq[1], layout_.count - 2, layout_.type + 2, layout_.white + 2, sq + 2);
    const TableIndexFunction f = whiteToMove ? table_.whiteToMove : table_.blackToMove;
    return f(board_.WhiteView(), board_.BlackView(), ep, invert);
  }

  void Transform(const int* sq, int g, int* out) const { TransformPosition(layout_, sq, g, out); }

  std::string Where(const int* sq) const {
    std::ostringstream text;
    text << table_.name;
    for (int i = 0; i < layout_.count; ++i) text << ' ' << sq[i];
    return text.str();
  }

  void Run(int positions) {
    const bool pawns = whitePawn_ || blackPawn_;
    for (bool white : {true, false}) {
      const std::uint64_t space = white ? table_.whiteSpace() : table_.blackSpace();
      ASSERT_LE(space, std::uint64_t{UINT32_MAX} + 1) << table_.name;
      for (int n = 0; n < positions; ++n) {
        int sq[6] = {}, image[6] = {};
        Draw(white, sq);
        const TableIndex index = Index(white, sq, -1, 0);
        ASSERT_LT(index, space) << Where(sq) << (white ? " W" : " B");
        for (int g = 1; g < 8; ++g) {
          if (pawns && g != 1) continue;  // pawn tables: only the file mirror
          Transform(sq, g, image);
          if (CanonicalCode(layout_, image, -1, white, pawns) != CanonicalCode(layout_, sq, -1, white, pawns))
            continue;  // both kings on the diagonal: the reflection is a different position
          ASSERT_EQ(Index(white, image, -1, 0), index) << Where(sq) << " symmetry " << g;
        }
        // The colour-swap flag reads the men with ranks flipped.
        Transform(sq, 2, image);
        if (pawns) {
          ASSERT_EQ(Index(white, image, -1, 1), index) << Where(sq);
        } else {
          ASSERT_EQ(Index(white, sq, -1, 1), index) << Where(sq);
        }
        // A square that allows no en passant capture changes nothing.
        const int ep = static_cast<int>(rng_() % 64);
        if (!(whitePawn_ && blackPawn_)) {
          ASSERT_EQ(Index(white, sq, ep, 0), index) << Where(sq) << " ep " << ep;
        } else {
          const TableIndex withEp = Index(white, sq, ep, 0);
          ASSERT_LT(withEp, space) << Where(sq) << " ep " << ep;
          if (!CanCaptureEnPassant(white, sq, ep)) {
            ASSERT_EQ(withEp, index) << Where(sq) << " ep " << ep;
          }
        }
      }
    }
  }

  // Positions right after the other side's double step that the side to
  // move can take en passant: each lands inside the index space, away from
  // the position's ordinary index, and no two different ones share an index.
  void RunEnPassant(int positions) {
    for (bool white : {true, false}) {
      const std::uint64_t space = white ? table_.whiteSpace() : table_.blackSpace();
      std::unordered_map<TableIndex, std::uint64_t> owner;
      for (int n = 0; n < positions;) {
        int sq[6] = {};
        Draw(white, sq);
        for (int file = 0; file < 8; ++file) {
          const int ep = file + (white ? 40 : 16);
          if (!CanCaptureEnPassant(white, sq, ep)) continue;
          ++n;
          const TableIndex index = Index(white, sq, ep, 0);
          ASSERT_LT(index, space) << Where(sq) << " ep " << ep;
          ASSERT_NE(index, Index(white, sq, -1, 0)) << Where(sq) << " ep " << ep;
          const std::uint64_t code = CanonicalCode(layout_, sq, ep, white, true);
          const auto [it, fresh] = owner.emplace(index, code);
          ASSERT_TRUE(fresh || it->second == code) << Where(sq) << " ep " << ep << " shares " << index;
          int image[6] = {};
          Transform(sq, 1, image);
          ASSERT_EQ(Index(white, image, ep ^ 7, 0), index) << Where(sq) << " ep " << ep << " mirrored";
        }
      }
    }
  }

 private:
  bool CanCaptureEnPassant(bool white, const int* sq, int ep) const {
    const int stepper = white ? ep - 8 : ep + 8;
    const int origin = white ? ep + 8 : ep - 8;
    if (RankOf(ep) != (white ? 5 : 2)) return false;
    bool found = false, capturer = false;
    for (int i = 0; i < layout_.count; ++i) {
      if (sq[i] == ep || sq[i] == origin) return false;
      if (layout_.type[i] != PAWN) continue;
      if (layout_.white[i] != white && sq[i] == stepper) found = true;
      if (layout_.white[i] == white && RankOf(sq[i]) == RankOf(stepper) &&
          std::abs(FileOf(sq[i]) - FileOf(stepper)) == 1)
        capturer = true;
    }
    return found && capturer;
  }

  const CTableFunctions& table_;
  CMenLayout layout_;
  std::mt19937 rng_;
  CTestBoard board_;
  bool whitePawn_ = false, blackPawn_ = false;
};

// Every five- and six-man table, each with its own seed.
std::vector<const CTableFunctions*> FiveAndSixManTables() {
  std::vector<const CTableFunctions*> tables;
  for (auto family : {GetFiveManTwoManPawnlessTables(), GetFiveManTwoManPawnTables(), GetFiveManLoneKingTables(),
                      GetSixManTables()})
    for (const CTableFunctions& t : family) tables.push_back(&t);
  return tables;
}

class TablebaseIndexRandomShard : public ::testing::TestWithParam<int> {};

TEST_P(TablebaseIndexRandomShard, FiveAndSixManTables) {
  const std::vector<const CTableFunctions*> tables = FiveAndSixManTables();
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < tables.size(); i += SHARDS) {
    CRandomCheck check(*tables[i], static_cast<std::uint32_t>(1000 + i));
    check.Run(POSITIONS_PER_FUNCTION);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(TablebaseIndexRandom, TablebaseIndexRandomShard, ::testing::Range(0, SHARDS));

TEST(TablebaseIndexRandom, EnPassantRegions) {
  std::uint32_t seed = 4000;
  for (const char* name : {"kpkp", "kqpkp", "krpkp", "kbpkp", "knpkp", "kppkp"}) {
    CRandomCheck check(*FindTable(name), seed++);
    check.RunEnPassant(POSITIONS_PER_TABLE);
    if (HasFatalFailure()) return;
  }
}

// Squares that allow no capture, or lie off the board, leave the ordinary
// index: they must never number another position or run past the file.
TEST(TablebaseIndexRandom, EnPassantSquareWithoutCapture) {
  struct CCase {
    const char* table;
    bool whiteToMove;
    const char* wk;
    const char* bk;
    std::vector<CMan> white, black;
    int ep;
  };
  const CCase cases[] = {
      {"kpkp", true, "a1", "h8", {{PAWN, Sq("a5")}}, {{PAWN, Sq("d5")}}, Sq("d6")},
      {"kpkp", true, "a1", "h8", {{PAWN, Sq("c5")}}, {{PAWN, Sq("d5")}}, Sq("d3")},
      {"kpkp", false, "a1", "h8", {{PAWN, Sq("e4")}}, {{PAWN, Sq("d5")}}, Sq("e3")},
      {"kqpkp", true, "e1", "h8", {{QUEEN, Sq("d6")}, {PAWN, Sq("e5")}}, {{PAWN, Sq("d5")}}, Sq("d6")},
      {"kqpkp", false, "e1", "h7", {{QUEEN, Sq("a3")}, {PAWN, Sq("e4")}}, {{PAWN, Sq("b4")}}, Sq("e3")},
      {"kppkp", true, "a1", "h8", {{PAWN, Sq("a5")}, {PAWN, Sq("h5")}}, {{PAWN, Sq("d5")}}, Sq("d6")},
      {"kppkp", true, "a1", "h8", {{PAWN, Sq("h4")}, {PAWN, Sq("b2")}}, {{PAWN, Sq("a5")}}, Sq("a6")},
      {"kppkp", false, "a1", "h8", {{PAWN, Sq("c2")}, {PAWN, Sq("e4")}}, {{PAWN, Sq("a4")}}, Sq("e3")},
      {"kppkp", false, "a1", "h8", {{PAWN, Sq("c2")}, {PAWN, Sq("e4")}}, {{PAWN, Sq("d4")}}, 64},
      {"kppkp", true, "a1", "h8", {{PAWN, Sq("c5")}, {PAWN, Sq("e5")}}, {{PAWN, Sq("d5")}}, 1000},
      {"kppkp", true, "a1", "h8", {{PAWN, Sq("c5")}, {PAWN, Sq("e5")}}, {{PAWN, Sq("d5")}}, -7},
  };
  CTestBoard board;
  for (const CCase& c : cases) {
    const CTableFunctions* t = FindTable(c.table);
    board.Set(Sq(c.wk), Sq(c.bk), c.white, c.black);
    const TableIndexFunction f = c.whiteToMove ? t->whiteToMove : t->blackToMove;
    EXPECT_EQ(f(board.WhiteView(), board.BlackView(), c.ep, 0), f(board.WhiteView(), board.BlackView(), -1, 0))
        << c.table << " ep " << c.ep;
  }
}

// In the tables with the same pieces on both sides only the white-to-move
// file exists: the B index of a position must be the W index of the
// position with colours exchanged.
TEST(TablebaseIndexRandom, SymmetricTablesReadTheWhiteFileForBlack) {
  for (const char* name : {"kqkq", "krkr", "kbkb", "knkn", "kqqkqq", "krrkrr", "kbbkbb", "knnknn"}) {
    const CTableFunctions* t = FindTable(name);
    ASSERT_NE(t, nullptr);
    CRandomCheck check(*t, 77);
    const CMenLayout layout = LayoutOf(name);
    const int half = (layout.count - 2) / 2;
    CTestBoard board;
    for (int n = 0; n < POSITIONS_PER_TABLE; ++n) {
      int sq[6] = {}, swapped[6] = {};
      check.Draw(false, sq);
      swapped[0] = sq[1];
      swapped[1] = sq[0];
      for (int i = 0; i < half; ++i) {
        swapped[2 + i] = sq[2 + half + i];
        swapped[2 + half + i] = sq[2 + i];
      }
      const TableIndex black = check.Index(false, sq, -1, 0);
      EXPECT_EQ(check.Index(true, swapped, -1, 0), black) << check.Where(sq);
    }
  }
}

}  // namespace
