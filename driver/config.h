// The configuration store: the key=value lines of the configuration file,
// read once at start-up and only read afterwards (no lock needed).
//
// File rules: a line starting with ';' is a comment; a line without '=' or
// with an empty key is dropped; the key ends at the first '='; nothing is
// trimmed; keys are case-sensitive and the first occurrence wins.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The file is looked for in the current directory only.
inline constexpr const char* CONFIGURATION_FILE_NAME = "Orvex.ini";

// Lines are read through a buffer of this size: a line of this many
// characters or more (line end not counted) ends the reading of the file.
inline constexpr std::size_t MAX_FILE_LINE_LENGTH = 10000;

class CConfiguration {
 public:
  CConfiguration() = default;  // empty store: every default applies
  explicit CConfiguration(const std::string& fileName) { Load(fileName); }

  // Appends the settings of the file; a missing file adds nothing.
  void Load(const std::string& fileName);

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

// Appends every non-empty line of a text file, without its line end (a
// trailing "\r" is dropped too, so CRLF files read the same). A line of
// MAX_FILE_LINE_LENGTH characters or more ends the reading; the lines
// before it are kept. Only a regular file is read (FileExists); false, with
// nothing appended, for anything else.
bool ReadFileLines(const std::string& fileName, std::vector<std::string>& lines);

// The name is a regular file that can be opened for reading. A directory,
// a device or a FIFO holds no lines or records to read.
bool FileExists(const std::string& fileName);
