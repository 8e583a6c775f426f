#include "driver/tool_support.h"

std::string FormatDate(std::time_t moment) {
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) return {};
  char buffer[32];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y.%m.%d", &local);
  return std::string(buffer, length);
}

std::string GetCurrentDateText() { return FormatDate(std::time(nullptr)); }

std::string ReadWord(std::istream& stream) {
  std::string word;
  for (int c = stream.get(); c != std::char_traits<char>::eof(); c = stream.get()) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (word.empty()) continue;
      break;
    }
    word += static_cast<char>(c);
  }
  return word;
}

std::pair<std::string, std::string> SplitAtString(const std::string& text, const std::string& separator) {
  const std::size_t position = text.find(separator);
  if (position == std::string::npos) return {text, std::string()};
  return {text.substr(0, position), text.substr(position + separator.size())};
}
