// The program: start-up, the command loop, shutdown. No command-line
// arguments are read.
#include "core/tables.h"
#include "core/transp.h"
#include "driver/config.h"
#include "driver/settings.h"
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
  InitHashTables(g_configuration.GetInt(KEY_TRANSP_SIZE, DEFAULT_TRANSP_SIZE),
                 g_configuration.GetInt(KEY_PAWNS_SIZE, DEFAULT_PAWNS_SIZE));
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
