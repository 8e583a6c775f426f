// The configuration store: the key=value lines of the configuration file,
// read once at start-up and only read afterwards (no lock needed).
//
// File rules: a line starting with ';' is a comment; a line without '=' or
// with an empty key is dropped; the key ends at the first '='; nothing is
// trimmed; keys are case-sensitive and the first occurrence wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// The file is looked for in the current directory only.
inline constexpr const char* CONFIGURATION_FILE_NAME = "Orvex.ini";

// Lines are read through a buffer of this size: a line of this many
// characters or more (line end not counted) ends the reading of the file.
inline constexpr std::size_t MAX_FILE_LINE_LENGTH = 10000;

// The largest text file the engine reads (the configuration, test suites,
// game files for book creation, the game that annotate reads): 256 MiB,
// far beyond any real one. A larger file counts as missing, so that what
// the readers keep of it stays within memory.
inline constexpr std::uint64_t MAX_TEXT_FILE_BYTES = std::uint64_t{256} << 20;

class CConfiguration {
 public:
  CConfiguration() = default;  // empty store: every default applies
  explicit CConfiguration(const std::string& fileName) { Load(fileName); }

  // Appends the settings of the file; a missing file adds nothing. False
  // when the file was not read (missing, no regular file, larger than
  // MAX_TEXT_FILE_BYTES, or no memory for its settings).
  bool Load(const std::string& fileName);

  // Index of the first line with exactly this key, -1 when there is none.
  int FindKey(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& defaultValue) const;
  // atoi of the value; a present key always gives its value, even 0.
  int GetInt(const std::string& key, int defaultValue) const;
  // A switch is on when its value is exactly "on".
  bool GetSwitch(const std::string& key, const std::string& defaultValue) const;

  std::vector<std::string> keys;    // in file order
  std::vector<std::string> values;  // values[i] belongs to keys[i]
};

extern CConfiguration g_configuration;

// Exact words: "ON", " on" and the like are off.
bool IsSwitchOn(const std::string& value);
bool IsPonderingHard(const std::string& value);

// The non-empty lines of a text file one at a time, without their line end
// (a trailing "\r" is dropped too, so CRLF files read the same). A line of
// MAX_FILE_LINE_LENGTH characters or more ends the reading for Next, as
// does a read error; the lines before it count. NextOrLong steps over such
// a line instead; a read error ends its reading as well, and Failed() then
// tells that end from the file's. Only one line is held at a time.
class CFileLines {
 public:
  enum class Result {
    LINE,      // `line` holds the next non-empty line
    TOO_LONG,  // the line numbered LineNumber() was too long and is skipped
    END,       // no more lines: the end, or a read error (see Failed)
  };

  // False, with nothing to read, when the file is missing, no regular file
  // (FileExists) or larger than MAX_TEXT_FILE_BYTES.
  bool Open(const std::string& fileName);
  // The next line; false when there is none.
  bool Next(std::string& line);
  // The next line, or notice of a line too long to read, after which the
  // reading goes on: for files of many independent lines (games, test
  // positions), where one bad line must not end all the others.
  Result NextOrLong(std::string& line);
  // The number, counted from 1 over every line of the file (the empty ones
  // too), of the line last given or skipped.
  int LineNumber() const { return lineNumber_; }
  // The reading has ended at a read error rather than at the end of the
  // file: the lines given are only a part of it, which a reader of games or
  // test positions must not take for the whole.
  bool Failed() const { return failed_; }

 private:
  platform::CInputFile file_;
  int lineNumber_ = 0;
  bool failed_ = false;
};

// Appends every line CFileLines gives. False, with nothing appended, when
// the file cannot be opened by it or its lines do not fit in memory.
bool ReadFileLines(const std::string& fileName, std::vector<std::string>& lines);

// The name is a regular file that can be opened for reading. A directory,
// a device or a FIFO holds no lines or records to read.
bool FileExists(const std::string& fileName);
