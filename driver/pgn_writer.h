// The text of one game in PGN: tag pairs, then the numbered SAN move text
// in lines of about 75 characters, ending with the result token.
#pragma once

#include <string>

#include "core/move.h"
#include "core/position.h"

// [Name "value"] and a line end.
std::string FormatPgnTag(const std::string& name, const std::string& value);

// The FEN of a position without the "setboard " that GetFen puts in front.
std::string FenText(const CPosition& position);

// True when the position is the standard initial array (white to move, all
// castling rights, no en passant square).
bool IsInitialArray(const CPosition& position);

// Numbered SAN of the moves played from `start`, broken into lines before
// they grow past 74 characters, followed by `result` and a line end. A
// first move of black is numbered "1...". Every move must be legal in turn.
std::string FormatPgnMoveText(const CPosition& start, const CMove* moves, int count, const std::string& result);

// "1-0" / "0-1" when the side to move is checkmated, "1/2-1/2" for
// stalemate and the draws the engine itself announces (repetition, fifty
// moves, insufficient material), "*" while the game goes on.
std::string GameResultToken(const CPosition& position);
