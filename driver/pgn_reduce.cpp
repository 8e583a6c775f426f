/*
 * Turns PGN text into one line of bare moves per game. A blank goes after every dot so that move
 * numbers part from moves, then markup goes and blanks collapse, then the words are grouped into
 * games at each "1.". Each pass takes the whole text and builds a new one.
 */
#include "driver/pgn_reduce.h"

#include <string_view>
#include <utility>

#include "driver/tool_support.h"

namespace {

// A line of the stripped text is ended at the next word end once it has
// this many characters.
constexpr std::size_t STRIPPED_LINE_LENGTH = 60;

void TrimTrailingBlanks(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

// An empty word is read as '\0' and so has no letter. Only ASCII letters count, so move numbers,
// "1-0" and "1/2-1/2" fail.
bool StartsWithLetter(std::string_view word) {
  const char c = word.empty() ? '\0' : word[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// "1...e5" becomes "1. . . e5"; the lone dots then fail the letter test and are dropped.
std::string InsertBlankAfterDots(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text) {
    out += c;
    if (c == '.') out += ' ';
  }
  return out;
}

std::string StripPgnMarkup(const std::string& text) {
  int tagDepth = 0;
  int variationDepth = 0;
  int commentDepth = 0;
  std::string out;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '[': ++tagDepth; continue;
      case '(': ++variationDepth; continue;
      case '{': ++commentDepth; continue;
      // A closing mark with no open one is ignored, so a stray one cannot cancel a later opening
      // mark.
      case ']': if (tagDepth > 0) --tagDepth; continue;
      case ')': if (variationDepth > 0) --variationDepth; continue;
      case '}': if (commentDepth > 0) --commentDepth; continue;
      default: break;
    }
    // Numeric glyphs go even outside markup: "$14" loses the dollar and both digits.
    if (c == '$') {
      while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') ++i;
      continue;
    }
    if (tagDepth > 0 || variationDepth > 0 || commentDepth > 0) continue;
    // Any run of blanks, tabs and line ends becomes one blank, and a line never starts with one;
    // "1. e4+ {good} e5" gives "1. e4 e5".
    if (c == '\n' || c == ' ' || c == '\t') {
      TrimTrailingBlanks(line);
      if (!line.empty()) line += ' ';
    } else if (c != '\r' && c != '+' && c != '*' && c != '#') {
      line += c;
    }
    if (line.size() >= STRIPPED_LINE_LENGTH && line.back() == ' ') {
      out += line;
      out += '\n';
      line.clear();
    }
  }
  TrimTrailingBlanks(line);
  out += line;
  return out;
}

std::vector<std::string> SplitGamesIntoLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  auto endLine = [&]() {
    TrimTrailingBlanks(line);
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
  };
  // The words are read in place: a copy of the text would be one more text
  // of the file's size.
  std::size_t at = 0;
  for (std::string_view word = NextWord(text, at); !word.empty(); word = NextWord(text, at)) {
    // Words before the first "1." that start with a letter form a line of their own.
    if (word == "1.") {
      endLine();
    } else if (word == "0-0" || word == "0-0-0") {
      line += (word == "0-0" ? "O-O" : "O-O-O");
      line += ' ';
    } else if (StartsWithLetter(word)) {
      line += word;
      line += ' ';
    }
  }
  endLine();
  return lines;
}

std::vector<std::string> ReducePgnToGameLines(std::string text) {
  text = InsertBlankAfterDots(text);
  text = StripPgnMarkup(text);
  return SplitGamesIntoLines(text);
}
