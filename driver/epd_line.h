// One line of an EPD test suite: the position's first four fields, then
// the "bm" (best moves) or "am" (avoid moves) operation with its SAN moves.
#pragma once

#include <string>
#include <vector>

struct CEpdLine {
  std::string placement;
  std::string side;
  std::string castling;
  std::string enPassant;
  bool avoidMoves = false;             // "am": a listed move is a failure
  std::vector<std::string> moves;      // SAN words, check marks removed
};

// False when the line has no "bm" or "am" operation, or fewer than four
// position fields before it. "bm" is looked for first. The moves are the
// words of the operation up to its ';', each without trailing '+' or '#'.
bool ParseEpdLine(const std::string& line, CEpdLine& out);

// The SAN (written without check mark) is one of the listed moves.
bool IsListedMove(const CEpdLine& epd, const std::string& san);
