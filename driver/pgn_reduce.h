// Reduces the PGN text of a game file to its bare SAN moves, in three
// passes over text held in memory:
//   1. InsertBlankAfterDots: "1.e4" becomes "1. e4";
//   2. StripPgnMarkup: tags, variations, comments, numeric glyphs and the
//      '+', '#', '*' marks go; words are joined by single blanks;
//   3. SplitGamesIntoLines: every "1." starts a new game line holding the
//      words that begin with a letter (moves; numbers and results go).
// ReducePgnToGameLines runs the three in order.
#pragma once

#include <string>
#include <vector>

std::string InsertBlankAfterDots(const std::string& text);
std::string StripPgnMarkup(const std::string& text);
// Non-empty game lines, words separated by single blanks. The digit forms
// of castling, "0-0" and "0-0-0", are read as "O-O" and "O-O-O".
std::vector<std::string> SplitGamesIntoLines(const std::string& text);
// The three passes over a whole file. Each text is let go once the next is
// built, so that no more than two of them are held at any time: a file of
// the largest size read stays a few times its size in memory.
std::vector<std::string> ReducePgnToGameLines(std::string text);
