// Make and unmake, defined inline: they run at every node of the search and
// of perft, and a call with its register saves costs about as much as the
// update of a plain move itself. Only plain moves and plain captures are
// played here; promotions, en passant and castling go to the out-of-line
// MakeSpecialMove / UnmakeSpecialMove. Included at the end of position.h.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "core/position.h"
#include "core/tables.h"

namespace position_update {

// Per-type increments of the material bookkeeping, indexed by piece type.
inline constexpr int kMaterial[7] = {0, 100, 300, 300, 500, 900, 20000};
inline constexpr int kMinor[7] = {0, 0, 1, 1, 0, 0, 0};
inline constexpr int kMajorWeight[7] = {0, 0, 0, 0, 1, 2, 0};
inline constexpr int kUnits[7] = {0, 0, 3, 3, 5, 9, 0};

constexpr Bitboard Bit(int square) { return Bitboard{1} << square; }

// Everything the one-man updates need to know about a piece code, worked
// out once for all thirteen codes (MAN_INFO[code + 6]), so that an update
// is a few loads and no decisions beyond "king or not".
struct alignas(64) CManInfo {
  int type;
  int colour;    // WHITE_INDEX or BLACK_INDEX
  int bitboard;  // index in pieceBitboards (kings have none)
  int material;
  int minor;
  int majorWeight;
  int units;
  HashKey pawnKeyMask;  // all ones for pawns: their keys also go into pawnKey
  const HashKey* keys;  // g_pieceKey row
  const int* pst;       // PIECE_SQUARE_VALUE row (none for kings)
};

constexpr CManInfo ManInfo(PieceCode code) {
  const int type = code > 0 ? code : -code;
  const int colour = code > 0 ? WHITE_INDEX : BLACK_INDEX;
  const bool onBitboard = type != NO_PIECE && type != KING;
  return {type,           colour,
          onBitboard ? CPosition::BitboardIndex(type, colour) : 0,
          kMaterial[type], kMinor[type], kMajorWeight[type], kUnits[type],
          type == PAWN ? ~HashKey{0} : HashKey{0},
          g_pieceKey[code == 0 ? 0 : PieceKeyRow(code)],
          onBitboard ? PIECE_SQUARE_VALUE[type - 1][colour].data() : nullptr};
}

inline constexpr std::array<CManInfo, 13> MAN_INFO = [] {
  std::array<CManInfo, 13> table{};
  for (PieceCode code = -KING; code <= KING; ++code) table[code + KING] = ManInfo(code);
  return table;
}();

template <class Colour>
inline Bitboard& ColourSet(CPosition& p, Colour colour) {
  return colour == WHITE_INDEX ? p.whitePieces : p.blackPieces;
}

// A man of `code` put on (Add) or taken off `square`; the bit flips either
// way, the sums move by the man's values with the sign of the change.
// `colour` is the man's colour index: read from MAN_INFO by the general
// forms, a constant (std::integral_constant) where make/unmake know whose
// man it is, which turns the colour's fields into fixed addresses.
template <bool Add, class Colour>
[[gnu::always_inline]] inline void ToggleMan(CPosition& p, int square, PieceCode code, Colour colour) {
  constexpr int sign = Add ? 1 : -1;
  const CManInfo& man = MAN_INFO[code + KING];
  const Bitboard bit = Bit(square);
  const HashKey key = man.keys[square];
  ColourSet(p, colour) ^= bit;
  p.occupied ^= bit;
  p.hashKey ^= key;
  p.material[colour] += sign * man.material;
  if (man.type == KING) {
    p.kingSquare[colour] = Add ? square : -1;
    return;
  }
  p.pieceBitboards[man.bitboard] ^= bit;
  p.pawnKey ^= key & man.pawnKeyMask;
  p.pstSum[colour] += sign * man.pst[square];
  p.minorCount[colour] += sign * man.minor;
  p.majorWeight[colour] += sign * man.majorWeight;
  p.pieceUnits[colour] += sign * man.units;
}

template <class Colour>
[[gnu::always_inline]] inline void ShiftMan(CPosition& p, int from, int to, PieceCode code, Colour colour) {
  const CManInfo& man = MAN_INFO[code + KING];
  const Bitboard change = Bit(from) | Bit(to);
  const HashKey key = man.keys[from] ^ man.keys[to];
  ColourSet(p, colour) ^= change;
  p.occupied ^= change;
  p.hashKey ^= key;
  if (man.type == KING) {
    p.kingSquare[colour] = to;
    return;
  }
  p.pieceBitboards[man.bitboard] ^= change;
  p.pawnKey ^= key & man.pawnKeyMask;
  p.pstSum[colour] += man.pst[to] - man.pst[from];
}

// Where a man's colour comes from: its code in general, a constant where
// make and unmake know whose man they move (same results for such a man).
struct ColourOfCode {
  int operator()(PieceCode code) const { return MAN_INFO[code + KING].colour; }
};
template <int C>
struct KnownColour {
  std::integral_constant<int, C> operator()(PieceCode) const { return {}; }
};

// The three one-man updates of board and bookkeeping, forced inline into
// make/unmake; the public members PutPiece, RemovePiece and MovePiece wrap
// the general forms.
template <class ColourOf = ColourOfCode>
[[gnu::always_inline]] inline void PutMan(CPosition& p, int square, PieceCode code) {
  p.board[square] = code;
  if (code == 0) return;
  ToggleMan<true>(p, square, code, ColourOf{}(code));
}

template <class ColourOf = ColourOfCode>
[[gnu::always_inline]] inline void RemoveMan(CPosition& p, int square) {
  const PieceCode code = p.board[square];
  p.board[square] = 0;
  if (code == 0) return;
  ToggleMan<false>(p, square, code, ColourOf{}(code));
}

template <class ColourOf = ColourOfCode>
[[gnu::always_inline]] inline void MoveMan(CPosition& p, int from, int to) {
  const PieceCode code = p.board[from];
  p.board[to] = code;
  p.board[from] = 0;
  if (code == 0) return;
  ShiftMan(p, from, to, code, ColourOf{}(code));
}

// A plain move or plain capture of side C's man, and its reverse.
template <int C>
[[gnu::always_inline]] inline void PlayPlainMove(CPosition& p, int from, int to, bool capture) {
  if (capture) RemoveMan<KnownColour<1 - C>>(p, to);
  MoveMan<KnownColour<C>>(p, from, to);
}

template <int C>
[[gnu::always_inline]] inline void TakeBackPlainMove(CPosition& p, int from, int to, int captured) {
  MoveMan<KnownColour<C>>(p, to, from);
  if (captured != 0) PutMan<KnownColour<1 - C>>(p, to, C == WHITE_INDEX ? -captured : captured);
}

// castleEpFlags := flags, with the key update rule: the old value's key out,
// the new one's in, nothing when they are equal.
[[gnu::always_inline]] inline void SetFlags(CPosition& p, int flags) {
  if (flags == p.castleEpFlags) return;
  p.hashKey ^= g_flagsKey[p.castleEpFlags] ^ g_flagsKey[flags];
  p.castleEpFlags = flags;
}

// The moves other than a plain move or a plain capture: promotions, en
// passant and castling. Returns the new flags.
int MakeSpecialMove(CPosition& p, CMove move, int flags);
// Takes back the moves MakeSpecialMove plays; the side to move is the
// mover's again.
void UnmakeSpecialMove(CPosition& p, CMove move);

}  // namespace position_update

[[gnu::always_inline]] inline int CPosition::MakeMove(CMove move) {
  using namespace position_update;
  const std::uint32_t m = move.value;
  const int from = move.From();
  const int to = move.To();
  const int saved = castleEpFlags;
  // Every move first loses the en passant right.
  int flags = saved & 0xF0;

  if ((m & 0xFC0000) == 0) {
    // A plain move or a plain capture.
    const bool capture = (m & 0x38000) != 0;
    if (!capture && move.Piece() == PAWN && (to - from == 16 || from - to == 16)) flags |= EP_AVAILABLE | (to & 7);
    if (sideToMove == WHITE) {
      PlayPlainMove<WHITE_INDEX>(*this, from, to, capture);
    } else {
      PlayPlainMove<BLACK_INDEX>(*this, from, to, capture);
    }
    flags &= g_castleMask[to] & g_castleMask[from];
  } else {
    flags = MakeSpecialMove(*this, move, flags);
  }
  // Each intermediate flags change XORs the old key out and the new one in,
  // so one combined update gives the same key.
  SetFlags(*this, flags);

  hashKey ^= g_sideKey;
  sideToMove ^= 1;
  moveHistory[moveCount] = move;
  flagsHistory[moveCount] = saved;
  ++moveCount;
  keyHistory[moveCount] = hashKey;
  return saved;
}

[[gnu::always_inline]] inline void CPosition::UnmakeMove(CMove move, int savedFlags) {
  using namespace position_update;
  const std::uint32_t m = move.value;
  const int from = move.From();
  const int to = move.To();
  sideToMove ^= 1;
  hashKey ^= g_sideKey;

  if ((m & 0xFC0000) == 0) {
    if (sideToMove == WHITE) {
      TakeBackPlainMove<WHITE_INDEX>(*this, from, to, move.Captured());
    } else {
      TakeBackPlainMove<BLACK_INDEX>(*this, from, to, move.Captured());
    }
  } else {
    UnmakeSpecialMove(*this, move);
  }
  SetFlags(*this, savedFlags);
  --moveCount;
}
