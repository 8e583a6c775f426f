/*
 * Checks the text helpers case by case: decimal text of integers at their type limits, AtoI's
 * C-style parsing that clamps instead of overflowing, splitting at the first separator, splitting
 * into words, and trimming of leading spaces. The table-driven tests stream the input text with
 * each failure so the failing case is named.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"

namespace {

TEST(TextTest, IntegersToText) {
  EXPECT_EQ(IntToString(0), "0");
  EXPECT_EQ(IntToString(-30000), "-30000");
  EXPECT_EQ(IntToString(20032), "20032");
  // LLONG_MIN's magnitude is one past LLONG_MAX, so its digits must come out without negating it
  // as a long long.
  EXPECT_EQ(IntToString(LLONG_MIN), "-9223372036854775808");
  EXPECT_EQ(UInt64ToString(0), "0");
  EXPECT_EQ(UInt64ToString(UINT64_MAX), "18446744073709551615");
}

TEST(TextTest, AtoIFollowsCLibraryAndSaturates) {
  struct Case {
    const char* text;
    int value;
  };
  // Every C whitespace kind is skipped, one sign is allowed, digits stop at the first non-digit,
  // and there is no hex. Out-of-range text clamps, e.g. "2147483648" gives INT_MAX.
  const Case cases[] = {
      {"42", 42},          {"  -17", -17},       {"\t\n\v\f\r 8", 8},  {"+5", 5},
      {"12abc", 12},       {"abc", 0},           {"", 0},              {"-", 0},
      {"- 5", 0},          {"--5", 0},           {"0x10", 0},          {"007", 7},
      {"2147483647", INT_MAX},                   {"-2147483648", INT_MIN},
      {"2147483648", INT_MAX},                   {"-2147483649", INT_MIN},
      {"99999999999999999999999", INT_MAX},      {"-99999999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(AtoI(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextTest, SplitAtFirst) {
  EXPECT_EQ(SplitAtFirst("key=a=b", '='), std::make_pair(std::string("key"), std::string("a=b")));
  EXPECT_EQ(SplitAtFirst("=x", '='), std::make_pair(std::string(""), std::string("x")));
  EXPECT_EQ(SplitAtFirst("x=", '='), std::make_pair(std::string("x"), std::string("")));
  // Without a separator the whole text is the second part.
  EXPECT_EQ(SplitAtFirst("none", '='), std::make_pair(std::string(""), std::string("none")));
}

TEST(TextTest, SplitIntoWordsKeepsEmptyWords) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  // Each separator ends a word, so n separators give n + 1 words and "" gives one empty word.
  const Case cases[] = {
      {"go", {"go"}},
      {"level 40 5 0", {"level", "40", "5", "0"}},
      {"a  b", {"a", "", "b"}},
      {"time 100 ", {"time", "100", ""}},
      {" x", {"", "x"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    SplitIntoWords(c.text, ' ', words);
    EXPECT_EQ(words, c.words) << '"' << c.text << '"';
  }
  // Words are appended to what the list holds.
  std::vector<std::string> words = {"old"};
  SplitIntoWords("a;b", ';', words);
  EXPECT_EQ(words, (std::vector<std::string>{"old", "a", "b"}));
}

TEST(TextTest, TrimLeadingBlanksDropsBlanksOnly) {
  EXPECT_EQ(TrimLeadingBlanks("   e4 "), "e4 ");
  // Only spaces count as blanks; a leading tab stops the trim.
  EXPECT_EQ(TrimLeadingBlanks("\t e4"), "\t e4");
  EXPECT_EQ(TrimLeadingBlanks("    "), "");
  EXPECT_EQ(TrimLeadingBlanks(""), "");
}

}  // namespace
