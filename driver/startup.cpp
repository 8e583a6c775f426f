#include "driver/startup.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

#include "core/log.h"
#include "core/move_picker.h"
#include "core/release.h"
#include "core/search.h"
#include "core/text.h"
#include "core/thinking_state.h"
#include "core/transp.h"
#include "driver/book.h"
#include "driver/config.h"
#include "driver/queue.h"
#include "driver/settings.h"
#include "platform/large_memory.h"
#include "platform/sysinfo.h"
#include "platform/thread.h"
#include "releases/r6_15/parallel_root.h"

namespace {

// A configuration file that was there but could not be read (too large,
// no memory for it) leaves every default in force, as a missing one does,
// and the listing says so in the same words.
bool g_configurationRead = false;

}  // namespace

void InitGlobals() {
  // 1. The configuration store comes first: everything below reads it.
  g_configurationRead = g_configuration.Load(CONFIGURATION_FILE_NAME);

  // 2. The line queue, empty.
  g_commandQueue.Init();

  // 3. The log, named by log_file; an empty name keeps logging off.
  g_logFile.Open(ConfiguredLogFile());

  // 4. The thinking state.
  g_thinkingState.Reset();

  // 5, 6. The transposition table and the pawn hash start as objects
  // without entries; main sizes them once the precomputed tables exist.

  // 7. The history and killer tables.
  ClearSearchHistory();

  // 8. The opening book named by opening_book.
  g_openingBook = COpeningBook(ConfiguredOpeningBook());

  // 9. The last principal variation.
  g_lastPv.clear();
}

// The listing shows the configured value or these defaults; sizing falls
// back to the table's own defaults: they must agree.
static_assert(HASH_SIZES_IN_MEGABYTES ? DEFAULT_TRANSP_SIZE == DEFAULT_TRANSP_MEGABYTES &&
                                            DEFAULT_PAWNS_SIZE == DEFAULT_PAWNS_MEGABYTES
                                      : DEFAULT_TRANSP_SIZE == DEFAULT_TRANSP_ENTRIES &&
                                            DEFAULT_PAWNS_SIZE == DEFAULT_PAWNS_ENTRIES);

namespace {

// The root search threads that start-up found room for; no bound until it
// has looked.
int g_rootThreadsThatFit = std::numeric_limits<int>::max();

int ConfiguredNumberOfProcessors() {
  if constexpr (!HAS_NUMBER_OF_PROCESSORS_KEY) return 1;
  const int processors = g_configuration.GetInt("number_of_processors", DEFAULT_NUMBER_OF_PROCESSORS);
  if constexpr (HAS_PARALLEL_ROOT) return ResolveNumberOfProcessors(processors, platform::ProcessorCount());
  // -1 stands for the machine's count, which this release limits to one
  // search thread anyway.
  return processors == -1 ? 1 : processors;
}

// What a thread takes besides its stack: its first heap memory (a search
// copy of the position for a root thread).
constexpr std::size_t THREAD_OWN_BYTES = std::size_t{1} << 20;
// What the main thread still takes after the tables: its stack, grown to
// what its deepest search needs, and the search's copies and texts.
constexpr std::size_t MAIN_THREAD_BYTES = MAIN_STACK_BYTES + (std::size_t{4} << 20);

// The room for the main thread, the input thread and `extraSearchThreads`
// root search threads, each with the stack it is started with.
std::size_t RoomForThreads(int extraSearchThreads) {
  const std::size_t inputThread = platform::ThreadStackBlockBytes(INPUT_THREAD_STACK_BYTES) + THREAD_OWN_BYTES;
  const std::size_t searchThread = platform::ThreadStackBlockBytes(SEARCH_STACK_BYTES) + THREAD_OWN_BYTES;
  return MAIN_THREAD_BYTES + inputThread + static_cast<std::size_t>(extraSearchThreads) * searchThread;
}

// Allocates the tables while `room` is held back; false, with nothing
// allocated, when that room cannot be had.
bool AllocateHashTablesLeaving(std::size_t room) {
  const platform::CAddressSpaceReserve held(room);
  if (!held.Held()) return false;
  if constexpr (HASH_SIZES_IN_MEGABYTES) {
    InitHashTables(g_configuration.GetInt(KEY_TRANSP_SIZE, DEFAULT_TRANSP_SIZE),
                   g_configuration.GetInt(KEY_PAWNS_SIZE, DEFAULT_PAWNS_SIZE));
  } else {
    InitHashTablesByEntries(g_configuration.GetInt(KEY_TRANSP_SIZE, DEFAULT_TRANSP_SIZE),
                            g_configuration.GetInt(KEY_PAWNS_SIZE, DEFAULT_PAWNS_SIZE));
  }
  return true;
}

}  // namespace

int RootSearchThreads() { return std::min(ConfiguredNumberOfProcessors(), g_rootThreadsThatFit); }

bool InitHashTablesFromConfiguration() {
  // The tables are halved until they fit, so under an address-space or a
  // data-segment limit they would take all there is and leave none for the
  // threads started after them. They are sized while that room is held
  // back: the input thread and the root search's extra threads, or, where
  // there is not room for those, the input thread alone. The root search
  // then runs without its extra threads: started anyway, they would take
  // the room the main thread's search needs.
  const int extraSearchThreads =
      HAS_PARALLEL_ROOT ? std::clamp(ConfiguredNumberOfProcessors() - 1, 0, MAX_EXTRA_ROOT_THREADS) : 0;
  if (AllocateHashTablesLeaving(RoomForThreads(extraSearchThreads))) return true;
  g_rootThreadsThatFit = 1;
  return AllocateHashTablesLeaving(RoomForThreads(0));
}

void PrintBanner() {
  PrintAndLog(std::string(ENGINE_NAME) + " " + BANNER_NOTICE);
  PrintAndLog("feature done=0");
}

namespace {

void LogSetting(const char* label, const std::string& value) {
  LogLine(std::string(label) + "=" + value, LOG_OUTPUT);
}

void LogTextSetting(const char* key, const std::string& defaultValue) {
  LogSetting(key, g_configuration.GetString(key, defaultValue));
}

void LogNumberSetting(const char* label, const char* key, int defaultValue) {
  LogSetting(label, IntToString(g_configuration.GetInt(key, defaultValue)));
}

void LogNumberSetting(const char* key, int defaultValue) { LogNumberSetting(key, key, defaultValue); }

void LogHints() {
  if constexpr (HINTS_KEY_IS_NUMBER) {
    LogNumberSetting(KEY_HINTS, DEFAULT_HINTS);
  } else {
    LogTextSetting(KEY_HINTS, DEFAULT_USE_HINTS);
  }
}

void LogSettings() {
  if constexpr (RELEASE == 276) {
    // 2.76 listed fewer keys, in an order of its own.
    LogTextSetting("nalimov_database", DEFAULT_NALIMOV_DATABASE);
    LogNumberSetting("transp_size", KEY_TRANSP_SIZE, DEFAULT_TRANSP_SIZE);
    LogNumberSetting("pawns_size", KEY_PAWNS_SIZE, DEFAULT_PAWNS_SIZE);
    LogNumberSetting("level_moves", DEFAULT_LEVEL_MOVES);
    LogNumberSetting("level_time", DEFAULT_LEVEL_TIME);
    LogNumberSetting("level_increment", DEFAULT_LEVEL_INCREMENT);
    LogTextSetting("pondering", DEFAULT_PONDERING);
    LogNumberSetting("give_up_margin", DEFAULT_GIVE_UP_MARGIN);
    LogSetting("log_file", ConfiguredLogFile());
    LogTextSetting("opening_book", DEFAULT_OPENING_BOOK);
    LogHints();
    LogTextSetting("show_detailed_thinking", DEFAULT_SHOW_DETAILED_THINKING);
  } else {
    LogTextSetting("nalimov_database", DEFAULT_NALIMOV_DATABASE);
    LogSetting("log_file", ConfiguredLogFile());
    if constexpr (HAS_NUMBER_OF_PROCESSORS_KEY) {
      LogNumberSetting("number_of_processors", DEFAULT_NUMBER_OF_PROCESSORS);
    }
    LogNumberSetting("give_up_margin", DEFAULT_GIVE_UP_MARGIN);
    // Listed under the old names whatever unit the release sizes them in.
    LogNumberSetting("transp_size", KEY_TRANSP_SIZE, DEFAULT_TRANSP_SIZE);
    LogNumberSetting("pawns_size", KEY_PAWNS_SIZE, DEFAULT_PAWNS_SIZE);
    LogNumberSetting("level_moves", DEFAULT_LEVEL_MOVES);
    LogNumberSetting("level_time", DEFAULT_LEVEL_TIME);
    LogNumberSetting("level_increment", DEFAULT_LEVEL_INCREMENT);
    LogTextSetting("pondering", DEFAULT_PONDERING);
    LogTextSetting("opening_book", DEFAULT_OPENING_BOOK);
    LogHints();
    LogTextSetting("show_detailed_thinking", DEFAULT_SHOW_DETAILED_THINKING);
    if constexpr (HAS_OPTIMIZE_TIME_KEY) LogTextSetting("optimize_time", DEFAULT_OPTIMIZE_TIME);
    LogTextSetting("beep_after_move", DEFAULT_BEEP_AFTER_MOVE);
    LogTextSetting("claim_time_exceed", DEFAULT_CLAIM_TIME_EXCEED);
    if constexpr (HAS_TELL_COMMAND_KEY) LogTextSetting("tell_command", DEFAULT_TELL_COMMAND);
  }
}

}  // namespace

void PrintConfiguration() {
  LogLine("Orvex's configuration:", LOG_OUTPUT);
  if constexpr (LISTS_MISSING_FILES) {
    const std::string book = ConfiguredOpeningBook();
    if (!FileExists(book)) LogLine(book + " does not exist!", LOG_OUTPUT);
    if (!g_configurationRead) {
      LogLine(std::string(CONFIGURATION_FILE_NAME) + " does not exist!", LOG_OUTPUT);
    }
  }

  LogSettings();

  LogLine(IntToString(g_tablebaseMaxMen) + " pieces Nalimov's database found.", LOG_OUTPUT);
  LogLine("Total RAM: " + IntToString(platform::TotalPhysicalMemoryMb()) +
              "MB, free RAM: " + IntToString(platform::FreePhysicalMemoryMb()) + "MB.",
          LOG_OUTPUT);
  LogLine("Number of processors: " + IntToString(platform::ProcessorCount()) + ".", LOG_OUTPUT);
}
