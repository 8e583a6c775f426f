// "annotate": searches every position of a recorded game and comments the
// moves that the engine finds clearly worse than its own choice.
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/movetext.h"
#include "core/search.h"
#include "core/text.h"
#include "core/thinking_state.h"
#include "driver/config.h"
#include "driver/engine.h"
#include "driver/pgn_reduce.h"
#include "driver/release_search.h"
#include "driver/replacing_file.h"
#include "platform/files.h"
#include "releases/r7_51/generator_choice.h"

namespace {

// Losses from this many centipawns on get "?", from the second one "??".
constexpr int MISTAKE_LOSS = 100;
constexpr int BLUNDER_LOSS = 200;

}  // namespace

// Every position is searched with the single-move shortcut off, so that an
// only move still gets a score to measure the next move against.
void CEngine::AnnotateGame(const std::string& inputFile, const std::string& outputFile, int searchMs, int margin) {
  // The file is held whole while its markup goes, so its size is bounded
  // like every text file's; a file too large for memory counts the same.
  std::vector<std::string> games;
  bool loaded = false;
  try {
    std::string text;
    loaded = platform::ReadRegularFile(inputFile, text, MAX_TEXT_FILE_BYTES) == platform::FileReadResult::READ;
    if (loaded) games = SplitGamesIntoLines(StripPgnMarkup(InsertBlankAfterDots(text)));
  } catch (const std::bad_alloc&) {
    loaded = false;
  }
  if (!loaded) {
    PrintAndLog("Error while opening the file " + inputFile + ".");
    return;
  }
  if (games.size() != 1) {
    PrintAndLog("The input file should have exactly one line.");
    return;
  }

  std::vector<std::string> words;
  {
    std::istringstream stream(games[0]);
    for (std::string word; stream >> word;) words.push_back(word);
  }
  std::vector<CMove> moves;
  position.SetStartPosition();
  // A reply predicted in the old game means nothing from here on.
  g_thinkingState.ClearPonderMoves();
  for (const std::string& word : words) {
    if (position.IsHistoryFull()) {
      PrintAndLog("The game is too long.");
      return;
    }
    const CMove move = FindSanMove(position, word, GenerateMoveList<MoveListUse::ANNOTATE>);
    if (!move) {
      PrintAndLog("Wrong move: " + word);
      return;
    }
    position.MakeMove(move);
    moves.push_back(move);
  }

  CReplacingFile out;
  if (!out.Open(outputFile)) {
    PrintAndLog("Error while creating the file " + outputFile + ".");
    return;
  }

  position.SetStartPosition();
  CMove best;
  int bestScore = 0;
  std::string bestLine;
  for (std::size_t k = 0; k < moves.size(); ++k) {
    const CMove played = moves[k];
    if (best.IsNull()) {
      PrepareRootSearch();
      if (rootSearch.GenerateRootMoves() != 3) {
        position.MakeMove(played);
        ResetSearchTables(position, false);
        continue;
      }
      g_moveTimer.Start(searchMs);
      best = SearchRootOfRelease(rootSearch, false);
      bestScore = rootSearch.previousScore;
      bestLine = rootSearch.BuildPvText(position.moveCount / 2 + 1, best);
    }

    if (best == played) {
      best = CMove();
      bestScore = 0;
      bestLine.clear();
      position.MakeMove(played);
      ResetSearchTables(position, true);
      continue;
    }

    const std::string diagram = position.DrawBoard() + position.GetFen();
    position.MakeMove(played);
    PrepareRootSearch();
    if (rootSearch.GenerateRootMoves() != 3) {
      // Mate or stalemate after the game move: nothing to compare.
      best = CMove();
      bestScore = 0;
      bestLine.clear();
      ResetSearchTables(position, false);
      continue;
    }
    g_moveTimer.Start(searchMs);
    const CMove reply = SearchRootOfRelease(rootSearch, false);
    const int replyScore = rootSearch.previousScore;
    const std::string replyLine = rootSearch.BuildPvText(position.moveCount / 2 + 1, reply);
    const int loss = bestScore + replyScore;
    if (loss >= margin) {
      std::string comment = diagram + "\n";
      comment += "Best move: " + bestLine + " (" + IntToString(bestScore) + ")\n";
      comment += "Played move: " + IntToString(static_cast<long long>(k / 2 + 1)) + ".";
      if (k % 2 == 1) comment += " ...";
      comment += " " + words[k];
      if (loss >= MISTAKE_LOSS) comment += "?";
      if (loss >= BLUNDER_LOSS) comment += "?";
      comment += " (" + IntToString(-replyScore) + ") (" + replyLine + ")\n";
      out.Write(comment);
    }
    best = reply;
    bestScore = replyScore;
    bestLine = replyLine;
    ResetSearchTables(position, true);
  }

  if (!out.Commit()) {
    PrintAndLog("Error while creating the file " + outputFile + ".");
    return;
  }
  PrintAndLog("Annotate finished.");
}
