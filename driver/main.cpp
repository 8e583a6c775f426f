// The program: start-up, the command loop, shutdown. No command-line
// arguments are read.
#include "core/tables.h"
#include "driver/engine.h"
#include "driver/input_thread.h"
#include "driver/startup.h"
#include "platform/console.h"
#include "platform/thread.h"

int main() {
  // The global objects exist before anything else runs.
  InitGlobals();

  platform::MakeStdoutUnbuffered();
  // An interface may interrupt its engine with SIGINT; that must not end it.
  platform::IgnoreInterruptSignal();
  PrintBanner();

  InitTables();
  // TODO(hash tables): InitHashTables(max_transp_size, max_pawns_size);
  // TODO(tablebase): SetUpTablebasePaths(); InitTablebaseCache();

  PrintConfiguration();

  // Lines typed from here on wait in the queue until the loop runs.
  platform::StartDetachedThread(InputThreadProc);
  {
    CEngine engine;
    engine.RunCommandLoop();
    // TODO(tablebase): CloseTablebaseFiles();
  }
  // The input thread has ended by itself after "quit"; nobody waits for it.
  return 0;
}
