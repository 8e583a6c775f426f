#include "driver/config.h"

#include <sstream>
#include <utility>

#include "core/text.h"
#include "platform/files.h"

CConfiguration g_configuration;

void CConfiguration::Load(const std::string& fileName) {
  std::vector<std::string> lines;
  ReadFileLines(fileName, lines);
  for (const std::string& line : lines) {
    if (line[0] == ';') continue;
    if (line.find('=') == std::string::npos) continue;
    auto [key, value] = SplitAtFirst(line, '=');
    if (key.empty()) continue;
    keys.push_back(std::move(key));
    values.push_back(std::move(value));
  }
}

int CConfiguration::FindKey(const std::string& key) const {
  for (std::size_t i = 0; i < keys.size(); ++i) {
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

bool ReadFileLines(const std::string& fileName, std::vector<std::string>& lines) {
  std::string contents;
  if (platform::ReadRegularFile(fileName, contents) != platform::FileReadResult::READ) return false;
  std::istringstream file(std::move(contents));
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The "\r" of a CRLF line end is part of the line end, not of the
    // length limit.
    if (line.size() >= MAX_FILE_LINE_LENGTH) break;
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return true;
}

bool FileExists(const std::string& fileName) { return platform::IsReadableRegularFile(fileName); }
