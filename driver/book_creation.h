// Building an opening book from a collection of games: every game's first
// BOOK_GAME_PLIES half-moves are replayed from the initial array, each
// position reached is counted once per game that reached it, positions
// reached by fewer than BOOK_MIN_WEIGHT games are dropped, and the rest is
// written as a book file. A line too long to read (Orvex.ini's limit) is
// named and skipped; the games after it count as usual. A read error part
// way through the games, or running out of memory for them, fails the build
// as a missing file does, but leaves the book empty: the games before it
// are only a part of the file.
#pragma once

#include <string>

class COpeningBook;
class CPosition;

inline constexpr int BOOK_GAME_PLIES = 40;

// Games as SAN moves separated by blanks, one game per line, no check signs
// (e4 e5 Nf3 Nc6 Bb5). A word that names no legal move ends its game with a
// "WRONG MOVE: " line. `work` is the position the games are replayed on;
// `book` receives the new contents (the engine passes g_openingBook, so it
// plays from the new book afterwards). False, with nothing written and the
// book untouched, when the input file does not exist or the output names
// that same file (through any name or link); false, with nothing written
// and `book` empty, at a read error part way or without memory; false also
// when the output file cannot be written (the new contents stay in `book`).
bool CreateOpeningBook(CPosition& work, const std::string& in, const std::string& out, COpeningBook& book);
bool CreateOpeningBook(CPosition& work, const std::string& in, const std::string& out);

// Games as 4-character coordinate groups written together (e2e4e7e5g1f3),
// one game per line. A group that is no legal move prints the whole line and
// ends its game. Otherwise as CreateOpeningBook.
bool CreateOpeningBookOld(CPosition& work, const std::string& in, const std::string& out, COpeningBook& book);
bool CreateOpeningBookOld(CPosition& work, const std::string& in, const std::string& out);
