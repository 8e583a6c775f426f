// Move text: coordinate notation for the interface (e2e4, e7e8q, castling as
// the king's move) and the letters and square names every text uses. SAN
// itself is written by CPosition::MoveToSan (it needs the position).
#pragma once

#include <string>

#include "core/move.h"
#include "core/movegen.h"
#include "core/position.h"

// "a1" for 0 ... "h8" for 63.
std::string SquareName(int square);
// By piece type: N B R Q K; '?' for anything else (pawns have no letter).
char PieceLetter(int pieceType);
// By promotion type: N B R Q, upper and lower case; '?' for anything else.
char PromotionLetter(int pieceType);
char PromotionLetterLower(int pieceType);
// By piece code: PNBRQK for white, pnbrqk for black, '?' otherwise.
char PieceCodeLetter(int pieceCode);

// From-square, to-square and, for a promotion, its lower-case letter.
std::string MoveToCoordinates(CMove move);
// Exactly 4 or 5 characters: file, rank, file, rank and optionally q/r/b/n.
bool IsCoordinateMoveText(const std::string& text);
// The move the text names in the position, through CPosition::BuildMove;
// 0 when none. The text must pass IsCoordinateMoveText (0 otherwise).
CMove ParseCoordinateMove(const CPosition& position, const std::string& text);
// Piece type 1-6, captured type 0-6, promotion 0 or 2-5, at most one of
// the en passant and castling flags.
bool IsValidMoveCode(CMove move);

// The legal move of the side to move whose coordinate text is exactly
// `text` (a pawn reaching the last rank needs its promotion letter); 0 when
// there is none. The position is left as it was.
CMove FindLegalMove(CPosition& position, const std::string& text);
// The first legal move whose SAN (without check mark) equals `san`; one or
// more trailing '+' or '#' in the text are ignored. 0 when there is none.
CMove FindSanMove(CPosition& position, const std::string& san);
// The same, with `generate` building the list when the side to move is not
// in check (a generator of the releases whose tools used other ones).
CMove FindSanMove(CPosition& position, const std::string& san, MoveGenerator generate);
