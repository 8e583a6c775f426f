#include "core/log.h"

#include <cstdint>
#include <cstdio>

#include "core/release.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

CLogFile g_logFile;

namespace {

// The record prefix changed over the releases: 8.75 and 8.32 stamp the tick
// count behind "R", "I" or "O"; 7.51 called a read line "G" and stamped the
// time since the program started; earlier releases wrote "I:" for every
// line received and "O:" for every line written, without a time.
constexpr bool STAMPS_TICKS = RELEASE >= 832;
constexpr bool STAMPS_PROGRAM_TIME = RELEASE == 751;
constexpr const char* KIND_LETTERS = RELEASE >= 832 ? "RIO" : RELEASE == 751 ? "GIO" : "IIO";

// Start of the program's time for the 7.51 stamps (static initialisation:
// the clock's own state is constant-initialised, so it is ready).
const std::int64_t g_programStartTicks = platform::Ticks();

std::string BuildRecord(const std::string& text, LogKind kind) {
  std::string record(1, KIND_LETTERS[kind]);
  if constexpr (STAMPS_TICKS || STAMPS_PROGRAM_TIME) {
    std::int64_t stamp = platform::Ticks();
    if constexpr (STAMPS_PROGRAM_TIME) stamp -= g_programStartTicks;
    record += ": (";
    record += IntToString(stamp);
    record += ") ";
  } else {
    record += ":";
  }
  record += text;
  return record;
}

}  // namespace

void CLogFile::Open(const std::string& name) {
  fileName_ = name;
  enabled_ = !name.empty();
  // Create the file now if it is missing; appending keeps earlier runs.
  if (enabled_) Write("");
}

void CLogFile::Write(const std::string& text) {
  // A record that cannot be written is lost silently: the log must never
  // stop the engine, nor hold it up. A FIFO without a reader counts as a
  // file that cannot be opened, and one whose reader has stopped reading
  // as one that is full. The next record tries afresh.
  (void)platform::AppendWithoutWaiting(fileName_, text);
}

void CLogFile::WriteStampedLine(const std::string& text, LogKind kind) {
  if (!enabled_) return;
  platform::SpinLockGuard guard(lock_);
  Write(BuildRecord(text, kind) + "\n");
}

void CLogFile::WriteStamped(const std::string& text, LogKind kind) {
  if (!enabled_) return;
  platform::SpinLockGuard guard(lock_);
  Write(BuildRecord(text, kind));
}

void LogLine(const std::string& text, LogKind kind) { g_logFile.WriteStampedLine(text, kind); }

void LogText(const std::string& text, LogKind kind) { g_logFile.WriteStamped(text, kind); }

void PrintAndLog(const std::string& line) {
  platform::WriteStdoutLine(line);
  LogLine(line, LOG_OUTPUT);
}
