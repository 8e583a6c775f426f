/*
 * Handles position changes outside ordinary make and unmake: promotion, en passant and castling
 * together with their undo, and setters for side and en passant that keep the hash key in step. It
 * also covers setup of empty and starting boards, null moves, take-back, repetition detection and
 * copying. Each ply is recorded in moveHistory, flagsHistory and keyHistory. keyHistory[moveCount]
 * is the current key and keyHistory[i] is the key before move i, which TakeBack and IsRepetition
 * rely on.
 */
#include "core/position.h"

#include <cstring>

#include "core/tables.h"

using position_update::MoveMan;
using position_update::PutMan;
using position_update::RemoveMan;

void CPosition::PutPiece(int square, PieceCode code) { PutMan(*this, square, code); }
void CPosition::RemovePiece(int square) { RemoveMan(*this, square); }
void CPosition::MovePiece(int from, int to) { MoveMan(*this, from, to); }

namespace position_update {

namespace {

// The squares of one castling and the rights of the side that it ends.
struct CCastling {
  int kingFrom, kingTo, rookFrom, rookTo;
  int rightsLost;
};

constexpr int WHITE_RIGHTS = CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN;
constexpr int BLACK_RIGHTS = CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN;

// [side to move][queen side]; the king moves first, and back last.
constexpr CCastling CASTLINGS[2][2] = {
    {{E8, G8, H8, F8, BLACK_RIGHTS}, {E8, C8, A8, D8, BLACK_RIGHTS}},
    {{E1, G1, H1, F1, WHITE_RIGHTS}, {E1, C1, A1, D1, WHITE_RIGHTS}},
};

// Row 0 holds black's squares and row 1 holds white's, indexed directly by sideToMove; any move
// without the king-side flag takes the queen-side entry.
const CCastling& CastlingOf(CMove move, int sideToMove) { return CASTLINGS[sideToMove][move.IsCastleKing() ? 0 : 1]; }

}  // namespace

// Piece colours come from sideToMove, so this runs while the mover is still to move; it returns
// the flags as they stand after the move.
int MakeSpecialMove(CPosition& p, CMove move, int flags) {
  const int from = move.From();
  const int to = move.To();
  if (const int promotion = move.Promotion(); promotion != 0) {
    const PieceCode code = p.sideToMove == WHITE ? promotion : -promotion;
    if (move.Captured() == 0) {
      RemoveMan(p, from);
      PutMan(p, to, code);
    } else {
      RemoveMan(p, to);
      RemoveMan(p, from);
      PutMan(p, to, code);
      // The masks of both squares are applied, so a promotion that captures on a square tied to a
      // right drops that right.
      flags &= g_castleMask[to] & g_castleMask[from];
    }
  } else if (move.IsEnPassant()) {
    MoveMan(p, from, to);
    // The taken pawn stands one rank behind the target: white moving to e6 (44) removes the pawn
    // on e5 (36).
    RemoveMan(p, p.sideToMove == WHITE ? to - 8 : to + 8);
  } else {
    const CCastling& castling = CastlingOf(move, p.sideToMove);
    // King before rook; UnmakeSpecialMove reverses them in the opposite order.
    MoveMan(p, castling.kingFrom, castling.kingTo);
    MoveMan(p, castling.rookFrom, castling.rookTo);
    flags &= ~castling.rightsLost;
  }
  return flags;
}

void UnmakeSpecialMove(CPosition& p, CMove move) {
  const int from = move.From();
  const int to = move.To();
  const bool white = p.sideToMove == WHITE;
  if (move.Promotion() != 0) {
    RemoveMan(p, to);
    PutMan(p, from, white ? PAWN : -PAWN);
    // The captured man returns with the opponent's sign, after the promoted piece has been lifted
    // off the square.
    if (move.Captured() != 0) PutMan(p, to, white ? -move.Captured() : move.Captured());
  } else if (move.IsEnPassant()) {
    MoveMan(p, to, from);
    if (white) {
      PutMan(p, to - 8, -PAWN);
    } else {
      PutMan(p, to + 8, PAWN);
    }
  } else {
    const CCastling& castling = CastlingOf(move, p.sideToMove);
    MoveMan(p, castling.rookTo, castling.rookFrom);
    MoveMan(p, castling.kingTo, castling.kingFrom);
  }
}

}  // namespace position_update

void CPosition::SetCastleEpFlags(int flags) { position_update::SetFlags(*this, flags); }

void CPosition::SetSideToMove(std::uint8_t side) {
  // The side key is toggled only on a real change, which keeps hashKey matching sideToMove.
  if (side == sideToMove) return;
  hashKey ^= g_sideKey;
  sideToMove = side;
}

void CPosition::SetEnPassantFile(int file) {
  // The upper four bits are kept and the lower bits rebuilt; a file of -1 leaves no en passant.
  int flags = castleEpFlags & 0xF0;
  if (file != -1) flags |= file | EP_AVAILABLE;
  SetCastleEpFlags(flags);
}

int CPosition::GetEnPassantSquare() const {
  if ((castleEpFlags & EP_AVAILABLE) == 0) return -1;
  // The target is on the sixth rank for white (40 is a6) and on the third rank for black (16 is
  // a3): file 4 with white to move gives 44, which is e6.
  return (castleEpFlags & EP_FILE_MASK) + (sideToMove == WHITE ? 40 : 16);
}

void CPosition::Clear() {
  // Starting the key at g_sideKey matches sideToMove = WHITE below, so later toggles in
  // SetSideToMove stay consistent.
  hashKey = g_sideKey;
  pawnKey = 0;
  for (int& square : board) square = 0;
  kingSquare[0] = kingSquare[1] = -1;
  for (Bitboard& pieces : pieceBitboards) pieces = 0;
  whitePieces = blackPieces = occupied = 0;
  castleEpFlags = 0;
  for (int c = 0; c < 2; ++c) {
    material[c] = pstSum[c] = minorCount[c] = majorWeight[c] = pieceUnits[c] = 0;
  }
  moveCount = 0;
  contemptHorizon = 0;
  sideToMove = WHITE;
  keyHistory[0] = hashKey;
}

void CPosition::SetStartPosition() {
  static constexpr PieceType kBackRank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
  Clear();
  for (int f = 0; f < 8; ++f) PutPiece(A1 + f, kBackRank[f]);
  for (int f = 0; f < 8; ++f) PutPiece(A2 + f, PAWN);
  for (int f = 0; f < 8; ++f) PutPiece(A7 + f, -PAWN);
  for (int f = 0; f < 8; ++f) PutPiece(A8 + f, -kBackRank[f]);
  // Sets the whole upper four bits and keeps the low bits, which SetEnPassantFile(-1) then clears.
  SetCastleEpFlags((castleEpFlags & 0x0F) | 0xF0);
  SetEnPassantFile(-1);
  SetSideToMove(WHITE);
  moveCount = 0;
  // Recorded after the pieces and flags are set, so repetition checks compare against the starting
  // key.
  keyHistory[0] = hashKey;
  contemptHorizon = 80;
}

void CPosition::MakeNullMove() {
  // The flags are saved before their en passant part is cleared, so TakeBackNullMove can restore
  // them.
  const int saved = castleEpFlags;
  SetCastleEpFlags(saved & 0xF0);
  hashKey ^= g_sideKey;
  sideToMove ^= 1;
  // An empty move marks the ply as null for TakeBack.
  moveHistory[moveCount] = CMove();
  flagsHistory[moveCount] = saved;
  ++moveCount;
  keyHistory[moveCount] = hashKey;
}

void CPosition::TakeBackNullMove(int savedFlags) {
  sideToMove ^= 1;
  hashKey ^= g_sideKey;
  SetCastleEpFlags(savedFlags);
  --moveCount;
}

void CPosition::TakeBack() {
  if (moveCount < 1) return;
  const CMove move = moveHistory[moveCount - 1];
  const int flags = flagsHistory[moveCount - 1];
  if (move.IsNull()) {
    TakeBackNullMove(flags);
  } else {
    UnmakeMove(move, flags);
  }
}

bool CPosition::IsRepetition() const {
  const HashKey current = keyHistory[moveCount];
  // Walks back one ply at a time. After Nf3 Nf6 Ng1 Ng8, keyHistory[4] equals keyHistory[0] and
  // the result is true. An irreversible move ends the search before its earlier key is compared.
  for (int i = moveCount - 1; i >= 0; --i) {
    if (!moveHistory[i].IsReversible()) return false;
    if (keyHistory[i] == current) return true;
  }
  return false;
}

void CPosition::CopyFrom(const CPosition& source) {
  std::memcpy(board, source.board, sizeof(board));
  std::memcpy(pieceBitboards, source.pieceBitboards, sizeof(pieceBitboards));
  kingSquare[0] = source.kingSquare[0];
  kingSquare[1] = source.kingSquare[1];
  whitePieces = source.whitePieces;
  blackPieces = source.blackPieces;
  occupied = source.occupied;
  castleEpFlags = source.castleEpFlags;
  sideToMove = source.sideToMove;
  hashKey = source.hashKey;
  pawnKey = source.pawnKey;
  for (int c = 0; c < 2; ++c) {
    material[c] = source.material[c];
    pstSum[c] = source.pstSum[c];
    minorCount[c] = source.minorCount[c];
    majorWeight[c] = source.majorWeight[c];
    pieceUnits[c] = source.pieceUnits[c];
  }
  moveCount = source.moveCount;
  // Only recorded plies are copied; keyHistory needs one extra entry for the current key.
  std::memcpy(moveHistory, source.moveHistory, sizeof(CMove) * moveCount);
  std::memcpy(flagsHistory, source.flagsHistory, sizeof(int) * moveCount);
  std::memcpy(keyHistory, source.keyHistory, sizeof(HashKey) * (moveCount + 1));
  contemptHorizon = 0;
}

int CPosition::GetGameMoves(CMove* out) const {
  // `out` must hold moveCount moves; null moves are included as empty entries.
  for (int i = 0; i < moveCount; ++i) out[i] = moveHistory[i];
  return moveCount;
}
