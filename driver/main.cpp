// The program: start-up, the command loop, shutdown. No command-line
// arguments are read.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>

#include "core/release.h"
#include "core/tables.h"
#include "driver/config.h"
#include "driver/engine.h"
#include "driver/input_thread.h"
#include "driver/settings.h"
#include "driver/startup.h"
#include "platform/console.h"
#include "platform/stack.h"
#include "platform/thread.h"
#include "tablebase/access.h"
#include "tablebase/setup.h"

namespace {

// Under limits too small for the tables' least size, the input thread, the
// engine or its deepest search, the program says so and ends with a failure
// status instead of aborting. The input thread may be running: nothing is
// torn down under it.
[[noreturn]] void ExitCannotStart(const std::string& why) {
  platform::WriteStderrLine(std::string(ENGINE_NAME) + " cannot start: " + why);
  std::_Exit(1);
}

[[noreturn]] void ExitShortOfMemory() { ExitCannotStart("there is not enough memory for it."); }

std::string Kilobytes(std::size_t bytes) { return std::to_string(bytes >> 10) + " KB"; }

// Everything after the stack check. Its frame holds the engine object, more
// than a small stack limit lets the stack grow to: main checks the limit
// before this frame exists.
[[gnu::noinline]] int RunProgram() {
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

  platform::CThread inputThread;
  try {
    // The global objects exist before anything else runs.
    InitGlobals();

    platform::MakeStdoutUnbuffered();
    // An interface may interrupt its engine with SIGINT; that must not end it.
    platform::IgnoreInterruptSignal();
    PrintBanner();

    InitTables();
    if (!InitHashTablesFromConfiguration()) ExitShortOfMemory();
    SetUpTablebasePaths(g_configuration.GetString("nalimov_database", DEFAULT_NALIMOV_DATABASE));
    InitTablebaseCache();

    PrintConfiguration();

    // Lines typed from here on wait in the queue until the loop runs.
    inputThread = platform::StartThread(InputThreadProc, INPUT_THREAD_STACK_BYTES);
  } catch (const std::bad_alloc&) {
    ExitShortOfMemory();
  } catch (const std::system_error& error) {
    ExitCannotStart(std::string("its input thread cannot be started (") + error.what() + ").");
  }
  try {
    CEngine engine;
    engine.RunCommandLoop();
    CloseTablebaseFiles();
  } catch (const std::bad_alloc&) {
    ExitShortOfMemory();
  }
  // The loop ends at the first of the two "quit" lines that the input thread
  // queues as its last act; it may still be queueing the second. The line
  // queue and the thinking state are global objects destroyed after main
  // returns, so wait for the thread, which returns right after.
  inputThread.join();
  return 0;
}

}  // namespace

int main() {
  // A search deeper than the stack may grow would end the program by a
  // signal in the middle of a game: it starts only where its deepest search
  // fits, having raised a smaller soft limit where it could. Checked first,
  // before anything else runs. What ran before main (the system's program
  // loader, the static initialisers) took a few KB; below about 16 KB the
  // loader itself cannot run.
  std::size_t limitBytes = 0;
  if (!platform::AllowMainStackOf(MAIN_STACK_BYTES, limitBytes)) {
    ExitCannotStart("its stack limit is " + Kilobytes(limitBytes) + " and it needs " + Kilobytes(MAIN_STACK_BYTES) +
                    ".");
  }
  return RunProgram();
}
