/*
 * Reads text files line by line for the configuration store and the other readers. CFileLines
 * opens a file only when the platform opens it for reading and it is within MAX_TEXT_FILE_BYTES,
 * then hands out non-empty lines with a trailing "\r" dropped. Next stops at an over-long line,
 * while NextOrLong skips it and goes on. CConfiguration::Load and ReadFileLines append through
 * Next and shrink back to their earlier size when memory runs out. Key lookups scan in file order,
 * so the first of duplicate keys wins.
 */
#include "driver/config.h"

#include <new>
#include <utility>

#include "core/text.h"
#include "platform/files.h"

CConfiguration g_configuration;

bool CConfiguration::Load(const std::string& fileName) {
  CFileLines file;
  if (!file.Open(fileName)) return false;
  const std::size_t kept = keys.size();
  try {
    for (std::string line; file.Next(line);) {
      // Next gives only non-empty lines, so line[0] always exists.
      if (line[0] == ';') continue;
      if (line.find('=') == std::string::npos) continue;
      auto [key, value] = SplitAtFirst(line, '=');
      if (key.empty()) continue;
      keys.push_back(std::move(key));
      values.push_back(std::move(value));
    }
  } catch (const std::bad_alloc&) {
    // Half a file's settings would be a configuration nobody wrote.
    keys.resize(kept);
    values.resize(kept);
    return false;
  }
  return true;
}

int CConfiguration::FindKey(const std::string& key) const {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // A linear scan from the front, so with a key given twice the earlier line wins.
    if (keys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

std::string CConfiguration::GetString(const std::string& key, const std::string& defaultValue) const {
  const int index = FindKey(key);
  return index < 0 ? defaultValue : values[index];
}

int CConfiguration::GetInt(const std::string& key, int defaultValue) const {
  const int index = FindKey(key);
  return index < 0 ? defaultValue : AtoI(values[index]);
}

bool CConfiguration::GetSwitch(const std::string& key, const std::string& defaultValue) const {
  return IsSwitchOn(GetString(key, defaultValue));
}

bool IsSwitchOn(const std::string& value) { return value == "on"; }

bool IsPonderingHard(const std::string& value) { return value == "hard"; }

bool CFileLines::Open(const std::string& fileName) {
  // Reset first, so a reader opened a second time counts and reports from scratch.
  lineNumber_ = 0;
  failed_ = false;
  if (file_.Open(fileName) != platform::FileReadResult::READ) return false;
  // A file over the limit is closed again and reported as not opened, as a missing file is.
  if (file_.Size() <= MAX_TEXT_FILE_BYTES) return true;
  file_.Close();
  return false;
}

bool CFileLines::Next(std::string& line) {
  // Both other outcomes end the reading. END has already closed the file, and TOO_LONG is turned
  // into an end here.
  if (NextOrLong(line) == Result::LINE) return true;
  // A line too long ends the reading here.
  file_.Close();
  line.clear();
  return false;
}

CFileLines::Result CFileLines::NextOrLong(std::string& line) {
  // Read up to MAX_FILE_LINE_LENGTH characters: the longest line kept and
  // the "\r" of a CRLF line end.
  for (;;) {
    const platform::CInputFile::LineResult read = file_.ReadLine(line, MAX_FILE_LINE_LENGTH);
    // END closes the file without setting failed_, while FAILED also falls through to the close
    // below but marks the reading as partial.
    if (read == platform::CInputFile::LineResult::END) break;
    if (read == platform::CInputFile::LineResult::FAILED) {
      failed_ = true;
      break;
    }
    ++lineNumber_;
    if (read == platform::CInputFile::LineResult::TOO_LONG) {
      line.clear();
      // The rest of the long line must be consumed; if the skip fails, that counts as a read error
      // rather than a skipped line.
      if (!file_.SkipLine()) {
        failed_ = true;
        break;
      }
      return Result::TOO_LONG;
    }
    // Example: 9999 characters plus "\r" fit the 10000-character read, and after the pop 9999 <
    // 10000, so the line is kept; 10000 characters with no "\r" reach the limit and are reported
    // too long.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The "\r" of a CRLF line end is part of the line end, not of the
    // length limit.
    if (line.size() >= MAX_FILE_LINE_LENGTH) {
      line.clear();
      return Result::TOO_LONG;
    }
    // Empty lines are passed over, but lineNumber_ has already counted them.
    if (!line.empty()) return Result::LINE;
  }
  file_.Close();
  line.clear();
  return Result::END;
}

bool ReadFileLines(const std::string& fileName, std::vector<std::string>& lines) {
  CFileLines file;
  if (!file.Open(fileName)) return false;
  // The lines already held are kept, and only this file's lines are removed on failure.
  const std::size_t kept = lines.size();
  try {
    for (std::string line; file.Next(line);) lines.push_back(std::move(line));
  } catch (const std::bad_alloc&) {
    lines.resize(kept);
    return false;
  }
  return true;
}

bool FileExists(const std::string& fileName) { return platform::IsReadableRegularFile(fileName); }
