#include "platform/own_stream.h"

#include <unistd.h>

#include <cstdio>

#include "platform/files.h"

namespace platform {

namespace {

// stdio's stream on `stream`, if any: the ones the program prints with.
std::FILE* PrintingStream(int stream) {
  if (stream == ::fileno(stdout)) return stdout;
  if (stream == ::fileno(stderr)) return stderr;
  return nullptr;
}

}  // namespace

bool WriteIntoOwnStream(int stream, int copy, std::string_view text) {
  // A tool's report is buffered when it goes into a pipe or file.
  std::fflush(nullptr);
  std::FILE* printing = PrintingStream(stream);
  if (printing != nullptr) {
    ::flockfile(printing);
    std::fflush(printing);  // what another thread printed meanwhile
  }
  const bool written = WriteAllWaiting(copy, text);
  if (printing != nullptr) ::funlockfile(printing);
  return written;
}

}  // namespace platform
