// Board conventions shared by every part of the engine.
#pragma once

#include <cstdint>

using Bitboard = std::uint64_t;
using HashKey = std::uint64_t;

// Squares: a1 = 0, b1 = 1 ... h1 = 7, a2 = 8 ... h8 = 63.
enum Square : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
  NO_SQUARE = -1
};

constexpr int FileOf(int square) { return square & 7; }
constexpr int RankOf(int square) { return square >> 3; }

// Piece types; a PieceCode on the board is +type for white, -type for black.
enum PieceType : int { NO_PIECE = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };
using PieceCode = int;

// sideToMove holds WHITE (1) or BLACK (0); the per-side arrays of a
// position are indexed the other way round: [0] white, [1] black.
enum Side : std::uint8_t { BLACK = 0, WHITE = 1 };
enum ColourIndex : int { WHITE_INDEX = 0, BLACK_INDEX = 1 };
constexpr int ColourIndexOf(int side) { return side == WHITE ? WHITE_INDEX : BLACK_INDEX; }

// castleEpFlags bits.
inline constexpr int CASTLE_WHITE_KING = 0x80;
inline constexpr int CASTLE_WHITE_QUEEN = 0x40;
inline constexpr int CASTLE_BLACK_KING = 0x20;
inline constexpr int CASTLE_BLACK_QUEEN = 0x10;
inline constexpr int EP_AVAILABLE = 0x08;
inline constexpr int EP_FILE_MASK = 0x07;
