// Standard input and output of the engine process. Output is unbuffered:
// every call reaches the interface at once.
#pragma once

#include <string>

namespace platform {

void MakeStdoutUnbuffered();
void WriteStdout(const std::string& text);      // as is
void WriteStdoutLine(const std::string& text);  // text + "\n"
void WriteStderrLine(const std::string& text);
// Reads one whole line of any length, without its "\n" or trailing "\r".
// False at end of input or on a read error.
bool ReadStdinLine(std::string& line);
// The interface may send SIGINT; the engine ignores it.
void IgnoreInterruptSignal();
// A reader that goes away (the interface, the reader of a FIFO written to)
// makes the writes to it fail like any write error instead of ending the
// process.
void IgnoreBrokenPipeSignal();
// Likewise a write past the process's file size limit fails like a full
// disk (into a saved file or into standard output redirected to a file).
void IgnoreFileSizeLimitSignal();
// Audible beep that never writes to standard output (it would corrupt the
// protocol stream).
void Beep();

}  // namespace platform
