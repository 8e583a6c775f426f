// The extra move generators of releases 4.7 to 7.51.
//
// Two of them walk the constant target and ray lists (g_kingTargets,
// g_knightTargets, g_bishopRayLists, g_rookRayLists) so that a man's quiet
// moves and captures come out of one pass over its squares, each ray ending
// at its first occupied square; one builds the quiet moves from bitboard
// attack sets. They exist to be timed against each other and against the
// core generators, and some of them feed the search of those releases
// (releases/r7_51/generator_choice.h says where).
//
// Every generator writes pseudo-legal moves of the side to move from
// moves[0], returns their number and checks no bound: the list must hold
// MOVE_LIST_SIZE moves. None is meant for a side in check (use
// CPosition::GenerateEvasions); white's men and bitboard targets are taken
// from the highest square down, black's from the lowest up, lists in their
// stored order, promotions queen, rook, knight, bishop.
#pragma once

#include "core/move.h"
#include "core/position.h"

// Every pseudo-legal move, captures and quiet moves mixed: castling, then
// knights, bishops, rooks, queens (rook rays before bishop rays), pawns
// (push or promotions, capture towards the a-file, towards the h-file, en
// passant) and the king, each man's list walked once.
int GenerateAllMovesVarnel(const CPosition& position, CMove* moves);

// Captures (the enemy king included), en passant and every promotion: the
// pawns first, then knights, bishops, rooks, queens and the king.
int GenerateCapturesVarnel(const CPosition& position, CMove* moves);

// Quiet moves from attack sets: castling, knights, bishops, rooks, queens,
// king, then the pawns' double pushes and their single pushes.
int GenerateNonCaptures(const CPosition& position, CMove* moves);

// The core quiet generator under the name these releases time it by. In
// releases 4.7 to 7.51 GENERATE_NON_CAPTURES writes the pawn pushes after
// the king's moves and tests d1 and c1 (d8, c8) before queen-side castling;
// in any other release this is that release's GENERATE_NON_CAPTURES.
int GenerateNonCapturesVarnel(const CPosition& position, CMove* moves);
