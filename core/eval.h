// Constants and tables of the static evaluation (CPosition::Evaluate and its
// terms in eval.cpp, eval_pawns.cpp and eval_pieces.cpp).
//
// Every number here is part of how the engine plays; the tables are given in
// the layout they are read in: per square a1 = 0 ... h8 = 63, colour [0]
// white and [1] black. Black tables are the white ones mirrored vertically
// (square s reads the white entry of s ^ 56).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/release.h"
#include "core/types.h"

// --- Win chances (CPosition::winChances) -----------------------------------
inline constexpr int WIN_CHANCE_WHITE = 1;
inline constexpr int WIN_CHANCE_BLACK = 2;
inline constexpr int WIN_CHANCE_BOTH = WIN_CHANCE_WHITE | WIN_CHANCE_BLACK;

// --- Square colours ----------------------------------------------------------
enum SquareColour : int { DARK = 0, LIGHT = 1 };
inline constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ULL;
inline constexpr Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;

// a1 is dark, b1 light, a2 light.
inline constexpr std::array<int, 64> SQUARE_COLOUR = [] {
  std::array<int, 64> table{};
  for (int s = 0; s < 64; ++s) table[s] = ((FileOf(s) + RankOf(s)) & 1) != 0 ? LIGHT : DARK;
  return table;
}();

// --- Files and ranks used by the terms ---------------------------------------
inline constexpr Bitboard FILE_A_BB = 0x0101010101010101ULL;
inline constexpr Bitboard FILE_H_BB = FILE_A_BB << 7;
inline constexpr Bitboard ROOK_FILES_BB = FILE_A_BB | FILE_H_BB;
inline constexpr Bitboard FILES_B_TO_G_BB = ~ROOK_FILES_BB;
inline constexpr Bitboard FILES_A_TO_C_BB = FILE_A_BB * 0x07;
inline constexpr Bitboard FILES_A_TO_D_BB = FILE_A_BB * 0x0F;
inline constexpr Bitboard FILES_E_TO_H_BB = FILE_A_BB * 0xF0;
inline constexpr Bitboard FILES_F_TO_H_BB = FILE_A_BB * 0xE0;
inline constexpr Bitboard RANK_1_BB = 0xFFULL;
inline constexpr Bitboard RANK_2_BB = RANK_1_BB << 8;
inline constexpr Bitboard RANK_7_BB = RANK_1_BB << 48;
inline constexpr Bitboard RANK_8_BB = RANK_1_BB << 56;

// --- Driver: material classes, king attack, queens -------------------------
inline constexpr int BARE_KING_MATERIAL = 20000;

// Score of a kingAttackWeight value (summed proximity weights of one side's
// pieces to the enemy king).
inline constexpr std::array<int, 120> KING_ATTACK_SCORE = [] {
  constexpr int head[28] = {0,  2,  5,  9,   14,  20,  30,  40,  50,  60,  70,  80,  90,  100,
                            110, 120, 125, 125, 130, 130, 135, 135, 140, 145, 150, 160, 170, 180};
  std::array<int, 120> table{};
  for (int i = 0; i < 120; ++i) table[i] = i < 28 ? head[i] : 180;
  return table;
}();

// Proximity weight of a queen to the enemy king: by file distance (7 = an own
// pawn in front of or beside the queen) and by king distance.
inline constexpr std::array<int, 8> QUEEN_FILE_WEIGHT = {5, 5, 3, 0, 0, 0, 0, 0};
inline constexpr std::array<int, 8> QUEEN_DISTANCE_WEIGHT = {4, 4, 4, 2, 1, 0, 0, 0};

// The weight is a sum over pieces, so a position built by hand with more men
// than a game can have may push it past the table; such sums read the last
// entry.
constexpr int KingAttackScore(int weight) {
  return KING_ATTACK_SCORE[static_cast<std::size_t>(std::clamp(weight, 0, 119))];
}

// --- King placement in endings ----------------------------------------------
// Pawn-wing class over the pawns of both colours.
enum PawnWing : int { WING_BOTH = 0, WING_KINGSIDE = 1, WING_QUEENSIDE = 2 };

namespace eval_detail {

using RankRows = int[8][8];  // [row from rank 8 down to rank 1][file a..h]

inline constexpr RankRows KING_PLACEMENT_BOTH_ROWS = {
    {-50, -40, -30, -20, -20, -30, -40, -50},  // rank 8
    {-30, -20, -10, 0, 0, -10, -20, -30},      // rank 7
    {-30, -10, 0, 10, 10, 0, -10, -30},        // rank 6
    {-30, -10, 20, 30, 30, 20, -10, -30},      // rank 5
    {-30, -10, 30, 40, 40, 30, -10, -30},      // rank 4
    {-30, -10, 30, 40, 40, 30, -10, -30},      // rank 3
    {-30, -30, 0, 0, 0, 0, -30, -30},          // rank 2
    {-50, -30, -30, -30, -30, -30, -30, -50},  // rank 1
};

inline constexpr RankRows KING_PLACEMENT_KINGSIDE_ROWS = {
    {-90, -70, -50, -40, -30, -20, -20, -30},  // rank 8
    {-70, -50, -30, -20, -10, -10, -10, -10},  // rank 7
    {-70, -50, -30, -10, 20, 20, 20, 0},       // rank 6
    {-70, -50, -30, -10, 30, 30, 30, 0},       // rank 5
    {-70, -50, -30, -10, 30, 30, 30, 0},       // rank 4
    {-70, -50, -30, -10, 30, 30, 30, 0},       // rank 3
    {-70, -50, -30, -30, 0, 0, 0, -10},        // rank 2
    {-90, -70, -50, -30, -30, -30, -30, -30},  // rank 1
};

// Not a plain left-right mirror of the king-side table: e2 is -20.
inline constexpr RankRows KING_PLACEMENT_QUEENSIDE_ROWS = {
    {-30, -20, -20, -30, -40, -50, -70, -90},  // rank 8
    {-10, -10, -10, -10, -20, -30, -50, -70},  // rank 7
    {0, 20, 20, 20, -10, -30, -50, -70},       // rank 6
    {0, 30, 30, 30, -10, -30, -50, -70},       // rank 5
    {0, 30, 30, 30, -10, -30, -50, -70},       // rank 4
    {0, 30, 30, 30, -10, -30, -50, -70},       // rank 3
    {-10, 0, 0, 0, -20, -30, -50, -70},        // rank 2
    {-30, -30, -30, -30, -30, -50, -70, -90},  // rank 1
};

inline constexpr RankRows LONE_KING_EDGE_ROWS = {
    {100, 96, 93, 90, 90, 93, 96, 100},  // rank 8
    {96, 80, 70, 60, 60, 70, 80, 96},    // rank 7
    {93, 70, 60, 50, 50, 60, 70, 93},    // rank 6
    {90, 60, 50, 40, 40, 50, 60, 90},    // rank 5
    {90, 60, 50, 40, 40, 50, 60, 90},    // rank 4
    {93, 70, 60, 50, 50, 60, 70, 93},    // rank 3
    {96, 80, 70, 60, 60, 70, 80, 96},    // rank 2
    {100, 96, 93, 90, 90, 93, 96, 100},  // rank 1
};

// White table by square from rows written rank 8 first.
constexpr std::array<int, 64> FromRows(const RankRows& rows) {
  std::array<int, 64> table{};
  for (int s = 0; s < 64; ++s) table[s] = rows[7 - RankOf(s)][FileOf(s)];
  return table;
}

// [white, black] where black reads the white entry of s ^ 56.
constexpr std::array<std::array<int, 64>, 2> BothColours(const std::array<int, 64>& white) {
  std::array<std::array<int, 64>, 2> table{};
  for (int s = 0; s < 64; ++s) {
    table[0][s] = white[s];
    table[1][s] = white[s ^ 56];
  }
  return table;
}

}  // namespace eval_detail

// [colour][PawnWing][square].
inline constexpr std::array<std::array<std::array<int, 64>, 3>, 2> KING_PLACEMENT = [] {
  using namespace eval_detail;
  const std::array<std::array<int, 64>, 3> white = {FromRows(KING_PLACEMENT_BOTH_ROWS),
                                                    FromRows(KING_PLACEMENT_KINGSIDE_ROWS),
                                                    FromRows(KING_PLACEMENT_QUEENSIDE_ROWS)};
  std::array<std::array<std::array<int, 64>, 3>, 2> table{};
  for (int wing = 0; wing < 3; ++wing) {
    const auto both = BothColours(white[wing]);
    table[0][wing] = both[0];
    table[1][wing] = both[1];
  }
  return table;
}();

// Lone king against king, bishop and knight: [SquareColour of the bishop][square
// of the lone king]; highest in the two corners of the bishop's colour.
inline constexpr std::array<std::array<int, 64>, 2> KBN_CORNER = [] {
  std::array<std::array<int, 64>, 2> table{};
  for (int s = 0; s < 64; ++s) {
    const int f = FileOf(s);
    const int r = RankOf(s);
    const int toDarkCorners = f + r - 7;
    const int toLightCorners = f - r;
    table[DARK][s] = 30 + 10 * (toDarkCorners < 0 ? -toDarkCorners : toDarkCorners);
    table[LIGHT][s] = 30 + 10 * (toLightCorners < 0 ? -toLightCorners : toLightCorners);
  }
  return table;
}();

// Lone king driven to the edge (by its square).
inline constexpr std::array<int, 64> LONE_KING_EDGE = eval_detail::FromRows(eval_detail::LONE_KING_EDGE_ROWS);

// --- Pawn structure and passed pawns (index 0..7) ---------------------------
// By the number of own pawns on the pawn's file, the pawn included. Five and
// six pawns on a file cost less before release 7.51.
inline constexpr std::array<int, 8> DOUBLED_PAWN_PENALTY =
    RELEASE >= 751 ? std::array<int, 8>{0, 0, 5, 10, 20, 40, 80, 0} : std::array<int, 8>{0, 0, 5, 10, 20, 25, 30, 0};
// By rank from the owner's side (0 = own first rank).
inline constexpr std::array<int, 8> PASSED_PAWN_BONUS = {0, 8, 16, 32, 60, 100, 160, 0};
// By the rank of the less advanced passer of a pair on adjacent files.
inline constexpr std::array<int, 8> CONNECTED_PASSER_BONUS = {0, 0, 0, 12, 24, 48, 100, 0};
// By rank, for a passer with its own king beside it (low material only).
inline constexpr std::array<int, 8> KING_SUPPORT_BONUS = {0, 0, 0, 0, 12, 60, 100, 0};
// By promotion distance, for a passer the defending king cannot catch.
inline constexpr std::array<int, 8> UNSTOPPABLE_PASSER_BONUS = {0, 500, 400, 300, 200, 100, 100, 0};

inline constexpr int DUO_BONUS = 2;
inline constexpr int DEFENDED_PAWN_BONUS = 3;
inline constexpr int ISOLATED_PAWN_PENALTY = 20;
inline constexpr int BACKWARD_PAWN_PENALTY = 20;
inline constexpr int CONNECTED_FREE_PATH_BONUS = 100;

// --- Pieces and king safety ---------------------------------------------------
// Proximity weights to the enemy king, by king distance / file distance.
inline constexpr std::array<int, 8> MINOR_DISTANCE_WEIGHT = {3, 3, 3, 2, 1, 0, 0, 0};
inline constexpr std::array<int, 8> ROOK_DISTANCE_WEIGHT = {3, 3, 3, 2, 1, 0, 0, 0};
inline constexpr std::array<int, 8> ROOK_FILE_WEIGHT = {4, 3, 1, 0, 0, 0, 0, 0};

// By the attack count of the squares around a king.
inline constexpr std::array<int, 20> KING_DANGER = {0,    5,    10,   20,   40,   80,   160,
                                                    320,  640,  1000, 1000, 1000, 1000, 1000,
                                                    1000, 1000, 1000, 1000, 1000, 1000};

// Counts of 20 and more (many attackers around an open king) read the last
// entry instead of memory past the table.
constexpr int KingDanger(int attackCount) {
  return KING_DANGER[static_cast<std::size_t>(std::clamp(attackCount, 0, 19))];
}

// [colour][square] knight outposts.
inline constexpr std::array<std::array<int, 64>, 2> KNIGHT_OUTPOST = [] {
  constexpr eval_detail::RankRows white = {
      {0, 0, 0, 0, 0, 0, 0, 0},    // rank 8
      {0, 0, 4, 8, 8, 4, 0, 0},    // rank 7
      {0, 0, 8, 12, 12, 8, 0, 0},  // rank 6
      {0, 0, 8, 10, 10, 8, 0, 0},  // rank 5
      {0, 0, 0, 4, 4, 0, 0, 0},    // rank 4
      {0, 0, 0, 0, 0, 0, 0, 0},    // rank 3
      {0, 0, 0, 0, 0, 0, 0, 0},    // rank 2
      {0, 0, 0, 0, 0, 0, 0, 0},    // rank 1
  };
  return eval_detail::BothColours(eval_detail::FromRows(white));
}();

// Development: the blocked centre rows (pawn on d2/e2 with the bishop at home,
// both centre pawns at home) cost less before release 8.32.
inline constexpr int BLOCKED_CENTRE_PENALTY = RELEASE >= 832 ? 20 : 12;
// Rook on the seventh: extra for a rook or queen beside it on the rank, from
// release 8.32 on.
inline constexpr int SEVENTH_RANK_PARTNER_BONUS = RELEASE >= 832 ? 16 : 0;
