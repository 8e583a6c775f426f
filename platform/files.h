// Files the engine reads as input and the special files it may be told to
// write to.
//
// Input (book, test suites, games, the configuration) is read only from
// regular files: a directory cannot be read, a device such as /dev/zero
// never ends, and a FIFO blocks the opener until a writer comes.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

enum class FileReadResult {
  READ,         // the whole file is in `contents`
  MISSING,      // no such file, or it cannot be opened
  NOT_REGULAR,  // a directory, device, FIFO or socket: nothing is read
  FAILED,       // a read error part way; `contents` is empty
};

// Reads a regular file whole, never more than the size it had when opened
// (a file that grows meanwhile is cut there). Opening never blocks.
FileReadResult ReadRegularFile(const std::string& name, std::string& contents);

// The name opens as a regular file for reading.
bool IsReadableRegularFile(const std::string& name);

// Opens an existing FIFO or character device (for example /dev/null) for
// writing straight into it. Null when the name is something else or cannot
// be opened; a FIFO without a reader is refused instead of waited on.
std::FILE* OpenSpecialFileForWriting(const std::string& name);

}  // namespace platform
