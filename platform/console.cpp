#include "platform/console.h"

#include <csignal>
#include <cstdio>
#include <iostream>

namespace platform {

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

bool ReadStdinLine(std::string& line) {
  // std::getline grows the text as needed, so no line is ever cut; a last
  // line without a line end still counts as a line.
  if (!std::getline(std::cin, line)) {
    line.clear();
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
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
