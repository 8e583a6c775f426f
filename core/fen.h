// FEN set-up and the text forms of a position (CPosition::GetFen,
// CPosition::DrawBoard, CPosition::DrawBoardFlipped in fen.cpp).
#pragma once

#include <string>

#include "core/position.h"

// P N B R Q K -> 1..6, p n b r q k -> -1..-6, anything else 0.
int FenLetterToPiece(char letter);
// Three characters per diagram square: " P " for a white pawn, " *P" for a
// black one (a star and the upper-case letter), "   " when empty, " ? " for
// anything else.
std::string PieceCellText(int pieceCode);

// Sets `out` up from the first four FEN fields and answers whether they
// describe a position the engine can play from. `out` is only meaningful
// when the answer is true; the caller copies it into its game position
// then, so a bad record never touches a position in use.
//
// Placement: ranks 8 to 1, files a to h; the slashes may be left out, but a
// slash is only accepted right after a completed rank; reading ends with
// the h1 square, and whatever follows it is not read. Refused: any other
// character, a rank of more or fewer than eight squares, two digits in a
// row within a rank, fewer than 64 squares, pawns on the first or eighth
// rank, other than exactly one king per side, material no game can reach
// (more than 16 men or 8 pawns of a side, or more promoted men than its
// missing pawns allow), and the side not to move in check.
// Side: exactly "w" is white to move, any other text black.
// Castling: the letters K, Q, k, q anywhere in the field; a right whose
// king and rook are not on their home squares is dropped.
// En passant: "-", or a field whose first character is the file letter
// (the rank follows from the side to move); another first character is
// refused. A square that no pawn can just have passed (the enemy pawn in
// front of it, the square itself and the one behind it empty) is dropped.
// Every field must be present (not empty).
// The history starts at the position: moveCount 0, keyHistory[0] = hashKey,
// contemptHorizon 0.
bool ParseFen(const std::string& placement, const std::string& side, const std::string& castling,
              const std::string& enPassant, CPosition& out);
