/*
 * Chooses a root move from the tablebases alone, working on the root search context: it probes the
 * position after each root move, fills rootScores from the root side's view, sorts the list and
 * reports it, then returns a win or loss or narrows the list to the drawing moves. probeTablebases
 * and rootMoveCount are the state it leaves for the search that follows.
 */
#include "tablebase/root_choice.h"

#include <climits>
#include <string>

#include "core/bitboard.h"
#include "core/log.h"
#include "core/release.h"
#include "core/root_search.h"
#include "core/search.h"
#include "core/text.h"
#include "platform/console.h"
#include "tablebase/probe.h"

namespace {

// Texts that go to the console and the log alike.
void WriteAndLog(const std::string& line) {
  platform::WriteStdoutLine(line);
  LogLine(line, LOG_OUTPUT);
}

}  // namespace

CMove ChooseTablebaseMove(CRootSearch& root) {
  // Set on entry so every early return leaves tablebase probes on for the search; only the drawing
  // case below turns them off.
  root.probeTablebases = true;
  CPosition& game = *root.game;
  const int men = PopCount(game.occupied);
  // The count includes both kings, so fewer than three men or more than the largest registered
  // table has nothing to probe.
  if (men > g_tablebaseMaxMen || men < 3) return CMove();
  // Mate or stalemate: nothing to choose, and no first move to report.
  if (root.rootMoveCount <= 0) return CMove();

  int wins = 0;
  int draws = 0;
  for (int i = 0; i < root.rootMoveCount; ++i) {
    const CMove move = root.rootMoves[i];
    // With three men any capture leaves the bare kings, a draw that needs no probe.
    if (men == 3 && move.Captured() != 0) {  // only the two kings remain
      root.rootScores[i] = 0;
      ++draws;
      continue;
    }
    const int saved = game.MakeMove(move);
    // Capped so the node count cannot overflow.
    if (root.nodes < INT_MAX) ++root.nodes;
    int score = 0;
    const bool found = ProbeTablebase(game, score);
    game.UnmakeMove(move, saved);
    // One unreadable successor abandons the whole choice; the message reaches the console only
    // when thinking is posted outside xboard mode, but is always logged.
    if (!found) {
      const std::string error = "Error in Nalimov's databases.";
      if (root.postThinking && !root.xboardMode) platform::WriteStdoutLine(error);
      LogLine(error, LOG_OUTPUT);
      return CMove();
    }
    // The probe scores the position for the opponent, now to move, so a negative score is a win
    // for the root side.
    root.rootScores[i] = -score;
    if (score < 0) ++wins;
    else if (score == 0) ++draws;
  }
  root.SortRootMovesByScore();

  std::string text = "Nalimov's moves:";
  for (int i = 0; i < root.rootMoveCount; ++i) {
    if (i > 0) text += ",";
    text += " ";
    text += game.MoveToSan(root.rootMoves[i], true);
    text += " (";
    text += IntToString(root.rootScores[i]);
    text += ")";
  }
  // The numbered move leads the text only when a move is returned: there is a win, or every move
  // loses.
  if (wins > 0 || draws == 0) text = game.MoveToNumberedSan(root.rootMoves[0]) + " " + text;

  if (root.postThinking) {
    // Later releases post in the xboard thinking format, ply, score, time and nodes before the
    // move text.
    if (root.xboardMode && RELEASE >= 832)
      platform::WriteStdout("0 " + IntToString(root.rootScores[0]) + " 0 0 ");
    platform::WriteStdoutLine(text);
  }
  LogLine(text, LOG_OUTPUT);
  if (root.xboardMode && root.icsMode) WriteAndLog(root.GetTellCommand() + " " + text);

  // The choice relies on the sort having put the best score at rootMoves[0].
  if (wins > 0) return root.rootMoves[0];
  if (draws > 0) {
    // After the sort the drawing moves lead the list.
    root.rootMoveCount = draws;
    root.probeTablebases = false;
    return CMove();
  }
  return root.rootMoves[0];
}
