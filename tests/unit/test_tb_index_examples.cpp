// Worked index examples and index-space totals of the table files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tablebase/enumeration.h"
#include "tb_index_support.h"

using namespace tbtest;

namespace {

// "qa8 pe2": men of one side, type letter then square.
std::vector<CMan> Men(const std::string& text) {
  // Each whitespace-separated word gives one man: its first letter goes to TypeOfLetter and the
  // rest of the word to Sq, so an empty string gives no men.
  std::vector<CMan> men;
  std::istringstream in(text);
  std::string word;
  while (in >> word) men.push_back({TypeOfLetter(word[0]), Sq(word.c_str() + 1)});
  return men;
}

// One worked position: the table name, which function to call, both kings' squares, each side's
// other men in the Men format, and the file index the call must return.
struct CExample {
  const char* table;
  bool whiteToMove;
  const char* whiteKing;
  const char* blackKing;
  const char* whiteMen;
  const char* blackMen;
  // Converted to -1 before the call when empty, otherwise to a square through Sq.
  const char* ep;  // "" = none
  // Passed as the last argument of the index function; only pawn rows set it to 1, and there it
  // changes the result, e.g. kqrkp with white to move goes from 15497637 to 258089357.
  int invert;
  TableIndex expected;
};

// Rows mostly come in pairs of one position with white and then black to move, and the two sides
// give different indexes. The krbknn row expecting 2688217359 needs the u suffix because it
// exceeds the signed 32-bit range.
const CExample EXAMPLES[] = {
    // three and four men
    {"kqk", true, "a1", "c1", "qa8", "", "", 0, 49},
    {"kqk", false, "a1", "c1", "qa8", "", "", 0, 5696},
    {"kpk", true, "e1", "e8", "pe2", "", "", 0, 10487},
    {"kpk", false, "e1", "e8", "pe2", "", "", 0, 10854},
    // two men against one
    {"kqqkq", true, "b3", "g7", "qa2 qb1", "qh5", "", 0, 25470116},
    {"kqqkq", false, "b3", "g7", "qa2 qb1", "qh5", "", 0, 23548373},
    {"kqrkq", true, "b3", "g7", "qa2 rb1", "qh5", "", 0, 54771896},
    {"kqrkq", false, "b3", "g7", "qa2 rb1", "qh5", "", 0, 47096398},
    {"kqrkn", false, "c3", "d1", "qh8 ra8", "ng6", "", 0, 33606113},
    {"kqrkn", false, "c3", "d6", "qh8 ra8", "ng6", "", 0, 85362600},
    {"knnkn", true, "b1", "c3", "ng1 nh1", "na8", "", 0, 4298092},
    {"kqrkp", true, "g1", "b6", "qd1 rh2", "pc4", "", 0, 15497637},
    {"kqrkp", true, "g1", "b6", "qd1 rh2", "pc4", "", 1, 258089357},
    {"kqrkp", false, "g1", "b6", "qd1 rh2", "pc4", "", 0, 94142713},
    {"kqqkp", true, "g1", "b6", "qd1 qh2", "pc4", "", 0, 7193013},
    {"kqnkp", true, "b1", "c3", "qh7 na8", "pe4", "", 0, 11020292},
    {"kqpkq", true, "a1", "h8", "qc4 pb5", "qa8", "", 0, 9042413},
    {"kqpkq", false, "a1", "h8", "qd5 pb5", "qb8", "", 0, 252603630},
    {"kqpkp", true, "e1", "h8", "qa3 pe5", "pd5", "d6", 0, 213253780},
    {"kqpkp", true, "e1", "h8", "qa3 pe5", "pd5", "", 0, 26956924},
    {"kqpkp", false, "e1", "h7", "qa3 pe4", "pf4", "e3", 0, 231390593},
    {"kqpkp", false, "e1", "h7", "qa3 pe4", "pf4", "", 0, 36985352},
    {"kppkp", true, "a1", "h8", "pc5 pe5", "pd5", "d6", 0, 83143583},
    {"kppkp", true, "a1", "h8", "pc5 pe5", "pd5", "", 0, 2805980},
    {"kppkp", true, "a1", "e8", "ph4 pb5", "pa5", "a6", 0, 83141684},
    {"kppkp", false, "a1", "h8", "pc2 pe4", "pd4", "e3", 0, 89251507},
    {"kppkp", false, "a1", "h8", "pc2 pe4", "pd4", "", 0, 2952387},
    {"kppkr", false, "e1", "e8", "pa2 ph7", "rd8", "", 0, 115647859},
    {"kppkr", true, "e1", "e8", "pa2 ph6", "rd8", "", 0, 14121596},
    // three men against the lone king
    {"kqqqk", false, "c3", "a1", "qf6 qg7 qh8", "", "", 0, 491199},
    {"kqqqk", false, "e4", "h8", "qa1 qb1 qc1", "", "", 0, 755993},
    {"kqqrk", false, "a1", "c3", "qd1 qh8 rb1", "", "", 0, 39480422},
    {"kqrbk", false, "d1", "b3", "qa8 rh1 bc1", "", "", 0, 57212654},
    {"kqqpk", false, "b1", "d4", "qa8 qg8 pc2", "", "", 0, 95234964},
    {"kqqpk", false, "b1", "d4", "qa8 qg8 pc2", "", "", 1, 72301485},
    {"kqqpk", true, "b1", "d4", "qa8 qg8 pc2", "", "", 0, 5673555},
    {"kqqpk", true, "b1", "d4", "qa8 qg8 pc2", "", "", 1, 114062949},
    {"kpppk", false, "e1", "e8", "pa2 pb2 ph7", "", "", 0, 3782373},
    {"kqqnk", true, "b1", "c3", "qg8 qh7 na8", "", "", 0, 3952892},
    // two pieces against two
    {"kqqkqq", true, "b1", "d4", "qa8 qg8", "qa7 qh8", "", 0, 146240927},
    {"kqqkqq", false, "b1", "d4", "qa8 qg8", "qa7 qh8", "", 0, 1162208544},
    {"kqqkqr", true, "a1", "h8", "qb3 qc2", "qe6 rg7", "", 0, 169979109},
    {"kqqkqr", false, "a1", "h8", "qb3 qc2", "qe6 rg7", "", 0, 184543238},
    {"krbknn", true, "h8", "a1", "rd5 be4", "nc2 ng3", "", 0, 197464233},
    {"krbknn", false, "h8", "a1", "rd5 be4", "nc2 ng3", "", 0, 178198433},
    {"krbknn", true, "d4", "h1", "ra8 bb8", "nc8 nd8", "", 0, 2688217359u},
    {"krbknn", false, "d4", "h1", "ra8 bb8", "nc8 nd8", "", 0, 110968379},
    {"knnknn", true, "b1", "c3", "ng1 nh1", "na8 nb8", "", 0, 126793610},
    {"knnknn", false, "b1", "c3", "ng1 nh1", "na8 nb8", "", 0, 979038350},
};

// All rows share one board, and Set replaces the whole position on each pass, so no men carry over
// from an earlier row.
TEST(TablebaseIndexExamples, WorkedPositionsGiveTheirFileIndex) {
  CTestBoard board;
  for (const CExample& x : EXAMPLES) {
    const CTableFunctions* table = FindTable(x.table);
    ASSERT_NE(table, nullptr) << x.table;
    board.Set(Sq(x.whiteKing), Sq(x.blackKing), Men(x.whiteMen), Men(x.blackMen));
    const int ep = x.ep[0] ? Sq(x.ep) : -1;
    // The side to move picks between the table's two functions; both receive the same two views.
    const TableIndexFunction f = x.whiteToMove ? table->whiteToMove : table->blackToMove;
    // The message names table, side, ep text and invert so that a failing row can be found among
    // rows that share a table.
    EXPECT_EQ(f(board.WhiteView(), board.BlackView(), ep, x.invert), x.expected)
        << x.table << (x.whiteToMove ? " W" : " B") << " ep " << x.ep << " invert " << x.invert;
  }
}

// Swapping which of two like men a view reports first cannot matter: the
// accessors always report ascending squares, and the functions re-sort
// after normalising. Here the normalisation reverses the queens' order.
TEST(TablebaseIndexExamples, AnEpSquareOrInvertLeavesOtherTablesAlone) {
  CTestBoard board;
  board.Set(Sq("b1"), Sq("d4"), Men("qa8 qg8"), Men("qa7 qh8"));
  const CTableFunctions* t = FindTable("kqqkqq");
  // kqqkqq has no pawns, so each of the six ep and invert pairs must give the same two indexes as
  // its rows in the worked examples.
  for (int ep : {-1, Sq("d6"), Sq("e3")})
    for (int invert : {0, 1}) {
      EXPECT_EQ(t->whiteToMove(board.WhiteView(), board.BlackView(), ep, invert), 146240927u);
      EXPECT_EQ(t->blackToMove(board.WhiteView(), board.BlackView(), ep, invert), 1162208544u);
    }
  // A pawn table with no black pawns: with white to move, neither a3 nor h3 as ep changes the
  // index from 14121596.
  board.Set(Sq("e1"), Sq("e8"), Men("pa2 ph6"), Men("rd8"));
  const CTableFunctions* p = FindTable("kppkr");
  for (int ep : {-1, Sq("a3"), Sq("h3")})
    EXPECT_EQ(p->whiteToMove(board.WhiteView(), board.BlackView(), ep, 0), 14121596u);
}

// Fixed totals from the enumeration tables that the pawn-table offsets are built from.
TEST(TablebaseIndexExamples, OffsetTotals) {
  EXPECT_EQ(g_total1[ENUM_P], 81664u);
  EXPECT_EQ(g_total1[ENUM_p], 84012u);
  EXPECT_EQ(g_total2[ENUM_P][ENUM_P], 1806671u);
  // The region begins after 47 blocks of the one-white-pawn total: 81664 × 47 = 3838208.
  EXPECT_EQ(g_total1[ENUM_P] * 47, 3838208u);  // start of the kpkp en passant region
}

// Expected index-space sizes of one table; a zero side is skipped by the check.
struct CSpace {
  const char* table;
  std::uint64_t white;  // 0 = not stated
  std::uint64_t black;
};

// Index-space sizes of the larger families (the files store them whole).
const CSpace SPACES[] = {
    {"kqpkb", 0, 306720000},     {"krpkb", 0, 306720000},   {"kbpkb", 0, 306720000},
    {"knpkb", 0, 306720000},     {"kqqqk", 0, 17472840},    {"kqqrk", 0, 52418520},
    {"kqrrk", 0, 52418520},      {"kqrbk", 0, 104837040},   {"kqrpk", 0, 307483920},
    {"krbknn", 2822371200u, 0},  {"krbkbb", 2822371200u, 0},
};

// krbknn and krbkbb expect 2822371200 for white, above 2^31, so the values are compared as 64-bit
// unsigned numbers.
TEST(TablebaseIndexExamples, IndexSpaceSizes) {
  for (const CSpace& s : SPACES) {
    const CTableFunctions* t = FindTable(s.table);
    ASSERT_NE(t, nullptr) << s.table;
    if (s.white) {
      EXPECT_EQ(t->whiteSpace(), s.white) << s.table;
    }
    if (s.black) {
      EXPECT_EQ(t->blackSpace(), s.black) << s.table;
    }
  }
}

}  // namespace

namespace {

// Positions the probe should never hand over still give an index that
// lies past every file, never a read outside the tables.
TEST(TablebaseIndexExamples, BrokenPreconditionsGiveNoIndex) {
  // Each case breaks one rule the index functions assume: kings touching, kings sharing a square,
  // or a man of the table left out.
  CTestBoard board;
  struct CCase {
    const char* table;
    const char* whiteKing;
    const char* blackKing;
    const char* whiteMen;
    const char* blackMen;
  };
  const CCase cases[] = {
      {"kqk", "d4", "e5", "qa8", ""},             // kings touch
      {"kpkp", "e4", "e4", "pa2", "ph7"},         // kings on one square
      {"kqpkp", "d4", "d5", "qa8 pe5", "pd5"},    // kings touch, en passant table
      {"kqqkqq", "a1", "h8", "qb2", "qg7 qf6"},   // a white queen missing
      {"kqpkr", "a1", "h8", "qb2 pc3", ""},       // the black rook missing
  };
  for (const CCase& c : cases) {
    const CTableFunctions* t = FindTable(c.table);
    // An empty men string gives an empty vector, which is how a case leaves a man out of its
    // table.
    board.Set(Sq(c.whiteKing), Sq(c.blackKing), Men(c.whiteMen), Men(c.blackMen));
    for (int ep : {-1, Sq("d6")}) {
      // Both functions are tried, white with invert 0 and black with invert 1, each with and
      // without an ep square, and every call must return TABLE_INDEX_NONE.
      EXPECT_EQ(t->whiteToMove(board.WhiteView(), board.BlackView(), ep, 0), TABLE_INDEX_NONE) << c.table;
      EXPECT_EQ(t->blackToMove(board.WhiteView(), board.BlackView(), ep, 1), TABLE_INDEX_NONE) << c.table;
    }
  }
}

}  // namespace
