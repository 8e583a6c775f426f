// "test_epd": runs a test suite of EPD positions and counts the solved ones.
#include <algorithm>
#include <new>
#include <string>

#include "core/log.h"
#include "core/text.h"
#include "core/thinking_state.h"
#include "driver/config.h"
#include "driver/engine.h"
#include "driver/epd_line.h"
#include "driver/release_search.h"
#include "driver/tool_support.h"
#include "platform/clock.h"

namespace {

// Runs every position of the suite, counting the results.
void RunEpdLines(CEngine& engine, const std::string& fileName, CFileLines& lines, int searchMs, int pauseMs,
                 int& solved, int& unsolved) {
  for (std::string line; NextLineSkippingLong(lines, fileName, line);) {
    PrintAndLog(line);
    CEpdLine epd;
    if (!ParseEpdLine(line, epd) || !engine.SetBoard(epd.placement, epd.side, epd.castling, epd.enPassant)) {
      PrintAndLog("Wrong: " + line);
      continue;
    }
    engine.PrepareRootSearch();
    // A position without a legal move has no answer to judge.
    if (engine.rootSearch.GenerateRootMoves() != 3) {
      PrintAndLog("Wrong: " + line);
      continue;
    }
    platform::SleepMs(pauseMs);
    g_moveTimer.Start(searchMs);
    const CMove move = SearchRootOfRelease(engine.rootSearch, true);
    const bool listed = IsListedMove(epd, engine.position.MoveToSan(move, false));
    if (listed != epd.avoidMoves) {
      PrintAndLog("Success");
      ++solved;
    } else {
      PrintAndLog("Failure");
      ++unsolved;
    }
  }
}

}  // namespace

void CEngine::TestEpd(const std::string& fileName, int searchMs, int pauseMs) {
  // The suite is read a line at a time as the positions are run.
  CFileLines lines;
  if (!lines.Open(fileName)) {
    PrintAndLog("Error while opening the file " + fileName + ".");
    return;
  }
  // Every position gets the full time: the time rules of a game would cut
  // searches short and make the results depend on them.
  const bool savedOptimizeTime = rootSearch.optimizeTime;
  rootSearch.optimizeTime = false;
  const int pause = std::max(pauseMs, 0);
  int solved = 0;
  int unsolved = 0;

  // Running short of memory, or a read error part way, ends the run as a
  // suite that cannot be read: totals of the positions before it would pass
  // for the suite's.
  bool ran = true;
  try {
    RunEpdLines(*this, fileName, lines, searchMs, pause, solved, unsolved);
    ran = !lines.Failed();
  } catch (const std::bad_alloc&) {
    ran = false;
  }

  rootSearch.optimizeTime = savedOptimizeTime;
  if (!ran) {
    PrintAndLog("Error while opening the file " + fileName + ".");
    return;
  }
  PrintAndLog("Solved: " + IntToString(solved));
  PrintAndLog("Unsolved: " + IntToString(unsolved));
}
