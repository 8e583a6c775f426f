// The input thread: reads standard input for the whole run, so that a line
// from the interface can end a running search at once, and hands every
// non-empty line to the command loop through g_commandQueue.
#pragma once

#include <string>

// The thread body; started once by main, which joins it at exit. Returns
// right after queueing "quit", which end of input or a read error stands
// for.
void InputThreadProc();

// Steps taken for one line read (exposed for tests): logs it, applies its
// effect on a running search, and queues it (the empty line only when it
// stands for the predicted reply). Returns false once the line was "quit".
bool HandleInputLine(std::string line);

// The lines that end a running search ("?", "new", "force", "remove",
// "undo", "exit" where analysis exists, any line beginning "result").
bool IsStopLine(const std::string& line);
