// The program: start-up, the command loop, shutdown. No command-line
// arguments are read.
#include "core/tables.h"
#include "driver/config.h"
#include "driver/engine.h"
#include "driver/input_thread.h"
#include "driver/settings.h"
#include "driver/startup.h"
#include "platform/console.h"
#include "platform/thread.h"
#include "tablebase/access.h"
#include "tablebase/setup.h"

int main() {
  // Before anything opens a file: a closed standard descriptor would hand
  // its number to that file.
  platform::ReserveStandardDescriptors();
  // A reader that goes away (the interface, or the reader of a FIFO a tool
  // writes to) must not end the engine: the write fails and is reported as
  // such. Set before anything is written.
  platform::IgnoreBrokenPipeSignal();
  // The same for a file size limit: a save that passes it fails and leaves
  // the old file, and output beyond it is lost, as to a full disk.
  platform::IgnoreFileSizeLimitSignal();
  // The global objects exist before anything else runs.
  InitGlobals();

  platform::MakeStdoutUnbuffered();
  // An interface may interrupt its engine with SIGINT; that must not end it.
  platform::IgnoreInterruptSignal();
  PrintBanner();

  InitTables();
  InitHashTablesFromConfiguration();
  SetUpTablebasePaths(g_configuration.GetString("nalimov_database", DEFAULT_NALIMOV_DATABASE));
  InitTablebaseCache();

  PrintConfiguration();

  // Lines typed from here on wait in the queue until the loop runs.
  std::thread inputThread = platform::StartThread(InputThreadProc);
  {
    CEngine engine;
    engine.RunCommandLoop();
    CloseTablebaseFiles();
  }
  // The loop ends at the first of the two "quit" lines that the input thread
  // queues as its last act; it may still be queueing the second. The line
  // queue and the thinking state are global objects destroyed after main
  // returns, so wait for the thread, which returns right after.
  inputThread.join();
  return 0;
}
