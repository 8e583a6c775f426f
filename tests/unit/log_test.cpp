#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "core/log.h"
#include "platform/clock.h"
#include "test_files.h"

namespace {

// Read through FakeTicks once SetUp installs it; each test sets it just before a write to fix that
// record's stamp.
std::int64_t g_fakeTicks = 0;
std::int64_t FakeTicks() { return g_fakeTicks; }

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetTickSource(&FakeTicks); }
  void TearDown() override { platform::SetTickSource(nullptr); }
  ScratchDirectory scratch_;
};

TEST_F(LogTest, RecordFormat) {
  CLogFile log;
  const std::string file = scratch_.File("orvex.log");
  log.Open(file);
  ASSERT_TRUE(log.Enabled());
  EXPECT_EQ(ScratchDirectory::Read(file), "");  // created at once, empty

  g_fakeTicks = 1234;
  log.WriteStampedLine("ping 7", LOG_READ);
  g_fakeTicks = 5000000000;  // beyond 32 bits: a machine up for two months
  log.WriteStampedLine("ping 7", LOG_INPUT);
  // A negative tick keeps its sign in the stamp.
  g_fakeTicks = -5;
  log.WriteStampedLine("pong 7", LOG_OUTPUT);
  g_fakeTicks = 0;
  // Text with its own line ends is stamped once at the front and gets no extra line end.
  log.WriteStamped("board\nline\n", LOG_OUTPUT);

  EXPECT_EQ(ScratchDirectory::Read(file),
            "R: (1234) ping 7\n"
            "I: (5000000000) ping 7\n"
            "O: (-5) pong 7\n"
            "O: (0) board\nline\n");
}

TEST_F(LogTest, AppendsToExistingLog) {
  const std::string file = scratch_.Write("orvex.log", "earlier run\n");
  CLogFile log;
  log.Open(file);
  g_fakeTicks = 9;
  log.WriteStampedLine("new", LOG_OUTPUT);
  EXPECT_EQ(ScratchDirectory::Read(file), "earlier run\nO: (9) new\n");
}

TEST_F(LogTest, EmptyNameOrBadPathWritesNothing) {
  CLogFile off;
  off.Open("");
  EXPECT_FALSE(off.Enabled());
  off.WriteStampedLine("nothing", LOG_OUTPUT);  // must not touch any file

  // A directory that does not exist: records are lost, the caller goes on.
  CLogFile unreachable;
  const std::string file = scratch_.File("missing-dir/orvex.log");
  unreachable.Open(file);
  // Enabled follows the name given, not whether the file could be created.
  EXPECT_TRUE(unreachable.Enabled());
  unreachable.WriteStampedLine("lost", LOG_OUTPUT);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(LogConcurrencyTest, RecordsOfTwoThreadsNeverInterleave) {
  // The input thread and the main thread log at the same time; each record
  // must stay one whole line.
  ScratchDirectory scratch;
  CLogFile log;
  const std::string file = scratch.File("orvex.log");
  log.Open(file);
  constexpr int RECORDS = 300;
  const std::string longText(200, 'x');
  auto writer = [&](LogKind kind) {
    for (int i = 0; i < RECORDS; ++i) log.WriteStampedLine(longText + std::to_string(i), kind);
  };
  std::thread reader(writer, LOG_READ);
  writer(LOG_OUTPUT);
  reader.join();

  std::istringstream lines(ScratchDirectory::Read(file));
  // This test installs no fake tick source, so any signed stamp is accepted.
  const std::regex record("[RO]: \\(-?[0-9]+\\) x{200}[0-9]+");
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_TRUE(std::regex_match(line, record)) << line;
  }
  // A torn or merged record would fail the pattern above or change this count of 600.
  EXPECT_EQ(count, 2 * RECORDS);
}

}  // namespace
