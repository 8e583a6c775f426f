/*
 * Text helpers for integer formatting, splitting on a separator, trimming leading spaces and a
 * saturating string-to-int parse.
 */
#include "core/text.h"

#include <climits>

std::string IntToString(long long value) { return std::to_string(value); }

std::string UInt64ToString(std::uint64_t value) { return std::to_string(value); }

std::pair<std::string, std::string> SplitAtFirst(const std::string& text, char separator) {
  const std::size_t position = text.find(separator);
  // With no separator the whole text is the tail, so "abc" split at ':' gives ("", "abc").
  if (position == std::string::npos) return {std::string(), text};
  return {text.substr(0, position), text.substr(position + 1)};
}

// Words are appended, so anything already in `words` is kept.
void SplitIntoWords(const std::string& text, char separator, std::vector<std::string>& words) {
  std::size_t start = 0;
  for (std::size_t position = text.find(separator); position != std::string::npos;
       position = text.find(separator, start)) {
    words.push_back(text.substr(start, position - start));
    start = position + 1;
  }
  // The piece after the last separator, which is empty when the text ends with one.
  words.push_back(text.substr(start));
}

std::string TrimLeadingBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Only spaces are trimmed, not tabs, and an all-blank text gives "".
  return first == std::string::npos ? std::string() : text.substr(first);
}

int AtoI(const std::string& text) {
  std::size_t i = 0;
  // The white space the C library's isspace knows in the "C" locale.
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate towards the sign so that INT_MIN itself is reachable.
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    value = negative ? value * 10 - digit : value * 10 + digit;
    // Checked after every digit, so the value is at most ten times INT_MAX plus 9 and the long
    // long never overflows.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
  }
  return static_cast<int>(value);
}
