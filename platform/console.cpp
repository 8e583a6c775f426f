#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace platform {

void ReserveStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, which is this one: every lower
    // one is open by now. Left open for good, and to any child.
    if (::open("/dev/null", O_RDWR) < 0) return;
  }
}

void MakeStdoutUnbuffered() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

void WriteStdout(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void WriteStdoutLine(const std::string& text) { WriteStdout(text + "\n"); }

void WriteStderrLine(const std::string& text) {
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

namespace {

// Standard input is read through a buffer of its own rather than stdio's,
// so that what has been read but not yet taken is known.
constexpr std::size_t STDIN_BUFFER_BYTES = 65536;
char g_stdinBuffer[STDIN_BUFFER_BYTES];
std::size_t g_stdinBegin = 0;
std::size_t g_stdinEnd = 0;

// The next byte, or -1 at the end of input or on a read error.
int NextStdinByte() {
  if (g_stdinBegin == g_stdinEnd) {
    ssize_t got;
    do {
      got = ::read(STDIN_FILENO, g_stdinBuffer, STDIN_BUFFER_BYTES);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return -1;
    g_stdinBegin = 0;
    g_stdinEnd = static_cast<std::size_t>(got);
  }
  return static_cast<unsigned char>(g_stdinBuffer[g_stdinBegin++]);
}

}  // namespace

bool ReadStdinLine(std::string& line, std::size_t maxLength) {
  line.clear();
  bool readAny = false;
  // A CR is held back until the next byte tells whether it belongs to the
  // line end, so that a CR LF line is kept or cut exactly as the same line
  // with LF alone.
  bool heldCr = false;
  const auto keep = [&line, maxLength](char c) {
    if (line.size() <= maxLength) line.push_back(c);
  };
  // A last line without a line end still counts as a line.
  for (int c = NextStdinByte(); c >= 0; c = NextStdinByte()) {
    readAny = true;
    if (c == '\n') break;
    if (heldCr) keep('\r');
    heldCr = c == '\r';
    if (!heldCr) keep(static_cast<char>(c));
  }
  return readAny;
}

bool StdinHasInputWaiting() {
  if (g_stdinBegin != g_stdinEnd) return true;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0;
}

void IgnoreInterruptSignal() { std::signal(SIGINT, SIG_IGN); }

void IgnoreBrokenPipeSignal() { std::signal(SIGPIPE, SIG_IGN); }

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void Beep() {
  // Standard output carries the protocol, so the bell goes to the terminal
  // the user sits at, if there is one; without one there is no sound.
  if (std::FILE* tty = std::fopen("/dev/tty", "w")) {
    std::fputc('\a', tty);
    std::fclose(tty);
  }
}

}  // namespace platform
