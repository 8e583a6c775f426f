// Small text helpers shared by every subsystem.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

std::string IntToString(long long value);
std::string UInt64ToString(std::uint64_t value);
// (head, tail) around the first separator; no separator: ("", text).
std::pair<std::string, std::string> SplitAtFirst(const std::string& text, char separator);
// Every separator ends a word: "a  b" gives "a", "", "b"; "" gives one empty word.
void SplitIntoWords(const std::string& text, char separator, std::vector<std::string>& words);
std::string TrimLeadingBlanks(const std::string& text);
// C library atoi semantics without its undefined overflow: saturates.
int AtoI(const std::string& text);
