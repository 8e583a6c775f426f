// Index functions on real positions: the views read the engine's own
// position, with colours exchanged where the table stores them so, and an
// en passant square left by a real double step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board_test_support.h"
#include "core/bitboard.h"
#include "core/movetext.h"
#include "tablebase/probe_view.h"
#include "tablebase/table_descriptor.h"

namespace {


// Views and flags exactly as a probe of the position builds them.
TableIndex ProbeIndex(const CPosition& position) {
  int counts[10];
  for (int colour = 0; colour < 2; ++colour)
    for (int type = PAWN; type <= QUEEN; ++type) counts[colour * 5 + type - 1] = PopCount(position.Pieces(type, colour));
  const int id = GetTableId(counts);
  EXPECT_NE(id, 0);
  const bool swapped = id < 0;
  const CProbeView whiteView = MakeProbeView(position, !swapped);
  const CProbeView blackView = MakeProbeView(position, swapped);
  const bool tableWhiteToMove = (position.sideToMove == WHITE) != swapped;
  const CTableDescriptor* d = GetTableDescriptor(swapped ? -id : id);
  const TableIndexFunction f = tableWhiteToMove ? d->whiteToMove : d->blackToMove;
  return f(whiteView, blackView, position.GetEnPassantSquare(), swapped ? 1 : 0);
}

TEST(TablebaseProbeView, RealPositionsGiveTheFileIndex) {
  struct CCase {
    const char* fen;
    const char* move;
    TableIndex expected;
  } const table[] = {
      // kqk, white to move and black to move
      {"Q7/8/8/8/8/8/8/K1k5 w - - 0 1", "", 49},
      {"Q7/8/8/8/8/8/8/K1k5 b - - 0 1", "", 5696},
      // the same kqk with colours exchanged reads the same entry (pawnless: no flip)
      {"q7/8/8/8/8/8/8/k1K5 b - - 0 1", "", 49},
      // kqqpk with the four men on black's side: swapped views, ranks flipped
      {"q5q1/8/8/8/3K4/8/2p5/1k6 b - - 0 1", "", 114062949},
      {"q5q1/8/8/8/3K4/8/2p5/1k6 w - - 0 1", "", 72301485},
      // kqpkp after black's double step d7-d5 beside the white pawn on e5
      {"7k/3p4/8/4P3/8/Q7/8/4K3 b - - 0 1", "d7d5", 213253780},
      // without the double step the same men take their ordinary index
      {"7k/8/8/3pP3/8/Q7/8/4K3 w - - 0 1", "", 26956924},
      // kqpkp after white's double step e2-e4 beside the black pawn on f4
      {"8/7k/8/8/5p2/Q7/4P3/4K3 w - - 0 1", "e2e4", 231390593},
      // a double step that no pawn can take leaves the ordinary index
      {"8/7k/8/8/8/Q4p2/4P3/4K3 w - - 0 1", "e2e4", 0},
  };
  for (const auto& c : table) {
    auto position = board_test::FromFen(c.fen);
    if (c.move[0]) position->MakeMove(board_test::Find(*position, c.move));
    if (c.expected == 0) {
      // Compare with the same men without an en passant right.
      auto plain = board_test::FromFen(position->GetFen().substr(std::string("setboard ").size()));
      plain->SetEnPassantFile(-1);
      EXPECT_NE(position->GetEnPassantSquare(), -1) << c.fen;
      EXPECT_EQ(ProbeIndex(*position), ProbeIndex(*plain)) << c.fen;
    } else {
      EXPECT_EQ(ProbeIndex(*position), c.expected) << c.fen << " " << c.move;
    }
  }
}

}  // namespace
