/*
 * Parses one EPD test line. The " bm" operation is looked for as a word of its own, then " am" if
 * there is none. The first four words before it become the position fields, and the words after it
 * up to ';' become the moves, with trailing '+' and '#' removed. IsListedMove then compares a SAN
 * move against that list by exact, case-sensitive string match.
 */
#include "driver/epd_line.h"

#include <algorithm>
#include <sstream>

#include "driver/tool_support.h"

namespace {

// Position of the operation code as a word of its own: " bm" followed by a
// blank or the end of the line. npos when there is none.
std::size_t FindOperation(const std::string& line, const std::string& marker) {
  // Each occurrence is checked in turn, so " bmx" is passed over and the search goes on from the
  // next character.
  for (std::size_t at = line.find(marker); at != std::string::npos; at = line.find(marker, at + 1)) {
    const std::size_t after = at + marker.size();
    if (after == line.size() || line[after] == ' ' || line[after] == '\t') return at;
  }
  return std::string::npos;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  for (std::string word = ReadWord(stream); !word.empty(); word = ReadWord(stream)) words.push_back(word);
  return words;
}

}  // namespace

bool ParseEpdLine(const std::string& line, CEpdLine& out) {
  std::string marker = " bm";
  // The fallback to " am" happens only when no " bm" word exists anywhere on the line.
  if (FindOperation(line, marker) == std::string::npos) marker = " am";
  const std::size_t at = FindOperation(line, marker);
  if (at == std::string::npos) return false;

  // Any words past the fourth, such as other operations before "bm", are ignored.
  const std::vector<std::string> fields = Words(line.substr(0, at));
  if (fields.size() < 4) return false;
  out.placement = fields[0];
  out.side = fields[1];
  out.castling = fields[2];
  out.enPassant = fields[3];
  out.avoidMoves = marker == " am";

  std::string operands = line.substr(at + marker.size());
  // Example: "... bm Nf3+ e4; id x" leaves " Nf3+ e4", whose words become the moves Nf3 and e4.
  operands = operands.substr(0, operands.find(';'));
  out.moves.clear();
  for (std::string word : Words(operands)) {
    while (!word.empty() && (word.back() == '+' || word.back() == '#')) word.pop_back();
    if (!word.empty()) out.moves.push_back(word);
  }
  return true;
}

bool IsListedMove(const CEpdLine& epd, const std::string& san) {
  return std::find(epd.moves.begin(), epd.moves.end(), san) != epd.moves.end();
}
