#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/sysinfo.h"
#include "platform/thread.h"
#include "test_files.h"

namespace {

// Restores an environment variable when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    const char* value = getenv(name);
    wasSet_ = value != nullptr;
    if (wasSet_) value_ = value;
  }
  ~SavedVariable() {
    if (wasSet_) {
      setenv(name_, value_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool wasSet_ = false;
  std::string value_;
};

TEST(EnvironmentTest, TextOfVariable) {
  SavedVariable saved("ORVEX_TEST_VARIABLE");
  unsetenv("ORVEX_TEST_VARIABLE");
  EXPECT_EQ(platform::GetEnvironmentText("ORVEX_TEST_VARIABLE"), "");
  setenv("ORVEX_TEST_VARIABLE", "value", 1);
  EXPECT_EQ(platform::GetEnvironmentText("ORVEX_TEST_VARIABLE"), "value");
  const std::string longest(platform::MAX_ENVIRONMENT_TEXT, 'x');
  setenv("ORVEX_TEST_VARIABLE", longest.c_str(), 1);
  EXPECT_EQ(platform::GetEnvironmentText("ORVEX_TEST_VARIABLE"), longest);
  setenv("ORVEX_TEST_VARIABLE", (longest + "x").c_str(), 1);
  EXPECT_EQ(platform::GetEnvironmentText("ORVEX_TEST_VARIABLE"), "");
}

TEST(EnvironmentTest, TempDirectory) {
  SavedVariable savedTemp("TEMP");
  SavedVariable savedTmpdir("TMPDIR");
  setenv("TEMP", "/work/files/", 1);
  EXPECT_EQ(platform::TempDirectory(), "/work/files");
  unsetenv("TEMP");
  // Without TEMP the system's choice applies, which honours TMPDIR when it
  // names a directory.
  ScratchDirectory scratch;
  const std::string directory = scratch.File("");
  setenv("TMPDIR", directory.c_str(), 1);
  EXPECT_EQ(platform::TempDirectory() + "/", directory);
  unsetenv("TMPDIR");
  EXPECT_FALSE(platform::TempDirectory().empty());
}

TEST(SystemInfoTest, PlausibleFigures) {
  EXPECT_GT(platform::TotalPhysicalMemoryMb(), 0);
  EXPECT_GE(platform::FreePhysicalMemoryMb(), 0);
  EXPECT_LE(platform::FreePhysicalMemoryMb(), platform::TotalPhysicalMemoryMb());
  EXPECT_GE(platform::ProcessorCount(), 1);
}

TEST(ThreadTest, DetachedThreadRuns) {
  // Shared ownership: the thread may outlive the test if it never ran in time.
  auto ran = std::make_shared<std::atomic<bool>>(false);
  platform::StartDetachedThread([ran] { ran->store(true); });
  for (int i = 0; i < 5000 && !ran->load(); ++i) platform::SleepMs(1);
  EXPECT_TRUE(ran->load());
}

}  // namespace
