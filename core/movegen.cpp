/*
 * Writes pseudo-legal moves for the side to move into a caller's buffer and vets stored moves
 * against the board. Each generator is templated on colour, walks men and targets in the
 * generation_order sequence, and returns how many moves it wrote. The public entry points pick the
 * instantiation from sideToMove and pass the count through CheckedMoveCount. IsPseudoLegal tests a
 * move taken from elsewhere, such as a killer, and RemoveIllegalMoves filters a list through
 * LeavesKingSafe.
 */
#include "core/movegen.h"

#include "core/attacks.h"
#include "core/bitboard.h"
#include "core/generation_order.h"
#include "core/tables.h"

namespace {

using generation_order::PopNext;
using generation_order::WritePromotions;

// Bit n is square n, so a1 is bit 0, rank 1 is the low byte, and file a is the lowest bit of each
// byte.
constexpr Bitboard FILE_A = 0x0101010101010101ULL;
constexpr Bitboard FILE_H = 0x8080808080808080ULL;
constexpr Bitboard RANK_1 = 0x00000000000000FFULL;
constexpr Bitboard RANK_2 = 0x000000000000FF00ULL;
constexpr Bitboard RANK_3 = 0x0000000000FF0000ULL;
constexpr Bitboard RANK_6 = 0x0000FF0000000000ULL;
constexpr Bitboard RANK_7 = 0x00FF000000000000ULL;
constexpr Bitboard RANK_8 = 0xFF00000000000000ULL;

// Piece codes are signed by colour; the absolute value is the type a move stores, 0 for empty.
inline int TypeOn(const CPosition& position, int square) {
  const int code = position.board[square];
  return code < 0 ? -code : code;
}

// Pawn captures along one diagonal: `shift` is the to - from offset.
template <bool White, int Shift>
CMove* PawnCaptures(const CPosition& position, CMove* out, Bitboard pawns, Bitboard targets) {
  constexpr Bitboard lastRank = White ? RANK_8 : RANK_1;
  // Shifting the pawn set by Shift gives the squares it attacks. For white, 7 from e4 (28) reaches
  // d5 (35) and 9 reaches f5 (37). Callers drop file-a pawns for the left-hand shift and file-h
  // pawns for the right-hand one, so nothing wraps onto the far edge.
  Bitboard set = Shift > 0 ? (pawns << Shift) & targets : (pawns >> -Shift) & targets;
  while (set) {
    const int to = PopNext<White>(set);
    const int from = to - Shift;
    const int captured = TypeOn(position, to);
    // A last-rank target yields four promotions and an occupied target a capture. An empty target
    // can only be the en passant square, which is recorded with PAWN as the captured type.
    if (g_squareMask[to] & lastRank) {
      out = WritePromotions(out, from, to, captured);
    } else if (captured != 0) {
      *out++ = CMove::Make(from, to, PAWN, captured);
    } else {
      *out++ = CMove::Make(from, to, PAWN, PAWN, 0, MOVE_EN_PASSANT);
    }
  }
  return out;
}

template <bool White>
CMove* TargetMoves(const CPosition& position, CMove* out, int from, int piece, Bitboard targets) {
  while (targets) {
    const int to = PopNext<White>(targets);
    *out++ = CMove::Make(from, to, piece, TypeOn(position, to));
  }
  return out;
}

template <bool White>
int GenerateCaptures(const CPosition& position, CMove* moves) {
  constexpr int us = White ? WHITE_INDEX : BLACK_INDEX;
  const Bitboard enemy = White ? position.blackPieces : position.whitePieces;
  const Bitboard occupied = position.occupied;
  const Bitboard pawns = position.Pieces(PAWN, us);
  CMove* out = moves;

  // Promotions by a push, before any capture.
  Bitboard pushes = White ? ((pawns & RANK_7) << 8) & ~occupied : ((pawns & RANK_2) >> 8) & ~occupied;
  // Promotion pushes are written here only; PawnPushes leaves out the pawns that would make them.
  while (pushes) {
    const int to = PopNext<White>(pushes);
    out = WritePromotions(out, White ? to - 8 : to + 8, to, 0);
  }

  Bitboard targets = enemy;
  const int epSquare = position.GetEnPassantSquare();
  // The en passant square joins the targets only when it is empty, and every other target is an
  // enemy man.
  if (epSquare >= 0) targets |= g_squareMask[epSquare] & ~occupied;
  if constexpr (White) {
    out = PawnCaptures<true, 7>(position, out, pawns & ~FILE_A, targets);
    out = PawnCaptures<true, 9>(position, out, pawns & ~FILE_H, targets);
  } else {
    out = PawnCaptures<false, -9>(position, out, pawns & ~FILE_A, targets);
    out = PawnCaptures<false, -7>(position, out, pawns & ~FILE_H, targets);
  }

  // Piece captures follow in the fixed order knights, bishops, rooks, queens, king, onto
  // enemy-occupied squares only.
  for (Bitboard set = position.Pieces(KNIGHT, us); set;) {
    const int from = PopNext<White>(set);
    out = TargetMoves<White>(position, out, from, KNIGHT, g_knightAttacks[from] & enemy);
  }
  for (Bitboard set = position.Pieces(BISHOP, us); set;) {
    const int from = PopNext<White>(set);
    out = TargetMoves<White>(position, out, from, BISHOP, BishopAttacks(from, occupied) & enemy);
  }
  for (Bitboard set = position.Pieces(ROOK, us); set;) {
    const int from = PopNext<White>(set);
    out = TargetMoves<White>(position, out, from, ROOK, RookAttacks(from, occupied) & enemy);
  }
  for (Bitboard set = position.Pieces(QUEEN, us); set;) {
    const int from = PopNext<White>(set);
    const Bitboard attacks = RookAttacks(from, occupied) | BishopAttacks(from, occupied);
    out = TargetMoves<White>(position, out, from, QUEEN, attacks & enemy);
  }
  const int king = position.kingSquare[us];
  // A kingSquare below 0 means no king is recorded, and then no king moves are written.
  if (king >= 0) out = TargetMoves<White>(position, out, king, KING, g_kingAttacks[king] & enemy);
  return static_cast<int>(out - moves);
}

// Quiet moves along the constant ray lists; each ray stops at the first man.
inline CMove* RayListMoves(const CPosition& position, CMove* out, int from, int piece, const int (*rays)[9]) {
  // Each ray holds up to nine squares and ends at its first negative entry; the list ends at a ray
  // whose first entry is negative. A walk stops on the first occupied square without writing it,
  // so only quiet moves result.
  for (; rays[0][0] >= 0; ++rays) {
    for (const int* to = rays[0]; *to >= 0 && position.board[*to] == 0; ++to) {
      *out++ = CMove::Make(from, *to, piece);
    }
  }
  return out;
}

inline CMove* TargetListMoves(const CPosition& position, CMove* out, int from, int piece, const int* targets) {
  // The list ends at its first negative entry, and occupied targets are skipped.
  for (; *targets >= 0; ++targets) {
    if (position.board[*targets] == 0) *out++ = CMove::Make(from, *targets, piece);
  }
  return out;
}

template <bool White>
CMove* PawnPushes(const CPosition& position, CMove* out) {
  constexpr int us = White ? WHITE_INDEX : BLACK_INDEX;
  constexpr int step = White ? 8 : -8;
  constexpr Bitboard startRank = White ? RANK_2 : RANK_7;
  Bitboard pawns = position.Pieces(PAWN, us) & ~(White ? RANK_7 : RANK_2);
  while (pawns) {
    const int from = PopNext<White>(pawns);
    const int to = from + step;
    if (position.board[to] != 0) continue;
    *out++ = CMove::Make(from, to, PAWN);
    // A double step needs the start rank and both squares empty: a white pawn on e2 (12) needs e3
    // (20) and e4 (28) free.
    if ((g_squareMask[from] & startRank) && position.board[to + step] == 0) {
      *out++ = CMove::Make(from, to + step, PAWN);
    }
  }
  return out;
}

template <bool White>
int GenerateNonCaptures(const CPosition& position, CMove* moves) {
  constexpr int us = White ? WHITE_INDEX : BLACK_INDEX;
  constexpr int enemySide = White ? BLACK : WHITE;
  // base is the first square of the side's back rank: base + 4 is the king's home, and base + 5
  // and base + 6 are the king-side path.
  constexpr int base = White ? 0 : 56;
  // Releases up to 8.32 wrote the pawn pushes after the king's moves, and
  // those up to 7.51 tested d1 and c1 for the queen-side castling path.
  constexpr bool pawnsLast = RELEASE <= 832;
  constexpr int queenSideFirstTest = RELEASE <= 751 ? base + 3 : base + 4;
  constexpr int queenSideSecondTest = RELEASE <= 751 ? base + 2 : base + 3;
  const int* board = position.board;
  CMove* out = moves;

  const int flags = position.castleEpFlags;
  // King-side castling needs the right, empty f and g squares, and neither the king's square nor f
  // attacked.
  if ((flags & (White ? CASTLE_WHITE_KING : CASTLE_BLACK_KING)) && board[base + 5] == 0 && board[base + 6] == 0 &&
      !position.IsSquareAttacked(base + 4, enemySide) && !position.IsSquareAttacked(base + 5, enemySide)) {
    *out++ = White ? WHITE_CASTLE_KING_MOVE : BLACK_CASTLE_KING_MOVE;
  }
  if ((flags & (White ? CASTLE_WHITE_QUEEN : CASTLE_BLACK_QUEEN)) && board[base + 1] == 0 && board[base + 2] == 0 &&
      board[base + 3] == 0 && !position.IsSquareAttacked(queenSideFirstTest, enemySide) &&
      !position.IsSquareAttacked(queenSideSecondTest, enemySide)) {
    *out++ = White ? WHITE_CASTLE_QUEEN_MOVE : BLACK_CASTLE_QUEEN_MOVE;
  }

  // pawnsLast only moves the pushes to after the king's moves; the set of moves is the same.
  if constexpr (!pawnsLast) out = PawnPushes<White>(position, out);
  for (Bitboard set = position.Pieces(KNIGHT, us); set;) {
    const int from = PopNext<White>(set);
    out = TargetListMoves(position, out, from, KNIGHT, g_knightTargets[from]);
  }
  for (Bitboard set = position.Pieces(BISHOP, us); set;) {
    const int from = PopNext<White>(set);
    out = RayListMoves(position, out, from, BISHOP, g_bishopRayLists[from]);
  }
  for (Bitboard set = position.Pieces(ROOK, us); set;) {
    const int from = PopNext<White>(set);
    out = RayListMoves(position, out, from, ROOK, g_rookRayLists[from]);
  }
  for (Bitboard set = position.Pieces(QUEEN, us); set;) {
    const int from = PopNext<White>(set);
    out = RayListMoves(position, out, from, QUEEN, g_rookRayLists[from]);
    out = RayListMoves(position, out, from, QUEEN, g_bishopRayLists[from]);
  }
  const int king = position.kingSquare[us];
  if (king >= 0) out = TargetListMoves(position, out, king, KING, g_kingTargets[king]);
  if constexpr (pawnsLast) out = PawnPushes<White>(position, out);
  return static_cast<int>(out - moves);
}

template <bool White>
int GenerateEvasionsFor(const CPosition& position, CMove* moves) {
  constexpr int us = White ? WHITE_INDEX : BLACK_INDEX;
  constexpr int them = us ^ 1;
  constexpr int enemySide = White ? BLACK : WHITE;
  constexpr PieceCode ownPawn = White ? PAWN : -PAWN;
  const int king = position.kingSquare[us];
  const Bitboard occupied = position.occupied;
  const Bitboard own = White ? position.whitePieces : position.blackPieces;
  CMove* out = moves;

  // Checkers.
  const Bitboard kingBit = g_squareMask[king];
  Bitboard pawnCheckers = 0;
  // The squares an enemy pawn could check from are found by shifting the king's bit as an own pawn
  // capture would. A white king above square 47 is skipped, since that pawn would have to stand on
  // the eighth rank.
  if (White ? king <= 47 : king >= 16) {
    const Bitboard from = White ? ((kingBit & ~FILE_A) << 7) | ((kingBit & ~FILE_H) << 9)
                                : ((kingBit & ~FILE_A) >> 9) | ((kingBit & ~FILE_H) >> 7);
    pawnCheckers = from & position.Pieces(PAWN, them);
  }
  const Bitboard enemyQueens = position.Pieces(QUEEN, them);
  // Sliding checkers come from bishop and rook attacks cast from the king over the current
  // occupancy; queens count for both. An adjacent enemy king is also counted.
  const Bitboard sliderCheckers =
      (BishopAttacks(king, occupied) & (position.Pieces(BISHOP, them) | enemyQueens)) |
      (RookAttacks(king, occupied) & (position.Pieces(ROOK, them) | enemyQueens));
  Bitboard checkers = pawnCheckers | (g_knightAttacks[king] & position.Pieces(KNIGHT, them)) | sliderCheckers;
  const int enemyKing = position.kingSquare[them];
  if (enemyKing >= 0 && (g_kingAttacks[king] & g_squareMask[enemyKing])) checkers |= g_squareMask[enemyKing];
  // With no checker nothing is written, so this generator yields moves only in check.
  if (checkers == 0) return 0;

  const int count = PopCount(checkers);
  // The lowest checker is first; with two checkers, the highest is second.
  const int first = LowestSquare(checkers);
  const int firstType = TypeOn(position, first);
  // A pawn checker has no line, so direction1 stays -1. A second checker's line is used only when
  // it is neither pawn nor knight.
  const int direction1 = firstType == PAWN ? -1 : g_direction[king][first];
  int direction2 = -1;
  if (count == 2) {
    const int second = HighestSquare(checkers);
    const int secondType = TypeOn(position, second);
    if (secondType != PAWN && secondType != KNIGHT) direction2 = g_direction[king][second];
  }

  // King moves, except steps along a checking line away from its slider
  // (the king's own body hides that square from the slider now).
  for (Bitboard targets = g_kingAttacks[king] & ~own; targets;) {
    const int to = PopNext<White>(targets);
    const int step = g_direction[king][to];
    if (direction1 != -1 && g_oppositeDirection[direction1][step]) continue;
    if (direction2 != -1 && g_oppositeDirection[direction2][step]) continue;
    // The attack test runs with the king still on its square, which is why the direction tests
    // above come first.
    if (position.IsSquareAttacked(to, enemySide)) continue;
    *out++ = CMove::Make(king, to, KING, TypeOn(position, to));
  }
  // With two checkers only king moves can answer, so the rest is skipped.
  if (count != 1) return static_cast<int>(out - moves);

  // Pawn captures of the checker, en passant included.
  const int epSquare = position.GetEnPassantSquare();
  const int behind = White ? first + 8 : first - 8;
  const bool lastRank = White ? first >= 56 : first < 8;
  // A white pawn captures from the rank below the checker, so a checker under square 16 cannot be
  // taken this way; black mirrors this above square 47.
  if (White ? first >= 16 : first <= 47) {
    const int file = first & 7;
    // sides[0] pairs the diagonal source and the square beside the checker on the file to its
    // left; sides[1] does the same on the right. present drops the side that would leave the
    // board.
    const int sides[2][2] = {{White ? first - 9 : first + 7, first - 1}, {White ? first - 7 : first + 9, first + 1}};
    const bool present[2] = {file != 0, file != 7};
    for (int side = 0; side < 2; ++side) {
      if (!present[side]) continue;
      const int from = sides[side][0];
      if (position.board[from] == ownPawn && !position.IsPinned(from)) {
        if (lastRank) {
          out = WritePromotions(out, from, first, firstType);
        } else {
          *out++ = CMove::Make(from, first, PAWN, firstType);
        }
      }
      const int beside = sides[side][1];
      // This applies when the checker is the pawn that just double-stepped: the en passant square
      // lies right behind it, and an own unpinned pawn beside it captures onto that square.
      if (epSquare == behind && position.board[beside] == ownPawn && !position.IsPinned(beside)) {
        *out++ = CMove::Make(beside, epSquare, PAWN, PAWN, 0, MOVE_EN_PASSANT);
      }
    }
  }

  const bool slider = firstType == BISHOP || firstType == ROOK || firstType == QUEEN;
  // Only a slider's check can be blocked; for any other checker between stays 0, leaving just
  // captures of the checker.
  const Bitboard between = slider ? g_between[king][first] : 0;

  // Blocking pushes: double steps first, then single steps.
  if (between) {
    const Bitboard pawns = position.Pieces(PAWN, us);
    const Bitboard single = White ? (pawns << 8) & ~occupied : (pawns >> 8) & ~occupied;
    // Double steps are built from single-step squares on the third rank (sixth for black), so both
    // squares must be empty: a white pawn on d2 blocks on d4 only with d3 and d4 free.
    Bitboard doubles = White ? ((single & RANK_3) << 8) & ~occupied & between
                             : ((single & RANK_6) >> 8) & ~occupied & between;
    while (doubles) {
      const int to = PopNext<White>(doubles);
      const int from = White ? to - 16 : to + 16;
      if (!position.IsPinned(from)) *out++ = CMove::Make(from, to, PAWN);
    }
    Bitboard singles = single & between;
    while (singles) {
      const int to = PopNext<White>(singles);
      const int from = White ? to - 8 : to + 8;
      if (position.IsPinned(from)) continue;
      // A blocking push onto a back rank promotes and is written as four moves.
      if (g_squareMask[to] & (RANK_1 | RANK_8)) {
        out = WritePromotions(out, from, to, 0);
      } else {
        *out++ = CMove::Make(from, to, PAWN);
      }
    }
  }

  // Pieces capturing the checker or blocking its line.
  const Bitboard targets = g_squareMask[first] | between;
  // Each unpinned piece may take the checker or move onto a square between it and the king.
  // TargetMoves records the checker's type as captured and 0 on empty squares.
  for (Bitboard set = position.Pieces(KNIGHT, us); set;) {
    const int from = PopNext<White>(set);
    const Bitboard reach = g_knightAttacks[from] & targets;
    if (reach && !position.IsPinned(from)) out = TargetMoves<White>(position, out, from, KNIGHT, reach);
  }
  for (Bitboard set = position.Pieces(BISHOP, us); set;) {
    const int from = PopNext<White>(set);
    const Bitboard reach = BishopAttacks(from, occupied) & targets;
    if (reach && !position.IsPinned(from)) out = TargetMoves<White>(position, out, from, BISHOP, reach);
  }
  for (Bitboard set = position.Pieces(ROOK, us); set;) {
    const int from = PopNext<White>(set);
    const Bitboard reach = RookAttacks(from, occupied) & targets;
    if (reach && !position.IsPinned(from)) out = TargetMoves<White>(position, out, from, ROOK, reach);
  }
  for (Bitboard set = position.Pieces(QUEEN, us); set;) {
    const int from = PopNext<White>(set);
    const Bitboard reach = (RookAttacks(from, occupied) | BishopAttacks(from, occupied)) & targets;
    if (reach && !position.IsPinned(from)) out = TargetMoves<White>(position, out, from, QUEEN, reach);
  }
  return static_cast<int>(out - moves);
}

}  // namespace

int GENERATE_CAPTURES(const CPosition& position, CMove* moves) {
  return CheckedMoveCount(position.sideToMove == WHITE ? GenerateCaptures<true>(position, moves)
                                                       : GenerateCaptures<false>(position, moves));
}

int GENERATE_NON_CAPTURES(const CPosition& position, CMove* moves) {
  return CheckedMoveCount(position.sideToMove == WHITE ? GenerateNonCaptures<true>(position, moves)
                                                       : GenerateNonCaptures<false>(position, moves));
}

int CPosition::GenerateEvasions(CMove* moves) const {
  return CheckedMoveCount(sideToMove == WHITE ? GenerateEvasionsFor<true>(*this, moves)
                                              : GenerateEvasionsFor<false>(*this, moves));
}

// Checks a move from elsewhere against the current board. It rejects the null move and any move
// whose from-square does not hold a man of the side to move.
bool CPosition::IsPseudoLegal(CMove move, bool inCheck) const {
  if (move.IsNull()) return false;
  const bool white = sideToMove == WHITE;
  const int from = move.From();
  const int to = move.To();
  const int fromCode = board[from];
  if (white ? fromCode <= 0 : fromCode >= 0) return false;
  const PieceCode ownRook = white ? ROOK : -ROOK;
  const PieceCode ownKing = white ? KING : -KING;
  const int base = white ? 0 : 56;
  const int enemySide = white ? BLACK : WHITE;

  if (move.IsCastleKing()) {
    // Castling is refused in check or without the right. The king and rook must be at home with
    // the path empty, and f (d for queen side) must not be attacked.
    if (inCheck || (castleEpFlags & (white ? CASTLE_WHITE_KING : CASTLE_BLACK_KING)) == 0) return false;
    if (board[base + 4] != ownKing || board[base + 5] != 0 || board[base + 6] != 0) return false;
    if (board[base + 7] != ownRook) return false;
    return !IsSquareAttacked(base + 5, enemySide);
  }
  if (move.IsCastleQueen()) {
    if (inCheck || (castleEpFlags & (white ? CASTLE_WHITE_QUEEN : CASTLE_BLACK_QUEEN)) == 0) return false;
    if (board[base + 4] != ownKing || board[base + 3] != 0 || board[base + 2] != 0) return false;
    return board[base + 1] == 0 && board[base] == ownRook && !IsSquareAttacked(base + 3, enemySide);
  }
  const PieceCode ownPawn = white ? PAWN : -PAWN;
  if (move.IsEnPassant()) {
    // En passant is accepted only by an own pawn onto the current en passant square, which must be
    // empty.
    return fromCode == ownPawn && board[to] == 0 && to == GetEnPassantSquare();
  }
  const int captured = move.Captured();
  const int toCode = board[to];
  // A stated capture must find an enemy man of exactly that type on the target, and never a king.
  const bool enemyOfType = captured != 0 && captured != KING && toCode == (white ? -captured : captured);
  if (move.Promotion() != 0) {
    if (fromCode != ownPawn) return false;
    return captured == 0 ? toCode == 0 : enemyOfType;
  }
  const int piece = move.Piece();
  if (fromCode != (white ? piece : -piece)) return false;
  if (captured != 0 ? !enemyOfType : toCode != 0) return false;
  // Sliders need the squares between from and to empty, and a pawn double step needs the square it
  // passes.
  if ((piece == BISHOP || piece == ROOK || piece == QUEEN) && (g_between[from][to] & occupied)) return false;
  if (piece == PAWN && to == (white ? from + 16 : from - 16) && board[white ? from + 8 : from - 8] != 0) return false;
  return true;
}

// Each move tested adds one to nodes. An illegal move is removed by shifting the tail down,
// keeping the order. With three moves and the second illegal, moves[1] takes moves[2], 2 is
// returned, and nodes grows by 3.
int RemoveIllegalMoves(CPosition& position, CMove* moves, int count, int& nodes) {
  int i = 0;
  while (i < count) {
    ++nodes;
    if (LeavesKingSafe(position, moves[i])) {
      ++i;
      continue;
    }
    for (int j = i + 1; j < count; ++j) moves[j - 1] = moves[j];
    --count;
  }
  return count;
}
