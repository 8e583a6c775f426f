// Helpers for the table index tests: positions built straight from men
// lists, and the index functions looked up by table name.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/position.h"
#include "tablebase/index_function.h"
#include "tablebase/probe_view.h"
#include "tablebase/table_descriptor.h"

namespace tbtest {

inline int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

inline int TypeOfLetter(char c) {
  switch (c) {
    case 'q': return QUEEN;
    case 'r': return ROOK;
    case 'b': return BISHOP;
    case 'n': return KNIGHT;
    default: return PAWN;
  }
}

struct CMan {
  int type;
  int square;
};

// A position holding only what the index functions read.
class CTestBoard {
 public:
  CTestBoard() : position_(std::make_unique<CPosition>()) {}

  void Set(int whiteKing, int blackKing, const std::vector<CMan>& white, const std::vector<CMan>& black) {
    CPosition& p = *position_;
    std::memset(p.pieceBitboards, 0, sizeof(p.pieceBitboards));
    p.kingSquare[WHITE_INDEX] = whiteKing;
    p.kingSquare[BLACK_INDEX] = blackKing;
    for (const CMan& m : white) p.pieceBitboards[CPosition::BitboardIndex(m.type, WHITE_INDEX)] |= Bitboard{1} << m.square;
    for (const CMan& m : black) p.pieceBitboards[CPosition::BitboardIndex(m.type, BLACK_INDEX)] |= Bitboard{1} << m.square;
  }

  // Men given as parallel arrays (kings excluded), without allocation.
  void Set(int whiteKing, int blackKing, int count, const int* type, const bool* white, const int* square) {
    CPosition& p = *position_;
    std::memset(p.pieceBitboards, 0, sizeof(p.pieceBitboards));
    p.kingSquare[WHITE_INDEX] = whiteKing;
    p.kingSquare[BLACK_INDEX] = blackKing;
    for (int i = 0; i < count; ++i)
      p.pieceBitboards[CPosition::BitboardIndex(type[i], white[i] ? WHITE_INDEX : BLACK_INDEX)] |= Bitboard{1}
                                                                                                   << square[i];
  }

  CProbeView WhiteView() const { return MakeProbeView(*position_, true); }
  CProbeView BlackView() const { return MakeProbeView(*position_, false); }

 private:
  std::unique_ptr<CPosition> position_;
};

inline const CTableFunctions* FindTable(const std::string& name) {
  for (auto family : {GetThreeFourManTables(), GetFiveManTwoManPawnlessTables(), GetFiveManTwoManPawnTables(), GetFiveManLoneKingTables(),
                      GetSixManTables()})
    for (const CTableFunctions& f : family)
      if (name == f.name) return &f;
  return nullptr;
}

// Men of one side of a table name, in name order: "kqpkr" white -> {Q, P}.
inline std::vector<int> SideTypes(const std::string& name, bool white) {
  const std::size_t second = name.find('k', 1);
  const std::string men = white ? name.substr(1, second - 1) : name.substr(second + 1);
  std::vector<int> types;
  for (char c : men) types.push_back(TypeOfLetter(c));
  return types;
}

}  // namespace tbtest
