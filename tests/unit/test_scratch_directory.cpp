// The scratch directory of a test leaves nothing behind in the temporary
// directory that all users share: a leftover belongs to whoever ran first and
// can stop another user's run of the same test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_files.h"

namespace {

class ScratchDirectoryOfParameterizedTest : public ::testing::TestWithParam<int> {};

TEST_P(ScratchDirectoryOfParameterizedTest, LeavesNothingInTheTemporaryDirectory) {
  const std::filesystem::path temporary(::testing::TempDir());
  std::filesystem::path file;
  {
    ScratchDirectory scratch;
    file = scratch.Write("a.txt", "a");
    ASSERT_TRUE(std::filesystem::exists(file));
  }
  const std::filesystem::path below = file.lexically_relative(temporary);
  ASSERT_FALSE(below.empty()) << file << " is not in " << temporary;
  EXPECT_FALSE(std::filesystem::exists(temporary / *below.begin())) << temporary / *below.begin();
}

INSTANTIATE_TEST_SUITE_P(Shared, ScratchDirectoryOfParameterizedTest, ::testing::Values(0));

}  // namespace
