#include "core/position.h"

#include <cstring>

#include "core/tables.h"

namespace {

// Per-type increments of the material bookkeeping, indexed by piece type.
constexpr int kMaterial[7] = {0, 100, 300, 300, 500, 900, 20000};
constexpr int kMinor[7] = {0, 0, 1, 1, 0, 0, 0};
constexpr int kMajorWeight[7] = {0, 0, 0, 0, 1, 2, 0};
constexpr int kUnits[7] = {0, 0, 3, 3, 5, 9, 0};

constexpr Bitboard Bit(int square) { return Bitboard{1} << square; }

// The three one-man updates, forced inline into make/unmake (the hottest
// code of the search); the public members below wrap them.
[[gnu::always_inline]] inline void PutMan(CPosition& p, int square, PieceCode code) {
  p.board[square] = code;
  if (code == 0) return;
  const int type = code > 0 ? code : -code;
  const int colour = code > 0 ? WHITE_INDEX : BLACK_INDEX;
  const Bitboard bit = Bit(square);
  const HashKey key = g_pieceKey[PieceKeyRow(code)][square];
  if (colour == WHITE_INDEX) {
    p.whitePieces |= bit;
  } else {
    p.blackPieces |= bit;
  }
  p.occupied |= bit;
  p.hashKey ^= key;
  p.material[colour] += kMaterial[type];
  if (type == KING) {
    p.kingSquare[colour] = square;
    return;
  }
  p.pieceBitboards[CPosition::BitboardIndex(type, colour)] |= bit;
  if (type == PAWN) p.pawnKey ^= key;
  p.pstSum[colour] += PIECE_SQUARE_VALUE[type - 1][colour][square];
  p.minorCount[colour] += kMinor[type];
  p.majorWeight[colour] += kMajorWeight[type];
  p.pieceUnits[colour] += kUnits[type];
}

[[gnu::always_inline]] inline void RemoveMan(CPosition& p, int square) {
  const PieceCode code = p.board[square];
  p.board[square] = 0;
  if (code == 0) return;
  const int type = code > 0 ? code : -code;
  const int colour = code > 0 ? WHITE_INDEX : BLACK_INDEX;
  const Bitboard bit = Bit(square);
  const HashKey key = g_pieceKey[PieceKeyRow(code)][square];
  if (colour == WHITE_INDEX) {
    p.whitePieces ^= bit;
  } else {
    p.blackPieces ^= bit;
  }
  p.occupied ^= bit;
  p.hashKey ^= key;
  p.material[colour] -= kMaterial[type];
  if (type == KING) {
    p.kingSquare[colour] = -1;
    return;
  }
  p.pieceBitboards[CPosition::BitboardIndex(type, colour)] ^= bit;
  if (type == PAWN) p.pawnKey ^= key;
  p.pstSum[colour] -= PIECE_SQUARE_VALUE[type - 1][colour][square];
  p.minorCount[colour] -= kMinor[type];
  p.majorWeight[colour] -= kMajorWeight[type];
  p.pieceUnits[colour] -= kUnits[type];
}

[[gnu::always_inline]] inline void MoveMan(CPosition& p, int from, int to) {
  const PieceCode code = p.board[from];
  p.board[to] = code;
  p.board[from] = 0;
  if (code == 0) return;
  const int type = code > 0 ? code : -code;
  const int colour = code > 0 ? WHITE_INDEX : BLACK_INDEX;
  const Bitboard change = Bit(from) | Bit(to);
  const HashKey* keys = g_pieceKey[PieceKeyRow(code)];
  const HashKey key = keys[from] ^ keys[to];
  if (colour == WHITE_INDEX) {
    p.whitePieces ^= change;
  } else {
    p.blackPieces ^= change;
  }
  p.occupied ^= change;
  p.hashKey ^= key;
  if (type == KING) {
    p.kingSquare[colour] = to;
    return;
  }
  p.pieceBitboards[CPosition::BitboardIndex(type, colour)] ^= change;
  if (type == PAWN) p.pawnKey ^= key;
  const int* pst = PIECE_SQUARE_VALUE[type - 1][colour].data();
  p.pstSum[colour] += pst[to] - pst[from];
}

}  // namespace

void CPosition::PutPiece(int square, PieceCode code) { PutMan(*this, square, code); }
void CPosition::RemovePiece(int square) { RemoveMan(*this, square); }
void CPosition::MovePiece(int from, int to) { MoveMan(*this, from, to); }

void CPosition::SetCastleEpFlags(int flags) {
  if (flags == castleEpFlags) return;
  hashKey ^= g_flagsKey[castleEpFlags] ^ g_flagsKey[flags];
  castleEpFlags = flags;
}

void CPosition::SetSideToMove(std::uint8_t side) {
  if (side == sideToMove) return;
  hashKey ^= g_sideKey;
  sideToMove = side;
}

void CPosition::SetEnPassantFile(int file) {
  int flags = castleEpFlags & 0xF0;
  if (file != -1) flags |= file | EP_AVAILABLE;
  SetCastleEpFlags(flags);
}

int CPosition::GetEnPassantSquare() const {
  if ((castleEpFlags & EP_AVAILABLE) == 0) return -1;
  return (castleEpFlags & EP_FILE_MASK) + (sideToMove == WHITE ? 40 : 16);
}

void CPosition::Clear() {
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
  SetCastleEpFlags((castleEpFlags & 0x0F) | 0xF0);
  SetEnPassantFile(-1);
  SetSideToMove(WHITE);
  moveCount = 0;
  keyHistory[0] = hashKey;
  contemptHorizon = 80;
}

int CPosition::MakeMove(CMove move) {
  const std::uint32_t m = move.value;
  const int from = move.From();
  const int to = move.To();
  const int saved = castleEpFlags;
  int flags = saved;
  if (flags & 0x0F) flags &= 0xF0;

  if ((m & 0xFF8000) == 0) {
    if (move.Piece() == PAWN && (to - from == 16 || from - to == 16)) flags = (flags & 0xF0) | EP_AVAILABLE | (to & 7);
    MoveMan(*this, from, to);
    flags &= g_castleMask[to] & g_castleMask[from];
  } else if ((m & 0xFC0000) == 0) {
    RemoveMan(*this, to);
    MoveMan(*this, from, to);
    flags &= g_castleMask[to] & g_castleMask[from];
  } else if (const int promotion = move.Promotion(); promotion != 0) {
    const PieceCode code = sideToMove == WHITE ? promotion : -promotion;
    if (move.Captured() == 0) {
      RemoveMan(*this, from);
      PutMan(*this, to, code);
    } else {
      RemoveMan(*this, to);
      RemoveMan(*this, from);
      PutMan(*this, to, code);
      flags &= g_castleMask[to] & g_castleMask[from];
    }
  } else if (move.IsEnPassant()) {
    MoveMan(*this, from, to);
    RemoveMan(*this, sideToMove == WHITE ? to - 8 : to + 8);
  } else if (move.IsCastleKing()) {
    if (sideToMove == WHITE) {
      MoveMan(*this, E1, G1);
      MoveMan(*this, H1, F1);
      flags &= ~0xC0;
    } else {
      MoveMan(*this, E8, G8);
      MoveMan(*this, H8, F8);
      flags &= ~0x30;
    }
  } else {
    if (sideToMove == WHITE) {
      MoveMan(*this, E1, C1);
      MoveMan(*this, A1, D1);
      flags &= ~0xC0;
    } else {
      MoveMan(*this, E8, C8);
      MoveMan(*this, A8, D8);
      flags &= ~0x30;
    }
  }
  // Each intermediate flags change XORs the old key out and the new one in,
  // so one combined update gives the same key.
  SetCastleEpFlags(flags);

  hashKey ^= g_sideKey;
  sideToMove ^= 1;
  moveHistory[moveCount] = move;
  flagsHistory[moveCount] = saved;
  ++moveCount;
  keyHistory[moveCount] = hashKey;
  return saved;
}

void CPosition::UnmakeMove(CMove move, int savedFlags) {
  const std::uint32_t m = move.value;
  const int from = move.From();
  const int to = move.To();
  sideToMove ^= 1;
  hashKey ^= g_sideKey;
  const bool white = sideToMove == WHITE;

  if ((m & 0xFF8000) == 0) {
    MoveMan(*this, to, from);
  } else if ((m & 0xFC0000) == 0) {
    MoveMan(*this, to, from);
    PutMan(*this, to, white ? -move.Captured() : move.Captured());
  } else if (move.Promotion() != 0) {
    RemoveMan(*this, to);
    PutMan(*this, from, white ? PAWN : -PAWN);
    if (move.Captured() != 0) PutMan(*this, to, white ? -move.Captured() : move.Captured());
  } else if (move.IsEnPassant()) {
    MoveMan(*this, to, from);
    if (white) {
      PutMan(*this, to - 8, -PAWN);
    } else {
      PutMan(*this, to + 8, PAWN);
    }
  } else if (move.IsCastleKing()) {
    if (white) {
      MoveMan(*this, F1, H1);
      MoveMan(*this, G1, E1);
    } else {
      MoveMan(*this, F8, H8);
      MoveMan(*this, G8, E8);
    }
  } else {
    if (white) {
      MoveMan(*this, D1, A1);
      MoveMan(*this, C1, E1);
    } else {
      MoveMan(*this, D8, A8);
      MoveMan(*this, C8, E8);
    }
  }
  SetCastleEpFlags(savedFlags);
  --moveCount;
}

void CPosition::MakeNullMove() {
  const int saved = castleEpFlags;
  SetCastleEpFlags(saved & 0xF0);
  hashKey ^= g_sideKey;
  sideToMove ^= 1;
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
  std::memcpy(moveHistory, source.moveHistory, sizeof(CMove) * moveCount);
  std::memcpy(flagsHistory, source.flagsHistory, sizeof(int) * moveCount);
  std::memcpy(keyHistory, source.keyHistory, sizeof(HashKey) * (moveCount + 1));
  contemptHorizon = 0;
}

int CPosition::GetGameMoves(CMove* out) const {
  for (int i = 0; i < moveCount; ++i) out[i] = moveHistory[i];
  return moveCount;
}
