// Every legal position of the three- and four-man tables and of the smaller
// five-man ones, for both sides to move: its index lies inside the file, and
// two positions share an index only when the table's symmetries make them
// one. The file ends exactly at the largest index of any placement of the men
// with the kings apart: the last indices of some tables (kqqqk, krrrk and
// kppkp with White to move) number positions whose side not to move is in
// check, so there the largest legal index falls short of the end.
//
// The walk puts the mover's king only where the symmetry step leaves it
// (the a1-d1-d4 triangle, or files a-d with pawns), which reaches every
// index; for a spread of those positions every mirror image is checked to
// give the same index, so the other king placements are covered as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tablebase/index_blocks.h"
#include "tb_index_support.h"
#include "tb_legality.h"

using namespace tbtest;

namespace {

#ifdef NDEBUG
constexpr int KING_STRIDE = 1;  // every position
#else
constexpr int KING_STRIDE = 5;  // sanitizer builds: a spread of king squares
#endif
constexpr std::uint64_t IMAGE_STRIDE = 7;

struct CResult {
  std::string failure;
  std::uint64_t largest = 0;        // over legal positions
  std::uint64_t largestPlaced = 0;  // over every placement, in check or not
  std::uint64_t legal = 0;
};

// Walks every placement of the men (like men ascending), plus, in tables
// with pawns on both sides, every position right after a double step that
// the side to move can capture en passant.
class CExhaustiveCheck {
 public:
  CExhaustiveCheck(const CTableFunctions& t, bool whiteToMove, int kingStride)
      : table_(t), whiteToMove_(whiteToMove), kingStride_(kingStride), layout_(LayoutOf(t.name)) {
    const CTableDescriptor* d = GetTableDescriptor(IdOf(t.name));
    size_ = d->positions[whiteToMove ? 0 : 1];
    space_ = whiteToMove ? t.whiteSpace() : t.blackSpace();
    owner_.assign(space_, NO_OWNER);
    bool whitePawn = false, blackPawn = false;
    for (int i = 0; i < layout_.count; ++i)
      if (layout_.type[i] == PAWN) (layout_.white[i] ? whitePawn : blackPawn) = true;
    pawns_ = whitePawn || blackPawn;
    pawnsBothSides_ = whitePawn && blackPawn;
    moverKing_ = whiteToMove ? 0 : 1;
  }

  CResult Run() {
    Place(0);
    return result_;
  }

 private:
  static int IdOf(const char* name) {
    for (int id = 1; id <= TABLE_COUNT; ++id)
      if (std::string(GetTableDescriptor(id)->name) == name) return id;
    return 0;
  }

  void Place(int man) {
    if (!result_.failure.empty()) return;
    if (man >= layout_.count || man >= 6) {
      Visit();
      return;
    }
    const bool pawn = layout_.type[man] == PAWN;
    int from = pawn ? 8 : 0;
    const int to = pawn ? 55 : 63;
    const int step = man < 2 ? kingStride_ : 1;
    if (man > 0 && layout_.likePrev[man]) from = std::max(from, sq_[man - 1] + 1);
    for (int s = from; s <= to; s += step) {
      if (man == moverKing_ && (FileOf(s) > 3 || (!pawns_ && (RankOf(s) > FileOf(s))))) continue;
      bool free = true;
      for (int i = 0; i < man; ++i) free = free && sq_[i] != s;
      if (!free || (man == 1 && Touch(sq_[0], s))) continue;
      sq_[man] = s;
      Place(man + 1);
    }
  }

  void Visit() {
    const std::vector<int> epSquares = pawnsBothSides_ ? EnPassantSquares() : std::vector<int>{};
    NotePlaced(-1);
    for (int ep : epSquares) NotePlaced(ep);
    if (!IsLegal(layout_, sq_, whiteToMove_)) return;
    Check(-1);
    for (int ep : epSquares) Check(ep);
  }

  // A placement outside the functions' preconditions may be numbered past
  // the file; only the ones inside count towards where the file ends.
  void NotePlaced(int ep) {
    const TableIndex index = IndexOf(sq_, ep);
    if (index < size_) result_.largestPlaced = std::max<std::uint64_t>(result_.largestPlaced, index);
  }

  // Squares the side to move could capture onto if the other side's pawn
  // had just made a double step.
  std::vector<int> EnPassantSquares() const {
    std::vector<int> squares;
    int pawnsOfTable[2] = {0, 0};
    for (int i = 2; i < layout_.count; ++i)
      if (layout_.type[i] == PAWN) ++pawnsOfTable[layout_.white[i] ? 0 : 1];
    if (!pawnsOfTable[0] || !pawnsOfTable[1]) return squares;
    for (int i = 2; i < layout_.count; ++i) {
      if (layout_.type[i] != PAWN || layout_.white[i] == whiteToMove_) continue;
      const int stepper = sq_[i];
      if (RankOf(stepper) != (whiteToMove_ ? 4 : 3)) continue;
      const int ep = whiteToMove_ ? stepper + 8 : stepper - 8;
      const int origin = whiteToMove_ ? stepper + 16 : stepper - 16;
      bool clear = true, capturer = false;
      for (int j = 0; j < layout_.count; ++j) {
        clear = clear && sq_[j] != ep && sq_[j] != origin;
        if (layout_.type[j] == PAWN && layout_.white[j] == whiteToMove_ && RankOf(sq_[j]) == RankOf(stepper) &&
            std::abs(FileOf(sq_[j]) - FileOf(stepper)) == 1)
          capturer = true;
      }
      if (clear && capturer) squares.push_back(ep);
    }
    return squares;
  }

  TableIndex IndexOf(const int* sq, int ep) {
    board_.Set(sq[0], sq[1], layout_.count - 2, layout_.type + 2, layout_.white + 2, sq + 2);
    const TableIndexFunction f = whiteToMove_ ? table_.whiteToMove : table_.blackToMove;
    return f(board_.WhiteView(), board_.BlackView(), ep, 0);
  }

  void Check(int ep) {
    const TableIndex index = IndexOf(sq_, ep);
    ++result_.legal;
    result_.largest = std::max<std::uint64_t>(result_.largest, index);
    if (index >= size_) {
      Fail("index " + std::to_string(index) + " past the file's " + std::to_string(size_), ep);
      return;
    }
    const std::uint64_t code = CanonicalCode(layout_, sq_, ep, whiteToMove_, pawns_);
    if (ep < 0 && ++visits_ % IMAGE_STRIDE == 0) CheckImages(index);
    if (owner_[index] == NO_OWNER) {
      owner_[index] = code;
    } else if (owner_[index] != code) {
      Fail("index " + std::to_string(index) + " shared by positions that are not mirror images", ep);
    }
  }

  void CheckImages(TableIndex index) {
    const std::uint64_t code = CanonicalCode(layout_, sq_, -1, whiteToMove_, pawns_);
    int image[6] = {};
    for (int g = 1; g < 8; ++g) {
      if (pawns_ && g != 1) continue;  // pawn tables: only the file mirror
      TransformPosition(layout_, sq_, g, image);
      if (CanonicalCode(layout_, image, -1, whiteToMove_, pawns_) != code) continue;  // not the same position
      if (IndexOf(image, -1) != index) {
        Fail("mirror image " + std::to_string(g) + " has another index", -1);
        return;
      }
    }
  }

  void Fail(const std::string& what, int ep) {
    std::ostringstream out;
    out << table_.name << (whiteToMove_ ? " W: " : " B: ") << what << " at";
    for (int i = 0; i < layout_.count; ++i) out << ' ' << sq_[i];
    out << " ep " << ep;
    result_.failure = out.str();
  }

  const CTableFunctions& table_;
  bool whiteToMove_;
  int kingStride_;
  CMenLayout layout_;
  bool pawns_ = false;
  bool pawnsBothSides_ = false;
  int moverKing_ = 0;
  std::uint64_t visits_ = 0;
  TableIndex size_ = 0;
  std::uint64_t space_ = 0;
  // Five men with an en passant file need more than 32 bits of code.
  static constexpr std::uint64_t NO_OWNER = UINT64_MAX;
  std::vector<std::uint64_t> owner_;
  int sq_[6] = {};
  CTestBoard board_;
  CResult result_;
};


// Runs the walks side by side, one per table and side to move.
void CheckTables(const std::vector<const CTableFunctions*>& tables) {
  struct CJob {
    const CTableFunctions* table;
    bool whiteToMove;
    CResult result;
  };
  std::vector<CJob> jobs;
  for (const CTableFunctions* t : tables)
    for (bool white : {true, false}) jobs.push_back({t, white, {}});
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  for (unsigned w = 0; w < threads; ++w)
    workers.emplace_back([&] {
      for (std::size_t j; (j = next++) < jobs.size();)
        jobs[j].result = CExhaustiveCheck(*jobs[j].table, jobs[j].whiteToMove, KING_STRIDE).Run();
    });
  for (std::thread& t : workers) t.join();

  for (const CJob& job : jobs) {
    const std::string what = std::string(job.table->name) + (job.whiteToMove ? " W" : " B");
    EXPECT_EQ(job.result.failure, "") << what;
    EXPECT_GT(job.result.legal, 0u) << what;
    if (KING_STRIDE == 1) {
      const CTableDescriptor* d = nullptr;
      for (int id = 1; id <= TABLE_COUNT; ++id)
        if (std::string(GetTableDescriptor(id)->name) == job.table->name) d = GetTableDescriptor(id);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(job.result.largestPlaced + 1, d->positions[job.whiteToMove ? 0 : 1]) << what;
    }
  }
}

TEST(TablebaseIndexExhaustive, ThreeAndFourManTables) {
  std::vector<const CTableFunctions*> tables;
  for (const CTableFunctions& t : GetThreeFourManTables()) tables.push_back(&t);
  CheckTables(tables);
}

// The smallest five-man tables: three like men against the lone king (with
// and without pawns), one of three men against two, and the smallest with
// pawns on both sides and so with an en passant region.
TEST(TablebaseIndexExhaustive, SmallerFiveManTables) {
  std::vector<const CTableFunctions*> tables;
  for (const char* name : {"kqqqk", "krrrk", "kbbbk", "knnnk", "kpppk", "kqqkq", "kppkp"}) {
    const CTableFunctions* t = FindTable(name);
    ASSERT_NE(t, nullptr) << name;
    tables.push_back(t);
  }
  CheckTables(tables);
}

}  // namespace
