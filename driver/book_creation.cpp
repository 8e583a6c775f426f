#include "driver/book_creation.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/log.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "core/position.h"
#include "core/text.h"
#include "driver/book.h"
#include "driver/config.h"
#include "driver/tool_support.h"
#include "releases/r7_51/generator_choice.h"

namespace {

inline constexpr int PROGRESS_EVERY_LINES = 100;
inline constexpr int COORDINATE_GROUP = 4;

// The first legal move whose SAN without check sign is `word`. Only legal
// moves count: a pinned man's pseudo-legal move can share the text of the
// move actually played (the notation does not disambiguate against it).
CMove FindSanWord(CPosition& position, const std::string& word) {
  CMove moves[MOVE_LIST_SIZE];
  const int count = GenerateMoveList<MoveListUse::BOOK_CREATION>(position, moves);
  // The quiet generators of 4.7 to 7.51 do not test the king's own square
  // before queen-side castling, and the test below sees only the king's new
  // square: a castling out of check would pass.
  const bool refuseCastling = HAS_LIST_GENERATORS && position.IsInCheck();
  for (int i = 0; i < count; ++i) {
    if (refuseCastling && moves[i].IsCastle()) continue;
    if (position.MoveToSan(moves[i], false) != word) continue;
    if (LeavesKingSafe(position, moves[i])) return moves[i];
  }
  return CMove();
}

void ReportMissing(const std::string& in) { PrintAndLog(in + " does not exist!"); }

void ReportProgress(int lineNumber) {
  if (lineNumber % PROGRESS_EVERY_LINES == 0) PrintAndLog(IntToString(lineNumber));
}

// One record: a log that a full disk or the file size limit stops part
// way must not end in the middle of this line.
void ReportWrongMove(const std::vector<std::string>& words, int wrong) {
  std::string text;
  for (int i = 0; i < wrong; ++i) text += words[i] + " ";
  PrintAndLog(text + "WRONG MOVE: " + words[wrong]);
}

void ReplaySanGame(CPosition& work, const std::string& line, COpeningBook& book) {
  work.SetStartPosition();
  std::vector<std::string> words;
  SplitIntoWords(line, ' ', words);
  const int plies = std::min(static_cast<int>(words.size()), BOOK_GAME_PLIES);
  for (int i = 0; i < plies; ++i) {
    const CMove move = FindSanWord(work, words[i]);
    if (!move) {
      ReportWrongMove(words, i);
      return;
    }
    work.MakeMove(move);
    book.AddPosition(work.hashKey);
  }
}

bool ParseSquare(char file, char rank, int& square) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
  square = (rank - '1') * 8 + (file - 'a');
  return true;
}

// The move the group names when it is legal in the position, else 0. The
// stored-move test alone would let through moves no man can make (e2e5)
// and moves that leave the own king attacked, so the group must name one of
// the generated legal moves.
CMove LegalCoordinateMove(CPosition& work, const std::string& line, std::size_t offset) {
  int from = 0, to = 0;
  if (!ParseSquare(line[offset], line[offset + 1], from) || !ParseSquare(line[offset + 2], line[offset + 3], to)) {
    return CMove();
  }
  if (work.board[from] == 0) return CMove();
  return FindLegalMove(work, line.substr(offset, COORDINATE_GROUP));
}

void ReplayCoordinateGame(CPosition& work, const std::string& line, COpeningBook& book) {
  work.SetStartPosition();
  const std::size_t limit = static_cast<std::size_t>(BOOK_GAME_PLIES) * COORDINATE_GROUP;
  for (std::size_t offset = 0; offset + COORDINATE_GROUP <= line.size() && offset < limit;
       offset += COORDINATE_GROUP) {
    const CMove move = LegalCoordinateMove(work, line, offset);
    if (!move) {
      PrintAndLog(line);
      return;
    }
    work.MakeMove(move);
    book.AddPosition(work.hashKey);
  }
}

bool FinishBook(COpeningBook& book, const std::string& out) {
  book.RemoveUnused();
  book.Sort();
  return book.Save(out);
}

// The games are read a line at a time as they are replayed. Running out
// of memory for the positions, or a read error part way through the games,
// is reported as an input that cannot be read, with no book written and an
// empty one left to play from: a book of the games before the error would
// pass for the file's.
template <typename ReplayGame>
bool BuildBook(CPosition& work, const std::string& in, const std::string& out, COpeningBook& book,
               ReplayGame replayGame) {
  CFileLines lines;
  if (!lines.Open(in)) {
    ReportMissing(in);
    return false;
  }
  // The book would replace the games it is made from. Refused before a
  // line is read, so the book in memory stays as it was too.
  if (RefuseOutputThatIsInput(in, out)) return false;
  bool read = true;
  try {
    book.Clear();
    int gameNumber = 0;
    for (std::string line; NextLineSkippingLong(lines, in, line);) {
      replayGame(work, line, book);
      ReportProgress(++gameNumber);
    }
    read = !lines.Failed();
  } catch (const std::bad_alloc&) {
    read = false;
  }
  if (!read) {
    book.Clear();
    ReportMissing(in);
    return false;
  }
  return FinishBook(book, out);
}

}  // namespace

bool CreateOpeningBook(CPosition& work, const std::string& in, const std::string& out, COpeningBook& book) {
  return BuildBook(work, in, out, book, ReplaySanGame);
}

bool CreateOpeningBook(CPosition& work, const std::string& in, const std::string& out) {
  return CreateOpeningBook(work, in, out, g_openingBook);
}

bool CreateOpeningBookOld(CPosition& work, const std::string& in, const std::string& out, COpeningBook& book) {
  return BuildBook(work, in, out, book, ReplayCoordinateGame);
}

bool CreateOpeningBookOld(CPosition& work, const std::string& in, const std::string& out) {
  return CreateOpeningBookOld(work, in, out, g_openingBook);
}
