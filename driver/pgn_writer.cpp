/*
 * Builds the parts of a PGN record: tag lines, numbered SAN move text wrapped into lines, and a
 * result token judged from the last position. The move text replays the moves on a copy of the
 * start position, because each SAN depends on the position before its move.
 */
#include "driver/pgn_writer.h"

#include <memory>

#include "core/movegen.h"
#include "core/release.h"
#include "core/text.h"
#include "driver/game_rules.h"

namespace {

// The move text's lines are written once they grow past this many characters.
constexpr std::size_t PGN_LINE_LIMIT = 74;

void AppendToken(std::string& line, std::string& text, const std::string& token) {
  if (!line.empty()) line += ' ';
  line += token;
  // A line is flushed only once a token has pushed it past the limit, so a written line can exceed
  // 74 characters by that last token.
  if (line.size() > PGN_LINE_LIMIT) {
    text += line;
    text += '\n';
    line.clear();
  }
}

bool HasLegalMove(CPosition& position) {
  CMove moves[MOVE_LIST_SIZE];
  int count;
  if (position.IsInCheck()) {
    count = position.GenerateEvasions(moves);
  } else {
    count = GENERATE_CAPTURES(position, moves);
    count += GENERATE_NON_CAPTURES(position, moves + count);
  }
  int nodes = 0;
  // Legality is judged by how many moves RemoveIllegalMoves keeps; the node count it updates is
  // not used.
  return RemoveIllegalMoves(position, moves, count, nodes) > 0;
}

}  // namespace

std::string FormatPgnTag(const std::string& name, const std::string& value) {
  return "[" + name + " \"" + value + "\"]\n";
}

std::string FenText(const CPosition& position) {
  const std::string fen = position.GetFen();
  const std::string prefix = "setboard ";
  return fen.compare(0, prefix.size(), prefix) == 0 ? fen.substr(prefix.size()) : fen;
}

bool IsInitialArray(const CPosition& position) {
  auto initial = std::make_unique<CPosition>();
  initial->SetStartPosition();
  return FenText(*initial) == FenText(position);
}

std::string FormatPgnMoveText(const CPosition& start, const CMove* moves, int count, const std::string& result) {
  auto replay = std::make_unique<CPosition>(start);
  // White's moves have even plies; a game that starts with black to move
  // begins at ply 1.
  const int firstPly = start.sideToMove == WHITE ? 0 : 1;
  std::string text;
  std::string line;
  for (int i = 0; i < count; ++i) {
    const int ply = firstPly + i;
    // With black to move, firstPly is 1, so the first move is "1..." and the second (ply 2) is
    // "2."; with white to move, ply 0 gives "1.".
    if (ply % 2 == 0) {
      AppendToken(line, text, IntToString(ply / 2 + 1) + ".");
    } else if (i == 0) {
      AppendToken(line, text, IntToString(ply / 2 + 1) + "...");
    }
    AppendToken(line, text, replay->MoveToSan(moves[i], true));
    replay->MakeMove(moves[i]);
  }
  AppendToken(line, text, result);
  if (!line.empty()) text += line + "\n";
  return text;
}

std::string GameResultToken(const CPosition& position) {
  auto copy = std::make_unique<CPosition>(position);
  // Checked on a copy because the search for a legal move needs a non-const position. Having no
  // move while in check is mate, and the side to move loses.
  if (!HasLegalMove(*copy)) {
    if (!copy->IsInCheck()) return "1/2-1/2";
    return copy->sideToMove == WHITE ? "0-1" : "1-0";
  }
  if (IsDrawByRepetition(position) || IsFiftyMoveDraw(position) || IsInsufficientMaterial(position))
    return "1/2-1/2";
  return "*";
}
