// Shared set-up for the evaluation tests: positions from a short piece list,
// the colour-flipped copy of a position, and legal random playouts.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/margins.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/tables.h"
#include "core/transp.h"

namespace eval_test {

// Tables once per process; a pawn hash of a known size (other tests may
// have resized it).
inline constexpr int TEST_PAWN_HASH_ENTRIES = 4095;
inline void EnsureEngineTables() {
  static const bool ready = [] {
    InitTables();
    return true;
  }();
  (void)ready;
  if (g_pawnsTable.count != TEST_PAWN_HASH_ENTRIES) g_pawnsTable.Allocate(TEST_PAWN_HASH_ENTRIES);
}

inline int SquareFromName(const std::string& name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// "Kg1 Pf2 kg8 pf7": upper case white, lower case black; no rights, no
// en passant, moveCount 0.
inline void Place(CPosition& pos, const std::string& pieces, std::uint8_t sideToMove = WHITE) {
  pos.Clear();
  std::istringstream words(pieces);
  std::string word;
  while (words >> word) {
    const char letter = word[0];
    int type = NO_PIECE;
    switch (std::tolower(static_cast<unsigned char>(letter))) {
      case 'p': type = PAWN; break;
      case 'n': type = KNIGHT; break;
      case 'b': type = BISHOP; break;
      case 'r': type = ROOK; break;
      case 'q': type = QUEEN; break;
      case 'k': type = KING; break;
      default: ADD_FAILURE() << "bad piece " << word; return;
    }
    const PieceCode code = std::isupper(static_cast<unsigned char>(letter)) ? type : -type;
    pos.PutPiece(SquareFromName(word.substr(1)), code);
  }
  pos.SetSideToMove(sideToMove);
  pos.keyHistory[0] = pos.hashKey;
}

// The standard initial array, White to move, all rights.
inline void PlaceStart(CPosition& pos) {
  Place(pos,
        "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 "
        "ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7");
  pos.SetCastleEpFlags(0xF0);
  pos.keyHistory[0] = pos.hashKey;
}

// The same position with the colours exchanged and the board turned upside
// down: every colour-symmetric term must give the negated white-view value.
inline void ColourFlip(const CPosition& source, CPosition& flipped) {
  flipped.Clear();
  for (int s = 0; s < 64; ++s)
    if (source.board[s] != 0) flipped.PutPiece(s ^ 56, -source.board[s]);
  flipped.SetSideToMove(source.sideToMove == WHITE ? BLACK : WHITE);
  const int f = source.castleEpFlags;
  flipped.SetCastleEpFlags(((f & 0xC0) >> 2) | ((f & 0x30) << 2) | (f & 0x0F));
  flipped.moveCount = source.moveCount;
}

// Every test starts from an empty pawn hash and the margins' reset value.
class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureEngineTables();
    g_pawnsTable.Clear();
    g_lazyMargin = 100;
    g_deltaMargin = 100;
  }
};

inline void ResetMargins() {
  g_lazyMargin = 100;
  g_deltaMargin = 100;
}

// Legal moves of the side to move, through the engine's own generators.
inline std::vector<CMove> LegalMoves(CPosition& pos) {
  CMove moves[MOVE_LIST_SIZE];
  int count = 0;
  if (pos.IsInCheck()) {
    count = pos.GenerateEvasions(moves);
  } else {
    count = GENERATE_CAPTURES(pos, moves);
    count += GENERATE_NON_CAPTURES(pos, moves + count);
  }
  std::vector<CMove> legal;
  for (int i = 0; i < count; ++i) {
    const int saved = pos.MakeMove(moves[i]);
    if (!pos.IsOpponentInCheck()) legal.push_back(moves[i]);
    pos.UnmakeMove(moves[i], saved);
  }
  return legal;
}

// Positions met on seeded random games from the initial array, every
// `stride`-th ply of each game (a game stops at mate or stalemate).
inline std::vector<std::unique_ptr<CPosition>> RandomPlayoutPositions(int games, int maxPlies, int stride,
                                                                     unsigned seed) {
  std::vector<std::unique_ptr<CPosition>> positions;
  std::mt19937 random(seed);
  for (int game = 0; game < games; ++game) {
    auto pos = std::make_unique<CPosition>();
    PlaceStart(*pos);
    for (int ply = 0; ply < maxPlies; ++ply) {
      const std::vector<CMove> moves = LegalMoves(*pos);
      if (moves.empty()) break;
      pos->MakeMove(moves[random() % moves.size()]);
      if (ply % stride == stride - 1) {
        auto copy = std::make_unique<CPosition>();
        copy->CopyFrom(*pos);
        positions.push_back(std::move(copy));
      }
    }
  }
  return positions;
}

}  // namespace eval_test
