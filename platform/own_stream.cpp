#include "platform/own_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// The whole of `text` into `fd`, however little each write takes.
bool WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Non-blocking, and full for now: waits as a blocking write would.
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    if (wrote == 0) errno = EIO;
    return false;
  }
  return true;
}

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
  const bool written = WriteAll(copy, text);
  if (printing != nullptr) ::funlockfile(printing);
  return written;
}

}  // namespace platform
