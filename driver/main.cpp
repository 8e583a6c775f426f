// The program: start-up, the command loop, shutdown. No command-line
// arguments are read.
#include <string>

#include "core/log.h"
#include "driver/startup.h"
#include "platform/console.h"

namespace {

// Stands in for the input thread and the command loop until they exist:
// reads lines until "quit" or the end of input.
// TODO(driver-loop): replace by the input thread and CEngine::RunCommandLoop.
void RunTemporaryLoop() {
  std::string line;
  while (platform::ReadStdinLine(line)) {
    LogLine(line, LOG_READ);
    if (line == "quit") break;
  }
}

}  // namespace

int main() {
  // The global objects exist before anything else runs.
  InitGlobals();

  platform::MakeStdoutUnbuffered();
  // An interface may interrupt its engine with SIGINT; that must not end it.
  platform::IgnoreInterruptSignal();
  PrintBanner();

  // TODO(tables): InitTables();
  // TODO(hash tables): InitHashTables(max_transp_size, max_pawns_size);
  // TODO(tablebase): SetUpTablebasePaths(); InitTablebaseCache();

  PrintConfiguration();

  // TODO(driver-loop): start the input thread, construct CEngine here and
  // run its command loop; then close the tablebase files.
  RunTemporaryLoop();
  return 0;
}
