// "annotate": searches every position of a recorded game and comments the
// moves that the engine finds clearly worse than its own choice.
#include <new>
#include <string>
#include <string_view>
#include <utility>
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
#include "driver/tool_support.h"
#include "platform/files.h"
#include "platform/replacing_file.h"
#include "releases/r7_51/generator_choice.h"

namespace {

// Losses from this many centipawns on get "?", from the second one "??".
constexpr int MISTAKE_LOSS = 100;
constexpr int BLUNDER_LOSS = 200;

// The game's words and moves, played from the initial array on the game
// position; false after the line that says why they could not be. The file
// is held whole while its markup goes, so its size is bounded like every
// text file's; a file too large for memory counts the same.
bool ReplayGameFile(CEngine& engine, const std::string& inputFile, std::vector<std::string>& words,
                    std::vector<CMove>& moves) {
  CPosition& position = engine.position;
  std::vector<std::string> games;
  bool loaded = false;
  {
    std::string text;
    loaded = platform::ReadRegularFile(inputFile, text, MAX_TEXT_FILE_BYTES) == platform::FileReadResult::READ;
    if (loaded) games = ReducePgnToGameLines(std::move(text));
  }
  if (!loaded) {
    PrintAndLog("Error while opening the file " + inputFile + ".");
    return false;
  }
  if (games.size() != 1) {
    PrintAndLog("The input file should have exactly one line.");
    return false;
  }

  position.SetStartPosition();
  // A reply predicted in the old game means nothing from here on.
  g_thinkingState.ClearPonderMoves();
  // The words are read in place: a line may be as long as the file, and a
  // list of all its words would take many times its size. They end where a
  // stream's >> ends them.
  const std::string& line = games[0];
  std::size_t at = 0;
  for (std::string_view word = NextWord(line, at, IsStreamBlank); !word.empty();
       word = NextWord(line, at, IsStreamBlank)) {
    if (position.IsHistoryFull()) {
      PrintAndLog("The game is too long.");
      return false;
    }
    const CMove move = FindSanMove(position, std::string(word), GenerateMoveList<MoveListUse::ANNOTATE>);
    if (!move) {
      PrintAndLog("Wrong move: " + std::string(word));
      return false;
    }
    position.MakeMove(move);
    moves.push_back(move);
    words.emplace_back(word);
  }
  return true;
}

// Every position is searched with the single-move shortcut off, so that an
// only move still gets a score to measure the next move against.
bool AnnotateMoves(CEngine& engine, const std::string& outputFile, const std::vector<std::string>& words,
                   const std::vector<CMove>& moves, int searchMs, int margin) {
  CPosition& position = engine.position;
  CRootSearch& rootSearch = engine.rootSearch;
  platform::CReplacingFile out;
  if (!out.Open(outputFile)) {
    PrintAndLog("Error while creating the file " + outputFile + ".");
    return false;
  }

  position.SetStartPosition();
  CMove best;
  int bestScore = 0;
  std::string bestLine;
  for (std::size_t k = 0; k < moves.size(); ++k) {
    const CMove played = moves[k];
    if (best.IsNull()) {
      engine.PrepareRootSearch();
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
    engine.PrepareRootSearch();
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
    return false;
  }
  return true;
}

}  // namespace

// Running short of memory is reported with the text of the file it
// concerns: before the output file is opened the input counts as
// unreadable, afterwards the output as not created (its unfinished
// contents go).
void CEngine::AnnotateGame(const std::string& inputFile, const std::string& outputFile, int searchMs, int margin) {
  std::vector<std::string> words;
  std::vector<CMove> moves;
  try {
    // The comments would replace the game they are about. Refused before
    // the game is read, so the game position stays as it was too.
    if (RefuseOutputThatIsInput(inputFile, outputFile)) return;
    if (!ReplayGameFile(*this, inputFile, words, moves)) return;
  } catch (const std::bad_alloc&) {
    PrintAndLog("Error while opening the file " + inputFile + ".");
    return;
  }
  try {
    if (!AnnotateMoves(*this, outputFile, words, moves, searchMs, margin)) return;
  } catch (const std::bad_alloc&) {
    PrintAndLog("Error while creating the file " + outputFile + ".");
    return;
  }
  PrintAndLog("Annotate finished.");
}
