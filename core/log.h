// Optional time-stamped log of everything read and written:
//   <kind letter>: (<ticks>) <text>
// R = line read by the input thread, I = line taken by the command loop,
// O = line the engine writes. The file is opened in append mode for each
// record and closed after it, so the log is complete up to the last record.
#pragma once

#include <string>

#include "platform/spinlock.h"

enum LogKind : int { LOG_READ = 0, LOG_INPUT = 1, LOG_OUTPUT = 2 };

class CLogFile {
 public:
  // Empty name: logging off. Creates the file if missing, keeps its contents.
  void Open(const std::string& name);
  void WriteStampedLine(const std::string& text, LogKind kind);
  void WriteStamped(const std::string& text, LogKind kind);
  bool Enabled() const { return enabled_; }

 private:
  void Write(const std::string& text);
  std::string fileName_;
  bool enabled_ = false;
  platform::SpinLock lock_;
};

extern CLogFile g_logFile;

void LogLine(const std::string& text, LogKind kind);  // one record + line end
void LogText(const std::string& text, LogKind kind);  // one record, no line end added

// Output helpers: write to standard output and log as LOG_OUTPUT.
void PrintAndLog(const std::string& line);  // stdout line + log line
