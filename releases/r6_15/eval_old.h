// The evaluation of releases 2.76 to 6.15 where it differs from 8.75's: the
// earlier forms of king safety, bishops and rooks, the pawn-pair bonus that
// 2.76 keeps in the pawn hash, the king-zone table and the constants that
// select the differences. core/eval*.cpp call in here behind these
// constants; 7.51 and later never reach this code.
#pragma once

#include "core/release.h"
#include "core/types.h"

class CPosition;

// 2.76 to 6.15 evaluate in the earlier form (no knight term, no king-attack
// weights, queen terms replaced by the king-zone and mobility terms).
inline constexpr bool HAS_OLD_EVALUATION = RELEASE <= 615;

// Queen mobility: 2.76 and 6.15 count the free squares next to the queen,
// 5.22 the free squares on its lines; 4.7 and 5.0 have no such term.
inline constexpr bool HAS_MOBILITY_TERM = RELEASE == 276 || RELEASE == 522 || RELEASE == 615;
inline constexpr bool MOBILITY_ALONG_LINES = RELEASE == 522;
inline constexpr int MOBILITY_NEIGHBOUR_WEIGHT = RELEASE == 276 ? 4 : 2;

// Each queen within king distance 3 of the enemy king.
inline constexpr int KING_ZONE_QUEEN_BONUS = 20;

// 5.22 gives the root side only the pawn part of the root-side bias.
inline constexpr bool ROOT_BIAS_HAS_QUEEN_PART = RELEASE != 522;

// 2.76 replaces the score of a side that cannot win by the king placement
// alone where later releases add the two and divide by 8.
inline constexpr bool NO_WIN_SCORE_IS_KING_PLACEMENT = RELEASE == 276;

// 2.76 rewards passer pairs inside the pawn term (kept in the pawn hash)
// and has no connected-passer step among the passed-pawn bonuses.
inline constexpr bool PASSER_PAIRS_IN_PAWN_TERM = RELEASE == 276;

// Castling structure and pawn shelter of the earlier king safety.
inline constexpr int CASTLED_KING_BONUS = 40;         // b1 / g1 behind three pawns
inline constexpr int CORNER_KING_BONUS = 20;          // a1 / h1 behind two pawns
inline constexpr int CENTRE_KING_PENALTY = RELEASE == 276 ? 0 : 10;
inline constexpr bool CASTLED_NEEDS_EMPTY_CORNER = RELEASE != 276;
inline constexpr int SHELTER_PAWN_BONUS = RELEASE == 276 ? 3 : 4;

// A rook without a usable horizontal neighbour.
inline constexpr int BOXED_ROOK_PENALTY = RELEASE == 276 ? 20 : 30;

// All squares at king distance 3 or less from a square, the square itself
// included. Built by InitTables in the releases that evaluate the king zone.
extern Bitboard g_kingZone[64];
void BuildKingZone();

// White-view terms of the earlier form. The king parts are split so that
// each can be checked on its own; the ply decides which side's castling
// structure is looked at (the root side's opponent's).
int EvaluateOldKingSafety(const CPosition& pos, int ply);
int EvaluateOldWhiteKingPart(const CPosition& pos, int ply);
int EvaluateOldBlackKingPart(const CPosition& pos, int ply);
int EvaluateOldBishops(const CPosition& pos);
int EvaluateOldRooks(const CPosition& pos);

// 2.76: rank bonus (a quarter) and pair bonuses of the passers, white-view.
int EvaluatePasserPairs(Bitboard whitePassers, Bitboard blackPassers);
