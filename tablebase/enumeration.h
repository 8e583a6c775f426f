// Enumeration tables and offset arrays of the table index functions.
//
// The men of the side to move (the "table group") are numbered on the
// squares left to them against the other king: squares from which they would
// touch or check that king at once are skipped, so the files hold no such
// positions. The offset arrays give, per king pair, where the pair's block of
// group placements starts. Everything is built once before main runs and is
// read-only afterwards.
#pragma once

#include <cstdint>

#include "tablebase/index_blocks.h"

// Kinds of enumerated men: p a pawn with no exclusion but its king's square,
// P a pawn that attacks upwards, then the pieces. The values of P..Q equal
// the piece types, so a piece type is its own kind.
enum EnumKind : int { ENUM_p = 0, ENUM_P = 1, ENUM_N = 2, ENUM_B = 3, ENUM_R = 4, ENUM_Q = 5 };
inline constexpr int ENUM_KINDS = 6;
inline constexpr std::uint8_t ENUM_EXCLUDED = 255;

// [kind][enumeration king][square]: allowed squares below, or ENUM_EXCLUDED.
extern std::uint8_t g_enumSquare[ENUM_KINDS][64][64];
// [kind][enumeration king]: number of allowed squares.
extern std::uint8_t g_enumCount[ENUM_KINDS][64];

// Offset arrays per king-pair index, kinds in descending order; the
// Pawnless ones run over the 462 pawnless pairs, the others over the 1,806
// pawn pairs. Entries are filled for every descending kind combination.
extern TableIndex g_base1[ENUM_KINDS][KK_PAIRS_PAWN];
extern TableIndex g_base1Pawnless[ENUM_KINDS][KK_PAIRS_PAWNLESS];
extern TableIndex g_base2[ENUM_KINDS][ENUM_KINDS][KK_PAIRS_PAWN];
extern TableIndex g_base2Pawnless[ENUM_KINDS][ENUM_KINDS][KK_PAIRS_PAWNLESS];
extern TableIndex g_base3[ENUM_KINDS][ENUM_KINDS][ENUM_KINDS][KK_PAIRS_PAWN];
extern TableIndex g_base3Pawnless[ENUM_KINDS][ENUM_KINDS][ENUM_KINDS][KK_PAIRS_PAWNLESS];
extern TableIndex g_total1[ENUM_KINDS];
extern TableIndex g_total1Pawnless[ENUM_KINDS];
extern TableIndex g_total2[ENUM_KINDS][ENUM_KINDS];
extern TableIndex g_total2Pawnless[ENUM_KINDS][ENUM_KINDS];
extern TableIndex g_total3[ENUM_KINDS][ENUM_KINDS][ENUM_KINDS];
extern TableIndex g_total3Pawnless[ENUM_KINDS][ENUM_KINDS][ENUM_KINDS];

// Whether a man of the kind may stand on s against enumeration king k.
inline bool IsEnumAllowed(int kind, int k, int s) { return g_enumSquare[kind][k][s] != ENUM_EXCLUDED; }

// Squares left to one man of the kind against k2 once k1 is taken out.
inline TableIndex EnumCount(int kind, int k1, int k2) {
  return g_enumCount[kind][k2] - (IsEnumAllowed(kind, k2, k1) ? 1u : 0u);
}

// Number of the man on s among those squares.
inline TableIndex EnumValue(int kind, int k1, int k2, int s) {
  return g_enumSquare[kind][k2][s] - ((s > k1 && IsEnumAllowed(kind, k2, k1)) ? 1u : 0u);
}
