// The input thread: reads standard input for the whole run, so that a line
// from the interface can end a running search at once, and hands every
// non-empty line to the command loop through g_commandQueue.
#pragma once

#include <cstddef>
#include <string>

// The longest line taken as a command: far above any real one (a position
// record is under 100 characters), far below memory. A longer line is read
// and dropped but for its first MAX_INPUT_LINE_LENGTH + 1 characters, which
// mark it; the command loop answers it as a bad command.
constexpr std::size_t MAX_INPUT_LINE_LENGTH = 16384;
// How much of an overlong line its answer and the log show.
constexpr std::size_t OVERLONG_LINE_SHOWN = 80;

bool IsOverlongLine(const std::string& line);
// The beginning of an overlong line followed by "...", for its answer and
// the log; any other line as it is.
std::string ShownLine(const std::string& line);

// The thread body; started once by main, which joins it at exit. Returns
// right after queueing "quit", which end of input or a read error stands
// for.
void InputThreadProc();

// Every line standard input held at once has been queued: the command loop
// has seen the last line of a burst once it has drained the queue too.
bool InputIsCaughtUp();

// Steps taken for one line read (exposed for tests): logs it, applies its
// effect on a running search, and queues it (the empty line only when it
// stands for the predicted reply). An overlong line has no effect on the
// search. Returns false once the line was "quit".
bool HandleInputLine(std::string line);

// The lines that end a running search ("?", "new", "force", "remove",
// "undo", "exit" where analysis exists, any line beginning "result").
bool IsStopLine(const std::string& line);
// The lines that end a running analysis: the stop lines, moves and
// "setboard".
bool EndsAnalysis(const std::string& line);
