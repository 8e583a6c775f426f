// Standard input and output of the engine process. Output is unbuffered:
// every call reaches the interface at once.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Opens the null device on each of standard input, output and error that
// the program was started with closed, so that no file opened later takes
// its number and receives what is meant for the console (or is read as
// input). Called first thing in main.
void ReserveStandardDescriptors();
void MakeStdoutUnbuffered();
void WriteStdout(const std::string& text);      // as is
void WriteStdoutLine(const std::string& text);  // text + "\n"
void WriteStderrLine(const std::string& text);
// Reads one line, without its "\n" or trailing "\r". Memory stays within
// `maxLength` characters whatever the input holds: a longer line comes back
// cut to its first maxLength + 1 characters (which tells the caller it was
// too long), the rest of it read and dropped. False at end of input or on a
// read error before any character of a line.
// Only one thread may read standard input, and only through these two.
bool ReadStdinLine(std::string& line, std::size_t maxLength);
// Whether more input can be read at once: read but not yet taken, or
// waiting in the pipe or terminal (the end of input counts too).
bool StdinHasInputWaiting();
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
