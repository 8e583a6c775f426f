#include "driver/input_thread.h"

#include <atomic>

#include "core/log.h"
#include "core/movetext.h"
#include "core/release.h"
#include "core/thinking_state.h"
#include "driver/queue.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

constexpr const char* QUIT_LINE = "quit";
constexpr const char* USERMOVE_WORD = "usermove";
constexpr const char* SETBOARD_WORD = "setboard";

// The predicted reply this thread has already let through (as a hit or as
// the reply an empty line stands for). The main thread leaves it set until
// it has handled the move, so without this a second empty line would queue
// the same reply again, to be played in the position after it. Forgotten
// at every stop line and every miss: the next game may predict the same
// move again.
CMove g_usedPrediction;

// Every line that could be read at once has been queued: a burst of lines
// (a flood) is over.
std::atomic<bool> g_inputCaughtUp{false};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

void EndSearch() {
  g_thinkingState.SetPondering(false);
  g_moveTimer.RequestStop();
}

// A line ends the running search for its own sake: an analysis it ends is
// not resumed after a full queue drains, the line decides what follows.
void StopSearch() {
  g_thinkingState.SetAnalysisToResume(false);
  EndSearch();
}

// A "result" line starts a new game; give a stop from an earlier line a
// moment to take effect so that the game's last search has ended first.
void WaitForPendingStop() {
  for (int pause : {1, 10, 100, 1000}) {
    if (!g_moveTimer.StopRequested()) return;
    platform::SleepMs(pause);
  }
}

// While the ring is full the command loop is busy with a long command. A
// search that only a line could end (pondering, analysis) would wait on
// this thread forever, and this thread on it, so that one is stopped. Any
// other search (a game move, a tool's position) ends on its own time: this
// thread waits for room instead of cutting it short. Asked again at every
// wait, so a ponder search that starts meanwhile is seen too. An analysis
// that no line has stopped yet is stopped only for the room: it resumes on
// the same position once the queue is empty (the flag is set before the
// stop, so the command loop finds it whenever the analysis has ended).
void DrainWhileFull() {
  if (!g_thinkingState.OnlyALineEndsSearch()) return;
  if (g_thinkingState.IsAnalyzing() && !g_moveTimer.StopRequested()) g_thinkingState.SetAnalysisToResume(true);
  EndSearch();
}

void RaiseStopAgain() { g_moveTimer.RequestStop(); }

// Whether the line stops the running search (anything but a ponder hit or
// the reply an empty line stands for).
bool HandleMoveLine(std::string& line) {
  const bool isUsermove = StartsWith(line, USERMOVE_WORD);
  const std::string moveText = !isUsermove ? line : line.size() > 9 ? line.substr(9) : std::string();
  CMove predicted = g_thinkingState.GetPredictedMove();
  if (!predicted) g_usedPrediction = CMove();
  if (predicted == g_usedPrediction) predicted = CMove();
  if (predicted && MoveToCoordinates(predicted) == moveText) {
    // Ponder hit: the running search goes on, from now on under the clock.
    g_usedPrediction = predicted;
    g_thinkingState.SetPondering(false);
    return false;
  }
  if (predicted && moveText.empty()) {
    g_usedPrediction = predicted;
    line = MoveToCoordinates(predicted);
    g_thinkingState.SetPondering(false);
    return false;
  }
  // A miss, a move while the engine thinks on its own time, or an empty
  // line asking it to move now.
  g_usedPrediction = CMove();
  StopSearch();
  return true;
}

void FinishWithQuit() {
  g_commandQueue.Put(QUIT_LINE, DrainWhileFull);
  // Ends pondering for good, and the running search unless it is a tool's.
  g_thinkingState.RequestQuit(g_moveTimer);
  // Queued twice: the command loop stops at the first; the second keeps a
  // later Get from waiting forever.
  g_commandQueue.Put(QUIT_LINE, DrainWhileFull);
}

}  // namespace

bool IsStopLine(const std::string& line) {
  if (line == "?" || line == "new" || line == "force" || line == "remove" || line == "undo") return true;
  if constexpr (HAS_ANALYZE) {
    if (line == "exit") return true;
  }
  return StartsWith(line, "result");
}

bool EndsAnalysis(const std::string& line) {
  return IsStopLine(line) || StartsWith(line, USERMOVE_WORD) || IsCoordinateMoveText(line) ||
         StartsWith(line, SETBOARD_WORD);
}

bool IsOverlongLine(const std::string& line) { return line.size() > MAX_INPUT_LINE_LENGTH; }

std::string ShownLine(const std::string& line) {
  return IsOverlongLine(line) ? line.substr(0, OVERLONG_LINE_SHOWN) + "..." : line;
}

bool HandleInputLine(std::string line) {
  LogLine(ShownLine(line), LOG_READ);
  bool stopped = false;
  if (IsOverlongLine(line)) {
    // No command: whatever it begins with, it stops nothing.
  } else if (IsStopLine(line)) {
    if (StartsWith(line, "result")) WaitForPendingStop();
    g_usedPrediction = CMove();
    StopSearch();
    stopped = true;
  } else if (StartsWith(line, USERMOVE_WORD) || IsCoordinateMoveText(line) || line.empty()) {
    stopped = HandleMoveLine(line);
  } else if (HAS_ANALYZE && StartsWith(line, SETBOARD_WORD) && g_thinkingState.IsAnalyzing()) {
    // The analysis is to restart on the new position.
    StopSearch();
    stopped = true;
  }
  if (line == QUIT_LINE) {
    FinishWithQuit();
    return false;
  }
  // A search that starts between the stop above and the line's arrival in
  // the queue clears the stop and finds no line that would end it: the stop
  // is raised again as the line is stored, before the command loop can take
  // it (so never on a search that the line's own command starts).
  if (!line.empty()) g_commandQueue.Put(line, DrainWhileFull, stopped ? RaiseStopAgain : nullptr);
  return true;
}

bool InputIsCaughtUp() { return g_inputCaughtUp.load(); }

void InputThreadProc() {
  std::string line;
  for (;;) {
    if (!platform::ReadStdinLine(line, MAX_INPUT_LINE_LENGTH)) {
      // End of input or a read error: nothing more can ever arrive, and a
      // loop on a failed stream would act on endless empty lines.
      FinishWithQuit();
      return;
    }
    g_inputCaughtUp.store(false);
    if (!HandleInputLine(line)) return;
    g_inputCaughtUp.store(!platform::StdinHasInputWaiting());
  }
}
