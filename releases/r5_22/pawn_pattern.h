// Release 5.22's pawn-pattern term (CPosition::EvaluatePawnPatternTerm):
// a knight that an enemy pawn can attack with one move costs its side 3.
#pragma once

#include "core/release.h"

inline constexpr bool HAS_PAWN_PATTERN_TERM = RELEASE == 522;
inline constexpr int KNIGHT_PAWN_THREAT_PENALTY = 3;
