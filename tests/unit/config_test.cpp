#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/config.h"
#include "test_files.h"

#include <sys/stat.h>

namespace {

// One file that exercises every line rule at once; each expectation below
// names the line it is about.
const std::string FIXTURE =
    "; level_time=1\n"            // comment
    "no separator here\n"         // dropped
    "=7\n"                        // empty key: dropped
    "\n"                          // empty line
    "level_time=5\n"
    "level_time=9\n"              // later duplicate: ignored
    "Level_Moves=40\n"            // other case: a different key
    "level_moves =40\n"           // blank before '=' belongs to the key
    "level_increment= 12x\n"      // atoi skips the blank, stops at 'x'
    "give_up_margin=abc\n"        // no digits: present, so 0
    "pondering= hard\n"           // blank before the word: off
    "beep_after_move=on\r\n"      // CRLF line end
    "claim_time_exceed=ON\r\n"    // wrong case: off
    "tell_command=whisper=all\n"  // value keeps the second '='
    "log_file=\n"                 // present, empty value
    " spaced = value \n";         // nothing trimmed

class ConfigurationTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch_;
};

TEST_F(ConfigurationTest, LineRules) {
  const CConfiguration configuration(scratch_.Write("Orvex.ini", FIXTURE));

  EXPECT_EQ(configuration.GetInt("level_time", 100), 5);
  EXPECT_EQ(configuration.FindKey(";level_time"), -1);
  EXPECT_EQ(configuration.FindKey("; level_time"), -1);
  EXPECT_EQ(configuration.FindKey("no separator here"), -1);
  EXPECT_EQ(configuration.FindKey(""), -1);

  EXPECT_EQ(configuration.GetInt("level_moves", 1), 1);
  EXPECT_EQ(configuration.GetInt("Level_Moves", 1), 40);
  EXPECT_EQ(configuration.GetInt("level_moves ", 1), 40);

  EXPECT_EQ(configuration.GetInt("level_increment", 3), 12);
  EXPECT_EQ(configuration.GetString("level_increment", ""), " 12x");
  EXPECT_EQ(configuration.GetInt("give_up_margin", -30000), 0);

  EXPECT_FALSE(IsPonderingHard(configuration.GetString("pondering", "easy")));
  EXPECT_TRUE(configuration.GetSwitch("beep_after_move", "off"));
  EXPECT_EQ(configuration.GetString("beep_after_move", ""), "on");
  EXPECT_FALSE(configuration.GetSwitch("claim_time_exceed", "on"));

  EXPECT_EQ(configuration.GetString("tell_command", ""), "whisper=all");
  EXPECT_EQ(configuration.GetString("log_file", "default.log"), "");
  EXPECT_EQ(configuration.GetString(" spaced ", ""), " value ");
  EXPECT_EQ(configuration.FindKey("spaced"), -1);

  // Only the kept lines, in file order.
  const std::vector<std::string> expectedKeys = {
      "level_time",      "level_time",     "Level_Moves",     "level_moves ",
      "level_increment", "give_up_margin", "pondering",       "beep_after_move",
      "claim_time_exceed", "tell_command", "log_file",        " spaced "};
  EXPECT_EQ(configuration.keys, expectedKeys);
  ASSERT_EQ(configuration.values.size(), configuration.keys.size());
  EXPECT_EQ(configuration.FindKey("level_time"), 0);
  EXPECT_EQ(configuration.FindKey("Level_Moves"), 2);
}

TEST_F(ConfigurationTest, AbsentKeysGiveDefaults) {
  const CConfiguration configuration(scratch_.Write("Orvex.ini", "level_time=5\n"));
  EXPECT_EQ(configuration.FindKey("max_transp_size"), -1);
  EXPECT_EQ(configuration.GetInt("max_transp_size", 128), 128);
  EXPECT_EQ(configuration.GetString("opening_book", "OrvexBook.bk"), "OrvexBook.bk");
  EXPECT_TRUE(configuration.GetSwitch("use_hints", "on"));
  EXPECT_FALSE(configuration.GetSwitch("beep_after_move", "off"));
}

TEST_F(ConfigurationTest, MissingFileLeavesStoreEmpty) {
  const CConfiguration configuration(scratch_.File("absent.ini"));
  EXPECT_TRUE(configuration.keys.empty());
  EXPECT_TRUE(configuration.values.empty());
  EXPECT_EQ(configuration.GetInt("level_time", 100), 100);
}

TEST_F(ConfigurationTest, OverlongLineEndsReading) {
  // 9,999 characters still fit; 10,000 end the file there.
  const std::string fits = "fits=" + std::string(MAX_FILE_LINE_LENGTH - 1 - 5, 'a');
  const std::string overlong = "long=" + std::string(MAX_FILE_LINE_LENGTH - 5, 'b');
  ASSERT_EQ(fits.size(), MAX_FILE_LINE_LENGTH - 1);
  ASSERT_EQ(overlong.size(), MAX_FILE_LINE_LENGTH);

  const CConfiguration configuration(scratch_.Write(
      "Orvex.ini", "before=1\n" + fits + "\r\n" + overlong + "\nafter=2\n"));
  EXPECT_EQ(configuration.GetInt("before", 0), 1);
  EXPECT_EQ(configuration.GetString("fits", "").size(), fits.size() - 5);
  EXPECT_EQ(configuration.FindKey("long"), -1);
  EXPECT_EQ(configuration.FindKey("after"), -1);
}

TEST_F(ConfigurationTest, SwitchWordsAreExact) {
  struct Case {
    const char* value;
    bool on;
    bool hard;
  };
  const Case cases[] = {{"on", true, false},   {"ON", false, false}, {" on", false, false},
                        {"on ", false, false}, {"off", false, false}, {"hard", false, true},
                        {"Hard", false, false}, {" hard", false, false}, {"", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsSwitchOn(c.value), c.on) << '"' << c.value << '"';
    EXPECT_EQ(IsPonderingHard(c.value), c.hard) << '"' << c.value << '"';
  }
}

TEST_F(ConfigurationTest, ReadFileLinesAppendsNonEmptyLines) {
  std::vector<std::string> lines = {"kept"};
  ReadFileLines(scratch_.Write("games.txt", "e4 e5\r\n\r\n\nNf3\n\tlast"), lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"kept", "e4 e5", "Nf3", "\tlast"}));

  ReadFileLines(scratch_.File("absent.txt"), lines);
  EXPECT_EQ(lines.size(), 4u);
}

std::string SkippedMark(int lineNumber) {
  std::string mark = "#";
  mark += std::to_string(lineNumber);
  return mark;
}

// Games and test suites step over a line too long to read: what follows
// it is still read, and the line is named by its number in the file, empty
// lines counted.
TEST_F(ConfigurationTest, NextOrLongStepsOverLongLines) {
  const std::string longest(MAX_FILE_LINE_LENGTH - 1, 'a');
  const std::string tooLong(MAX_FILE_LINE_LENGTH, 'b');
  // Far beyond the reader's buffer, so that the skip crosses refills.
  const std::string huge(200000, 'c');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;  // a line, or "#N" for line N skipped
  };
  const Case cases[] = {
      {"long line between short ones", "e4\n" + tooLong + "\nd4\n", {"e4", "#2", "d4"}},
      {"CRLF: the longest line fits, one more does not",
       longest + "\r\n" + tooLong + "\r\nlast\r\n", {longest, "#2", "last"}},
      {"empty lines count", "\n\n" + huge + "\n\nlast", {"#3", "last"}},
      {"two long lines in a row", tooLong + "\n" + huge + "\nc4", {"#1", "#2", "c4"}},
      {"long last line without a line end", "e4\n" + huge, {"e4", "#2"}},
      {"NULs without a line end", std::string(20000, '\0'), {"#1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFileLines lines;
    ASSERT_TRUE(lines.Open(scratch_.Write("games.txt", c.text)));
    std::vector<std::string> got;
    std::string line;
    for (CFileLines::Result read; (read = lines.NextOrLong(line)) != CFileLines::Result::END;) {
      got.push_back(read == CFileLines::Result::LINE ? line : SkippedMark(lines.LineNumber()));
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(lines.NextOrLong(line), CFileLines::Result::END);
    EXPECT_FALSE(lines.Failed());
  }
}

TEST_F(ConfigurationTest, FileExists) {
  EXPECT_TRUE(FileExists(scratch_.Write("present.bk", "")));
  EXPECT_FALSE(FileExists(scratch_.File("absent.bk")));
  EXPECT_FALSE(FileExists(scratch_.File("")));  // the scratch directory itself
}

// Only regular files are read: a directory cannot be, /dev/zero never ends
// and a FIFO would block the reader until a writer comes.
TEST_F(ConfigurationTest, OnlyRegularFilesAreRead) {
  const std::string fifo = scratch_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {scratch_.File(""), std::string("/dev/zero"), fifo}) {
    std::vector<std::string> lines = {"kept"};
    EXPECT_FALSE(FileExists(name)) << name;
    EXPECT_FALSE(ReadFileLines(name, lines)) << name;
    EXPECT_EQ(lines, std::vector<std::string>{"kept"}) << name;
  }
  std::vector<std::string> lines;
  EXPECT_TRUE(ReadFileLines(scratch_.Write("one.txt", "e4"), lines));
  EXPECT_EQ(lines, std::vector<std::string>{"e4"});
}

// A text file is read a line at a time, so a file of any size costs one
// line of memory; but what the readers keep of it must fit, so beyond the
// limit a file counts as missing. Sparse files: the sizes cost no disk.
TEST_F(ConfigurationTest, TextFilesBeyondTheSizeLimitCountAsMissing) {
  struct Case {
    std::uint64_t size;
    bool read;
  };
  const Case cases[] = {
      {MAX_TEXT_FILE_BYTES, true}, {MAX_TEXT_FILE_BYTES + 1, false}, {std::uint64_t{100} << 30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // One setting, then zero bytes: a line far too long, which ends the
    // reading.
    const std::string name = scratch_.Write("Orvex.ini", "level_time=5\n");
    std::filesystem::resize_file(name, c.size);
    const std::vector<std::string> expected =
        c.read ? std::vector<std::string>{"kept", "level_time=5"} : std::vector<std::string>{"kept"};
    std::vector<std::string> lines = {"kept"};
    EXPECT_EQ(ReadFileLines(name, lines), c.read);
    EXPECT_EQ(lines, expected);
    const CConfiguration configuration(name);
    EXPECT_EQ(configuration.GetInt("level_time", 100), c.read ? 5 : 100);
  }
}

}  // namespace
