// Small helpers of the tool commands: texts, dates, and the refusal of an
// output that is the input.
#pragma once

#include <ctime>
#include <istream>
#include <string>
#include <string_view>
#include <utility>

class CFileLines;

// "YYYY.MM.DD" of the moment in local time; empty when the conversion fails.
std::string FormatDate(std::time_t moment);
// FormatDate of now.
std::string GetCurrentDateText();

// The characters that end a word for ReadWord: blanks, tabs and line ends.
bool IsWordSeparator(int c);
// The white space of the "C" locale, at which a stream's >> ends a word
// (ReadWord's separators, vertical tabs and form feeds).
bool IsStreamBlank(int c);

// The next word of the stream: separators before it are skipped, and the
// word runs up to the next of them or the end of the stream. Empty only at
// the end of the stream.
std::string ReadWord(std::istream& stream);
// ReadWord over text held in memory, from `at` on, with the separators
// `isSeparator` tells; `at` is left after the word. The word is a view into
// `text`.
std::string_view NextWord(std::string_view text, std::size_t& at, bool (*isSeparator)(int) = IsWordSeparator);

// (before, after) around the first occurrence of separator; when there is
// none, (text, "").
std::pair<std::string, std::string> SplitAtString(const std::string& text, const std::string& separator);

// Whether `out` names the very file `in` that the command reads, through
// any name or link; when it does, the command's error for its output says
// so. Writing it would destroy the input, so the command then writes
// nothing.
bool RefuseOutputThatIsInput(const std::string& in, const std::string& out);

// The next line of a games or test file `fileName`, read through `lines`;
// false at the end, and at a read error, which lines.Failed() then tells
// (the caller fails as for a file it cannot read). A line too long to read
// is named in the output and stepped over, so one bad line costs only
// itself; the line itself is not repeated (it may be anything, of any
// length).
bool NextLineSkippingLong(CFileLines& lines, const std::string& fileName, std::string& line);
