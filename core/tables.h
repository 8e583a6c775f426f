// Precomputed tables and Zobrist keys, filled once by InitTables() before any
// position exists and read-only afterwards (shared by all threads unlocked).
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"

void InitTables();

// Square helpers and distances.
extern int g_rank[64];
extern int g_file[64];
extern Bitboard g_squareMask[64];
extern Bitboard g_squareClearMask[64];
extern Bitboard g_fileMask[8];
extern Bitboard g_squareFileMask[64];
extern int g_distance[64][64];
extern int g_fileDistance[64][64];

// Attack sets on an empty board.
extern Bitboard g_knightAttacks[64];
extern Bitboard g_kingAttacks[64];
extern Bitboard g_whitePawnAttackers[64];  // squares a white pawn attacks this square from
extern Bitboard g_blackPawnAttackers[64];

// Rays and lines. Rook directions: 0 S, 1 W, 2 E, 3 N; bishop: 0 SW, 1 SE, 2 NW, 3 NE.
extern Bitboard g_rookRays[64][4];
extern Bitboard g_bishopRays[64][4];
// The four rays of each kind together: every square a rook or bishop on the
// square reaches on an empty board.
extern Bitboard g_rookLines[64];
extern Bitboard g_bishopLines[64];
extern Bitboard g_between[64][64];
extern Bitboard g_rayTo[64][64];
extern int g_direction[64][64];  // 0-3 rook directions, 4-7 bishop directions + 4, -1 none
extern std::uint8_t g_oppositeDirection[8][8];

// Pawn-structure masks.
extern Bitboard g_whiteFrontFile[64];
extern Bitboard g_blackFrontFile[64];
extern Bitboard g_whitePassedSpan[64];
extern Bitboard g_blackPassedSpan[64];
extern Bitboard g_adjacentFiles[64];
extern Bitboard g_sideSquares[64];
extern Bitboard g_whiteSpanAndSides[64];
extern Bitboard g_blackSpanAndSides[64];
extern Bitboard g_whiteStopAttackers[64];
extern Bitboard g_blackStopAttackers[64];
extern int g_whitePromotionSquare[64];
extern int g_blackPromotionSquare[64];
extern int g_whitePromotionDistance[64];
extern int g_blackPromotionDistance[64];

// Values.
extern int PIECE_VALUE[7];                       // by type: 0, 100, 300, 300, 500, 900, 20000
// [type - 1][colour index][square]; Black's tables mirror White's.
using PieceSquareTable = std::array<std::array<std::array<int, 64>, 2>, 5>;
extern const PieceSquareTable PIECE_SQUARE_VALUE;
extern int g_whitePstGain[8][64][64];            // [type][from][to]
extern int g_blackPstGain[8][64][64];
extern int g_castleMask[64];

// Zobrist keys. Piece rows: 0-5 black pawn..king, 6-11 white pawn..king.
extern HashKey g_pieceKey[12][64];
extern HashKey g_flagsKey[256];
extern HashKey g_sideKey;
constexpr int PieceKeyRow(PieceCode code) { return code > 0 ? code - 1 + 6 : -code - 1; }

// Constant target and ray lists, each list ended by -1.
extern const int g_kingTargets[64][9];
extern const int g_knightTargets[64][9];
extern const int g_rookRayLists[64][5][9];
extern const int g_bishopRayLists[64][5][9];
