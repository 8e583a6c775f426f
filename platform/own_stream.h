// Text written into one of the program's own open output streams (standard
// output or error, or any other descriptor it holds open for writing) where
// printing to that stream would put it: after everything printed before,
// before everything printed later, at the stream's own position (or its
// end, for a stream opened to append). Nothing about the stream changes but
// what it holds: no file is made, cut or replaced, whatever the stream is (a
// terminal, a pipe, a regular file, a file without a name left).
#pragma once

#include <string_view>

namespace platform {

// Writes all of `text` through `copy`, a duplicate of the program's
// descriptor `stream` (sharing its position), waiting for a slow reader as
// printing does, also on a stream left non-blocking. stdio's buffered
// output goes first, and while the text is written stdio's stream on that
// descriptor (standard output or error) is held, so that no line printed by
// another thread lands inside it. False on a write error; what was written
// up to there stays, as printed text stays.
bool WriteIntoOwnStream(int stream, int copy, std::string_view text);

}  // namespace platform
