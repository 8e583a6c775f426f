// Helpers shared by the board tests: FEN set-up, move lookup by coordinates
// and an independent recomputation of every incremental field.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/movegen.h"
#include "core/tables.h"
#include "tools/perft_count.h"
#include "tools/perft_fen.h"

namespace board_test {

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Positions are large (game record included): keep them off the stack.
inline std::unique_ptr<CPosition> FromFen(const std::string& fen) {
  // Tables are initialised on each call, so a test can start from FromFen with nothing set up
  // first.
  InitTables();
  auto position = std::make_unique<CPosition>();
  std::string error;
  // EXPECT rather than ASSERT: a FEN that fails to read records a failure but still returns the
  // position.
  EXPECT_TRUE(perft::ReadFen(fen, *position, error)) << fen << ": " << error;
  return position;
}

inline std::vector<CMove> Captures(const CPosition& position) {
  // The generators fill a fixed MOVE_LIST_SIZE buffer and return a count, which sizes the vector.
  CMove moves[MOVE_LIST_SIZE];
  return std::vector<CMove>(moves, moves + GENERATE_CAPTURES(position, moves));
}

inline std::vector<CMove> NonCaptures(const CPosition& position) {
  CMove moves[MOVE_LIST_SIZE];
  return std::vector<CMove>(moves, moves + GENERATE_NON_CAPTURES(position, moves));
}

inline std::vector<CMove> Evasions(const CPosition& position) {
  CMove moves[MOVE_LIST_SIZE];
  return std::vector<CMove>(moves, moves + position.GenerateEvasions(moves));
}

inline std::vector<std::string> Texts(const std::vector<CMove>& moves) {
  std::vector<std::string> texts;
  for (CMove move : moves) texts.push_back(perft::CoordinateText(move));
  return texts;
}

// The vector is taken by value, so the caller's list is untouched; RemoveIllegalMoves returns the
// new count, and its node counter is discarded.
inline std::vector<CMove> LegalOnly(CPosition& position, std::vector<CMove> moves) {
  int nodes = 0;
  moves.resize(RemoveIllegalMoves(position, moves.data(), static_cast<int>(moves.size()), nodes));
  return moves;
}

// The generated move with these coordinates (e2e4, e7e8q); fails if absent.
inline CMove Find(const CPosition& position, const std::string& text) {
  std::vector<CMove> all;
  // In check only evasions are generated, and otherwise captures followed by quiet moves, so text
  // for a move these generators do not produce always fails.
  if (position.IsInCheck()) {
    all = Evasions(position);
  } else {
    all = Captures(position);
    const std::vector<CMove> quiet = NonCaptures(position);
    all.insert(all.end(), quiet.begin(), quiet.end());
  }
  for (CMove move : all) {
    if (perft::CoordinateText(move) == text) return move;
  }
  // The failure is non-fatal, and the null CMove returned reaches MakeMove when Play calls this.
  ADD_FAILURE() << "no generated move " << text;
  return CMove();
}

inline void Play(CPosition& position, const std::string& texts) {
  std::string word;
  // The loop runs to i == size so the last word, which has no trailing space, is played; doubled
  // spaces give empty words, which are skipped.
  for (size_t i = 0; i <= texts.size(); ++i) {
    if (i == texts.size() || texts[i] == ' ') {
      if (!word.empty()) position.MakeMove(Find(position, word));
      word.clear();
    } else {
      word += texts[i];
    }
  }
}

// Compares every incremental field with a recomputation from `board`,
// `sideToMove` and `castleEpFlags` that uses only the tables.
inline void ExpectConsistent(const CPosition& p) {
  static constexpr int kUnits[7] = {0, 0, 3, 3, 5, 9, 0};
  HashKey hash = g_sideKey;  // cancelled below for black to move
  if (p.sideToMove != WHITE) hash = 0;
  // The flags key is taken relative to flags 0: with castleEpFlags 0 the two keys cancel and
  // nothing is added.
  hash ^= g_flagsKey[0] ^ g_flagsKey[p.castleEpFlags];
  HashKey pawnKey = 0;
  Bitboard boards[10] = {};
  Bitboard white = 0, black = 0;
  int king[2] = {-1, -1}, material[2] = {}, pst[2] = {}, minor[2] = {}, major[2] = {}, units[2] = {};
  for (int s = 0; s < 64; ++s) {
    const int code = p.board[s];
    if (code == 0) continue;
    // Board codes are signed: a positive code is white, a negative one black, and the magnitude is
    // the piece type.
    const int type = code > 0 ? code : -code;
    const int c = code > 0 ? 0 : 1;
    // White pieces use key rows 6 to 11 and black pieces rows 0 to 5, in the same type order.
    const HashKey key = g_pieceKey[(type - 1) + (c == 0 ? 6 : 0)][s];
    hash ^= key;
    (c == 0 ? white : black) |= Bitboard{1} << s;
    material[c] += PIECE_VALUE[type];
    // Kings add only to the hash, occupancy and material; continue keeps them out of the ten piece
    // bitboards, the square values and the counts.
    if (type == KING) {
      king[c] = s;
      continue;
    }
    // The pawn key uses the same piece keys as the full hash, limited to pawns.
    if (type == PAWN) pawnKey ^= key;
    boards[(type - 1) * 2 + c] |= Bitboard{1} << s;
    pst[c] += PIECE_SQUARE_VALUE[type - 1][c][s];
    minor[c] += type == KNIGHT || type == BISHOP;
    // majorWeight counts a rook as 1 and a queen as 2.
    major[c] += type == ROOK ? 1 : type == QUEEN ? 2 : 0;
    units[c] += kUnits[type];
  }
  EXPECT_EQ(p.hashKey, hash);
  EXPECT_EQ(p.pawnKey, pawnKey);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.pieceBitboards[i], boards[i]) << "bitboard " << i;
  EXPECT_EQ(p.whitePieces, white);
  EXPECT_EQ(p.blackPieces, black);
  EXPECT_EQ(p.occupied, white | black);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(p.kingSquare[c], king[c]);
    EXPECT_EQ(p.material[c], material[c]);
    EXPECT_EQ(p.pstSum[c], pst[c]);
    EXPECT_EQ(p.minorCount[c], minor[c]);
    EXPECT_EQ(p.majorWeight[c], major[c]);
    EXPECT_EQ(p.pieceUnits[c], units[c]);
  }
  // The history slot at the current move count must already hold the current hash.
  EXPECT_EQ(p.keyHistory[p.moveCount], p.hashKey);
}

// Every field a make/unmake pair must restore, the used history included.
inline bool SamePosition(const CPosition& a, const CPosition& b) {
  for (int s = 0; s < 64; ++s) {
    if (a.board[s] != b.board[s]) return false;
  }
  for (int i = 0; i < 10; ++i) {
    if (a.pieceBitboards[i] != b.pieceBitboards[i]) return false;
  }
  for (int c = 0; c < 2; ++c) {
    if (a.kingSquare[c] != b.kingSquare[c] || a.material[c] != b.material[c] || a.pstSum[c] != b.pstSum[c] ||
        a.minorCount[c] != b.minorCount[c] || a.majorWeight[c] != b.majorWeight[c] ||
        a.pieceUnits[c] != b.pieceUnits[c]) {
      return false;
    }
  }
  if (a.hashKey != b.hashKey || a.pawnKey != b.pawnKey || a.whitePieces != b.whitePieces ||
      a.blackPieces != b.blackPieces || a.occupied != b.occupied || a.castleEpFlags != b.castleEpFlags ||
      a.sideToMove != b.sideToMove || a.moveCount != b.moveCount) {
    return false;
  }
  // Only the used history is compared: moves and flags before moveCount, and keys up to moveCount
  // inclusive; slots past these can differ without failing.
  for (int i = 0; i < a.moveCount; ++i) {
    if (a.moveHistory[i] != b.moveHistory[i] || a.flagsHistory[i] != b.flagsHistory[i]) return false;
  }
  for (int i = 0; i <= a.moveCount; ++i) {
    if (a.keyHistory[i] != b.keyHistory[i]) return false;
  }
  return true;
}

}  // namespace board_test
