/*
 * Move generators that walk precomputed target lists and ray lists over the signed mailbox board:
 * positive codes for white, negative for black, zero for empty. Quiet moves are the exception and
 * come from attack bitboards. Each side-specific template writes moves from the pointer it is
 * given and returns the new end. The public wrappers choose the template by side to move and pass
 * the count through CheckedMoveCount. Captures carry the victim's unsigned type.
 */
#include "releases/r7_51/list_generators.h"

#include "core/attacks.h"
#include "core/bitboard.h"
#include "core/generation_order.h"
#include "core/movegen.h"
#include "core/tables.h"

namespace {

using generation_order::PopNext;
using generation_order::WritePromotions;

// Bit n is square n, so a1 is bit 0 and rank 1 is bits 0 to 7.
constexpr Bitboard RANK_2 = 0x000000000000FF00ULL;
constexpr Bitboard RANK_7 = 0x00FF000000000000ULL;
constexpr Bitboard RANK_1 = 0x00000000000000FFULL;
constexpr Bitboard RANK_8 = 0xFF00000000000000ULL;

template <bool White>
inline bool IsEnemy(int code) {
  // An empty square (code 0) is an enemy of neither side.
  return White ? code < 0 : code > 0;
}

// Turns a signed code into its piece type, for example -ROOK into ROOK.
inline int TypeOf(int code) { return code < 0 ? -code : code; }

// King-side castling needs f1 and g1 empty and neither e1 nor f1 attacked;
// queen-side b1, c1 and d1 empty and neither d1 nor c1 attacked (black: the
// same squares on rank 8). The king's target on the king side is left to
// the legality test.
template <bool White>
CMove* Castling(const CPosition& position, CMove* out) {
  // base is the first square of the home rank: 0 (a1) for white, 56 (a8) for black. base+4 is the
  // king's file.
  constexpr int base = White ? 0 : 56;
  constexpr int enemySide = White ? BLACK : WHITE;
  const int* board = position.board;
  const int flags = position.castleEpFlags;
  // For white this tests f1 (5) and g1 (6) for being empty, and e1 (4) and f1 (5) for attack by
  // black.
  if ((flags & (White ? CASTLE_WHITE_KING : CASTLE_BLACK_KING)) && board[base + 5] == 0 && board[base + 6] == 0 &&
      !position.IsSquareAttacked(base + 4, enemySide) && !position.IsSquareAttacked(base + 5, enemySide)) {
    *out++ = White ? WHITE_CASTLE_KING_MOVE : BLACK_CASTLE_KING_MOVE;
  }
  // b1 (base+1) only has to be empty; it is not tested for attack.
  if ((flags & (White ? CASTLE_WHITE_QUEEN : CASTLE_BLACK_QUEEN)) && board[base + 1] == 0 && board[base + 2] == 0 &&
      board[base + 3] == 0 && !position.IsSquareAttacked(base + 3, enemySide) &&
      !position.IsSquareAttacked(base + 2, enemySide)) {
    *out++ = White ? WHITE_CASTLE_QUEEN_MOVE : BLACK_CASTLE_QUEEN_MOVE;
  }
  return out;
}

// --- List walks -------------------------------------------------------------

// Every empty or enemy-held target of a list (knight, king).
template <bool White>
inline CMove* TargetListAll(const int* board, CMove* out, int from, int piece, const int* targets) {
  // A target list ends at its first negative entry.
  for (; *targets >= 0; ++targets) {
    const int code = board[*targets];
    if (code == 0) {
      *out++ = CMove::Make(from, *targets, piece);
    } else if (IsEnemy<White>(code)) {
      *out++ = CMove::Make(from, *targets, piece, TypeOf(code));
    }
  }
  return out;
}

template <bool White>
inline CMove* TargetListCaptures(const int* board, CMove* out, int from, int piece, const int* targets) {
  for (; *targets >= 0; ++targets) {
    const int code = board[*targets];
    if (IsEnemy<White>(code)) *out++ = CMove::Make(from, *targets, piece, TypeOf(code));
  }
  return out;
}

// Each ray: the empty squares in turn, then the first man when he is an enemy.
template <bool White>
inline CMove* RayListAll(const int* board, CMove* out, int from, int piece, const int (*rays)[9]) {
  // The list of rays ends at a ray whose first entry is negative. Each ray holds up to eight
  // squares plus its terminator.
  for (; rays[0][0] >= 0; ++rays) {
    for (const int* to = rays[0]; *to >= 0; ++to) {
      const int code = board[*to];
      if (code == 0) {
        *out++ = CMove::Make(from, *to, piece);
        continue;
      }
      if (IsEnemy<White>(code)) *out++ = CMove::Make(from, *to, piece, TypeOf(code));
      // The walk stops at the first man of either colour; only an enemy adds a capture.
      break;
    }
  }
  return out;
}

template <bool White>
inline CMove* RayListCaptures(const int* board, CMove* out, int from, int piece, const int (*rays)[9]) {
  for (; rays[0][0] >= 0; ++rays) {
    for (const int* to = rays[0]; *to >= 0; ++to) {
      const int code = board[*to];
      // Empty squares are skipped without a move, so only the first man on the ray is looked at.
      if (code == 0) continue;
      if (IsEnemy<White>(code)) *out++ = CMove::Make(from, *to, piece, TypeOf(code));
      break;
    }
  }
  return out;
}

// A pawn's two diagonal captures (towards the a-file, then the h-file) and
// its en passant captures in the same order.
template <bool White>
inline CMove* PawnCaptures(const int* board, CMove* out, int from, int epSquare) {
  // For white, +7 steps up and towards the a-file (e4=28 to d5=35) and +9 steps towards the
  // h-file. Black mirrors this with -9 and -7.
  constexpr int towardsA = White ? 7 : -9;
  constexpr int towardsH = White ? 9 : -7;
  const int file = from & 7;
  const auto capture = [&](int to) {
    const int code = board[to];
    if (!IsEnemy<White>(code)) return;
    // A capture onto the last rank is written as promotions that carry the victim's type.
    if (White ? to >= 56 : to < 8) {
      out = WritePromotions(out, from, to, TypeOf(code));
    } else {
      *out++ = CMove::Make(from, to, PAWN, TypeOf(code));
    }
  };
  // The file tests keep a diagonal from wrapping onto the far file of the next rank.
  if (file != 0) capture(from + towardsA);
  if (file != 7) capture(from + towardsH);
  // A negative square means there is no en passant. An en passant move records PAWN as its victim.
  if (epSquare >= 0) {
    if (file != 0 && epSquare == from + towardsA) *out++ = CMove::Make(from, epSquare, PAWN, PAWN, 0, MOVE_EN_PASSANT);
    if (file != 7 && epSquare == from + towardsH) *out++ = CMove::Make(from, epSquare, PAWN, PAWN, 0, MOVE_EN_PASSANT);
  }
  return out;
}

template <bool White>
int AllMoves(const CPosition& position, CMove* moves) {
  constexpr int us = White ? WHITE_INDEX : BLACK_INDEX;
  constexpr int step = White ? 8 : -8;
  const int* board = position.board;
  // The list is built in this order: castling, knights, bishops, rooks, queens (rook rays, then
  // bishop rays), pawns, and finally the king.
  CMove* out = Castling<White>(position, moves);

  for (Bitboard set = position.Pieces(KNIGHT, us); set;) {
    const int from = PopNext<White>(set);
    out = TargetListAll<White>(board, out, from, KNIGHT, g_knightTargets[from]);
  }
  for (Bitboard set = position.Pieces(BISHOP, us); set;) {
    const int from = PopNext<White>(set);
    out = RayListAll<White>(board, out, from, BISHOP, g_bishopRayLists[from]);
  }
  for (Bitboard set = position.Pieces(ROOK, us); set;) {
    const int from = PopNext<White>(set);
    out = RayListAll<White>(board, out, from, ROOK, g_rookRayLists[from]);
  }
  for (Bitboard set = position.Pieces(QUEEN, us); set;) {
    const int from = PopNext<White>(set);
    out = RayListAll<White>(board, out, from, QUEEN, g_rookRayLists[from]);
    out = RayListAll<White>(board, out, from, QUEEN, g_bishopRayLists[from]);
  }

  const int epSquare = position.GetEnPassantSquare();
  for (Bitboard set = position.Pieces(PAWN, us); set;) {
    const int from = PopNext<White>(set);
    const int to = from + step;
    // A push needs an empty square ahead. A double push also needs the second square ahead empty;
    // for example, a white pawn on e2 (12) goes to 20, then 28.
    if (board[to] == 0) {
      if (White ? to >= 56 : to < 8) {
        out = WritePromotions(out, from, to, 0);
      } else {
        *out++ = CMove::Make(from, to, PAWN);
        // White's second rank is squares 8 to 15, which is why the test is from < 16; black's is
        // 48 to 55.
        const bool secondRank = White ? from < 16 : from >= 48;
        if (secondRank && board[to + step] == 0) *out++ = CMove::Make(from, to + step, PAWN);
      }
    }
    out = PawnCaptures<White>(board, out, from, epSquare);
  }

  const int king = position.kingSquare[us];
  // A negative king square means the side has no king, and its moves are skipped.
  if (king >= 0) out = TargetListAll<White>(board, out, king, KING, g_kingTargets[king]);
  return static_cast<int>(out - moves);
}

template <bool White>
int Captures(const CPosition& position, CMove* moves) {
  constexpr int us = White ? WHITE_INDEX : BLACK_INDEX;
  constexpr int step = White ? 8 : -8;
  const int* board = position.board;
  CMove* out = moves;

  const int epSquare = position.GetEnPassantSquare();
  for (Bitboard set = position.Pieces(PAWN, us); set;) {
    const int from = PopNext<White>(set);
    const int to = from + step;
    // Pushes onto the last rank count as captures here, with victim 0, so QuietMoves leaves them
    // out.
    if ((White ? to >= 56 : to < 8) && board[to] == 0) out = WritePromotions(out, from, to, 0);
    out = PawnCaptures<White>(board, out, from, epSquare);
  }
  for (Bitboard set = position.Pieces(KNIGHT, us); set;) {
    const int from = PopNext<White>(set);
    out = TargetListCaptures<White>(board, out, from, KNIGHT, g_knightTargets[from]);
  }
  for (Bitboard set = position.Pieces(BISHOP, us); set;) {
    const int from = PopNext<White>(set);
    out = RayListCaptures<White>(board, out, from, BISHOP, g_bishopRayLists[from]);
  }
  for (Bitboard set = position.Pieces(ROOK, us); set;) {
    const int from = PopNext<White>(set);
    out = RayListCaptures<White>(board, out, from, ROOK, g_rookRayLists[from]);
  }
  for (Bitboard set = position.Pieces(QUEEN, us); set;) {
    const int from = PopNext<White>(set);
    out = RayListCaptures<White>(board, out, from, QUEEN, g_rookRayLists[from]);
    out = RayListCaptures<White>(board, out, from, QUEEN, g_bishopRayLists[from]);
  }
  const int king = position.kingSquare[us];
  if (king >= 0) out = TargetListCaptures<White>(board, out, king, KING, g_kingTargets[king]);
  return static_cast<int>(out - moves);
}

// --- Attack sets --------------------------------------------------------------

template <bool White>
inline CMove* QuietTargets(CMove* out, int from, int piece, Bitboard targets) {
  while (targets) *out++ = CMove::Make(from, PopNext<White>(targets), piece);
  return out;
}

template <bool White>
int QuietMoves(const CPosition& position, CMove* moves) {
  constexpr int us = White ? WHITE_INDEX : BLACK_INDEX;
  const Bitboard occupied = position.occupied;
  // Only empty squares are targets, so no captures reach this list.
  const Bitboard empty = ~occupied;
  // Castling is placed first in the quiet list too. Pawns come last, with all double pushes before
  // any single push.
  CMove* out = Castling<White>(position, moves);

  for (Bitboard set = position.Pieces(KNIGHT, us); set;) {
    const int from = PopNext<White>(set);
    out = QuietTargets<White>(out, from, KNIGHT, g_knightAttacks[from] & empty);
  }
  for (Bitboard set = position.Pieces(BISHOP, us); set;) {
    const int from = PopNext<White>(set);
    out = QuietTargets<White>(out, from, BISHOP, BishopAttacks(from, occupied) & empty);
  }
  for (Bitboard set = position.Pieces(ROOK, us); set;) {
    const int from = PopNext<White>(set);
    out = QuietTargets<White>(out, from, ROOK, RookAttacks(from, occupied) & empty);
  }
  for (Bitboard set = position.Pieces(QUEEN, us); set;) {
    const int from = PopNext<White>(set);
    // A queen's targets are the union of the rook and bishop attack sets from its square.
    const Bitboard attacks = RookAttacks(from, occupied) | BishopAttacks(from, occupied);
    out = QuietTargets<White>(out, from, QUEEN, attacks & empty);
  }
  const int king = position.kingSquare[us];
  if (king >= 0) out = QuietTargets<White>(out, king, KING, g_kingAttacks[king] & empty);

  const Bitboard pawns = position.Pieces(PAWN, us);
  if constexpr (White) {
    // A pawn on rank 2 is shifted up twice and must land on an empty square both times: e2 (12) to
    // 20, then to 28.
    Bitboard doubles = ((((pawns & RANK_2) << 8) & empty) << 8) & empty;
    while (doubles) {
      const int to = PopNext<true>(doubles);
      *out++ = CMove::Make(to - 16, to, PAWN);
    }
    // Rank 8 is masked out because push promotions belong to the capture list.
    Bitboard singles = (pawns << 8) & empty & ~RANK_8;
    while (singles) {
      const int to = PopNext<true>(singles);
      *out++ = CMove::Make(to - 8, to, PAWN);
    }
  } else {
    // This is the black mirror: pawns on rank 7 shift down, and the origin is recovered with to+16
    // or to+8.
    Bitboard doubles = ((((pawns & RANK_7) >> 8) & empty) >> 8) & empty;
    while (doubles) {
      const int to = PopNext<false>(doubles);
      *out++ = CMove::Make(to + 16, to, PAWN);
    }
    Bitboard singles = (pawns >> 8) & empty & ~RANK_1;
    while (singles) {
      const int to = PopNext<false>(singles);
      *out++ = CMove::Make(to + 8, to, PAWN);
    }
  }
  return static_cast<int>(out - moves);
}

}  // namespace

// Each wrapper dispatches on the side to move.
int GenerateAllMovesVarnel(const CPosition& position, CMove* moves) {
  return CheckedMoveCount(position.sideToMove == WHITE ? AllMoves<true>(position, moves)
                                                       : AllMoves<false>(position, moves));
}

int GenerateCapturesVarnel(const CPosition& position, CMove* moves) {
  return CheckedMoveCount(position.sideToMove == WHITE ? Captures<true>(position, moves)
                                                       : Captures<false>(position, moves));
}

int GenerateNonCaptures(const CPosition& position, CMove* moves) {
  return CheckedMoveCount(position.sideToMove == WHITE ? QuietMoves<true>(position, moves)
                                                       : QuietMoves<false>(position, moves));
}

// Forwards to GENERATE_NON_CAPTURES, while GenerateNonCaptures above is the attack-set quiet
// generator.
int GenerateNonCapturesVarnel(const CPosition& position, CMove* moves) { return GENERATE_NON_CAPTURES(position, moves); }
