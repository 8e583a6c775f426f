/*
 * Helpers shared by the tool commands: the local date as PGN text, splitting words from a stream
 * or from text in memory, splitting at a separator, refusing an output that is its input, and
 * reading file lines past over-long ones.
 */
#include "driver/tool_support.h"

#include "core/log.h"
#include "core/text.h"
#include "driver/config.h"
#include "platform/files.h"

std::string FormatDate(std::time_t moment) {
  std::tm local{};
  // A failed conversion gives an empty date rather than a wrong one.
  if (localtime_r(&moment, &local) == nullptr) return {};
  char buffer[32];
  // strftime returns 0 when the text would not fit, so the result is then empty.
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y.%m.%d", &local);
  return std::string(buffer, length);
}

std::string GetCurrentDateText() { return FormatDate(std::time(nullptr)); }

bool IsWordSeparator(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsStreamBlank(int c) { return IsWordSeparator(c) || c == '\v' || c == '\f'; }

std::string ReadWord(std::istream& stream) {
  std::string word;
  for (int c = stream.get(); c != std::char_traits<char>::eof(); c = stream.get()) {
    if (IsWordSeparator(c)) {
      // Separators before the word are skipped; at end of stream the word stays empty.
      if (word.empty()) continue;
      break;
    }
    word += static_cast<char>(c);
  }
  return word;
}

std::string_view NextWord(std::string_view text, std::size_t& at, bool (*isSeparator)(int)) {
  while (at < text.size() && isSeparator(static_cast<unsigned char>(text[at]))) ++at;
  const std::size_t start = at;
  while (at < text.size() && !isSeparator(static_cast<unsigned char>(text[at]))) ++at;
  // For " e4 e5" with at 0: at skips to 1, stops at 3, returning "e4".
  return text.substr(start, at - start);
}

std::pair<std::string, std::string> SplitAtString(const std::string& text, const std::string& separator) {
  const std::size_t position = text.find(separator);
  if (position == std::string::npos) return {text, std::string()};
  return {text.substr(0, position), text.substr(position + separator.size())};
}

bool RefuseOutputThatIsInput(const std::string& in, const std::string& out) {
  if (!platform::NamesSameFile(in, out)) return false;
  PrintAndLog("Error while creating the file " + out + ": it is the input file.");
  return true;
}

bool NextLineSkippingLong(CFileLines& lines, const std::string& fileName, std::string& line) {
  for (;;) {
    switch (lines.NextOrLong(line)) {
      case CFileLines::Result::LINE:
        return true;
      case CFileLines::Result::END:
        return false;
      case CFileLines::Result::TOO_LONG:
        PrintAndLog("Line " + IntToString(lines.LineNumber()) + " of " + fileName +
                    " is too long; it has been skipped.");
        // Leaves only the switch; the loop reads the next line.
        break;
    }
  }
}
