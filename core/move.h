// CMove: one move packed into 32 bits. The layout is stored in the
// transposition table, the book hints and the game history, so it is fixed.
//
//   bits  0-5   from-square
//   bits  6-11  to-square
//   bits 12-14  moving piece type
//   bits 15-17  captured piece type (PAWN for en passant)
//   bits 18-20  promotion piece type
//   bit  21     MOVE_EN_PASSANT
//   bit  22     MOVE_CASTLE_KING
//   bit  23     MOVE_CASTLE_QUEEN
// The value 0 is "no move", and a null move in the game history.
#pragma once

#include <cstdint>

#include "core/types.h"

inline constexpr std::uint32_t MOVE_EN_PASSANT = 0x200000;
inline constexpr std::uint32_t MOVE_CASTLE_KING = 0x400000;
inline constexpr std::uint32_t MOVE_CASTLE_QUEEN = 0x800000;

class CMove {
 public:
  constexpr CMove() : value(0) {}
  constexpr explicit CMove(std::uint32_t raw) : value(raw) {}

  static constexpr CMove Make(int from, int to, int piece, int captured = 0, int promotion = 0,
                              std::uint32_t flags = 0) {
    return CMove(static_cast<std::uint32_t>(from) | (static_cast<std::uint32_t>(to) << 6) |
                 (static_cast<std::uint32_t>(piece) << 12) |
                 (static_cast<std::uint32_t>(captured) << 15) |
                 (static_cast<std::uint32_t>(promotion) << 18) | flags);
  }

  constexpr int From() const { return static_cast<int>(value & 0x3F); }
  constexpr int To() const { return static_cast<int>((value >> 6) & 0x3F); }
  constexpr int Piece() const { return static_cast<int>((value >> 12) & 7); }
  constexpr int Captured() const { return static_cast<int>((value >> 15) & 7); }
  constexpr int Promotion() const { return static_cast<int>((value >> 18) & 7); }
  constexpr bool IsEnPassant() const { return (value & MOVE_EN_PASSANT) != 0; }
  constexpr bool IsCastleKing() const { return (value & MOVE_CASTLE_KING) != 0; }
  constexpr bool IsCastleQueen() const { return (value & MOVE_CASTLE_QUEEN) != 0; }
  constexpr bool IsCastle() const { return (value & (MOVE_CASTLE_KING | MOVE_CASTLE_QUEEN)) != 0; }

  // No capture, no promotion, no special flag.
  constexpr bool IsQuiet() const { return (value & 0xFF8000) == 0; }
  // Quiet and not a pawn move: the repetition walks pass only such moves.
  constexpr bool IsReversible() const { return IsQuiet() && (value & 0x6000) != 0; }

  constexpr bool IsNull() const { return value == 0; }
  constexpr explicit operator bool() const { return value != 0; }
  constexpr bool operator==(const CMove& other) const = default;

  std::uint32_t value;
};

static_assert(sizeof(CMove) == 4);

inline constexpr CMove WHITE_CASTLE_KING_MOVE{0x406184};
inline constexpr CMove WHITE_CASTLE_QUEEN_MOVE{0x806084};
inline constexpr CMove BLACK_CASTLE_KING_MOVE{0x406FBC};
inline constexpr CMove BLACK_CASTLE_QUEEN_MOVE{0x806EBC};
