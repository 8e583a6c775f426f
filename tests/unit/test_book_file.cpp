// The book file: layout, lookups, and files that must not be trusted.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "book_fixtures.h"
#include "driver/book.h"

namespace {

using book_test::ReadBytes;
using book_test::ScratchDir;
using book_test::WriteBytes;

// Appends the value as four little-endian bytes, lowest first; for example, 3 becomes 03 00 00 00.
void PutU32(std::vector<unsigned char>& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Writes the count exactly as given, even when it disagrees with the records, so that malformed
// files can be built. Each record is low half, high half, weight and a non-zero padding word.
std::vector<unsigned char> Image(std::uint32_t count, const std::vector<CBookEntry>& records) {
  std::vector<unsigned char> bytes;
  PutU32(bytes, count);
  for (const CBookEntry& entry : records) {
    PutU32(bytes, entry.keyLo);
    PutU32(bytes, entry.keyHi);
    PutU32(bytes, static_cast<std::uint32_t>(entry.weight));
    PutU32(bytes, 0xDEADBEEF);  // padding is never read
  }
  return bytes;
}

// Counts one game per call reaching each key, as book creation does.
COpeningBook BuiltBook(const std::vector<std::pair<HashKey, int>>& games) {
  COpeningBook book;
  book.Clear();
  for (const auto& [key, times] : games) {
    for (int i = 0; i < times; ++i) book.AddPosition(key);
  }
  // RemoveUnused and Sort print status lines. They run in the same order the build uses, and their
  // output is captured and discarded so the helper stays quiet.
  testing::internal::CaptureStdout();
  book.RemoveUnused();
  book.Sort();
  testing::internal::GetCapturedStdout();
  return book;
}

TEST(BookFile, SavedFixtureLoadsAndLooksUpWeights) {
  ScratchDir dir;
  // Keys chosen so that unsigned order differs from signed order and the
  // high half decides before the low half.
  const HashKey a = 0x0000000180000000ULL;
  const HashKey b = 0x00000002'00000001ULL;
  const HashKey c = 0x80000000'00000000ULL;
  const HashKey rare = 0x12345678'9ABCDEF0ULL;
  // rare is reached twice and is dropped, leaving three entries. Sorting compares the high half
  // first and then the low half, both unsigned: a (high 1), then b (high 2), then c (high
  // 0x80000000). Signed order would put c first.
  COpeningBook built = BuiltBook({{c, 7}, {a, 3}, {rare, 2}, {b, 4}});
  ASSERT_EQ(built.Count(), 3);

  testing::internal::CaptureStdout();
  ASSERT_TRUE(built.Save(dir.File("fixture.bk")));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "The opening book has been created.\n");

  const std::vector<unsigned char> bytes = ReadBytes(dir.File("fixture.bk"));
  // Each record is stored as low half, high half, weight, then zero padding, all little-endian.
  const std::vector<unsigned char> expected = {
      3, 0, 0, 0,                                                   // count
      0x00, 0x00, 0x00, 0x80, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,   // a
      0x01, 0x00, 0x00, 0x00, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,   // b
      0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0x80, 7, 0, 0, 0, 0, 0, 0, 0  // c
  };
  EXPECT_EQ(bytes, expected);

  COpeningBook loaded;
  ASSERT_EQ(loaded.Load(dir.File("fixture.bk")), BookLoadResult::LOADED);
  EXPECT_EQ(loaded.GetWeight(a), 3);
  EXPECT_EQ(loaded.GetWeight(b), 4);
  EXPECT_EQ(loaded.GetWeight(c), 7);
  EXPECT_EQ(loaded.GetWeight(rare), 0);
  // This key shares a's high half but not its low half, so a lookup must match both halves.
  EXPECT_EQ(loaded.GetWeight(0x0000000100000000ULL), 0);
}

TEST(BookFile, StoredWeightsBelowTheMinimumReadAsZero) {
  ScratchDir dir;
  // Loading keeps all four records. On lookup, weight 2 and -5 read as 0, weight 3 reads as
  // BOOK_MIN_WEIGHT, and 1000 is returned unchanged.
  WriteBytes(dir.File("w.bk"), Image(4, {{1, 0, 2}, {2, 0, 3}, {3, 0, -5}, {4, 0, 1000}}));
  // The constructor that takes a file name loads that file.
  COpeningBook book(dir.File("w.bk"));
  ASSERT_EQ(book.Count(), 4);
  EXPECT_EQ(book.GetWeight(1, 0), 0);
  EXPECT_EQ(book.GetWeight(2, 0), BOOK_MIN_WEIGHT);
  EXPECT_EQ(book.GetWeight(3, 0), 0);
  EXPECT_EQ(book.GetWeight(4, 0), 1000);
}

TEST(BookFile, MissingFileAndEmptyNameGiveAnEmptyBook) {
  ScratchDir dir;
  COpeningBook book;
  EXPECT_EQ(book.Load(dir.File("absent.bk")), BookLoadResult::MISSING);
  EXPECT_EQ(book.Count(), 0);
  // An empty name gives an empty book, just as a missing file does.
  COpeningBook unnamed("");
  EXPECT_EQ(unnamed.Count(), 0);
}

TEST(BookFile, ZeroRecordsIsAValidEmptyBook) {
  ScratchDir dir;
  WriteBytes(dir.File("zero.bk"), Image(0, {}));
  COpeningBook book;
  EXPECT_EQ(book.Load(dir.File("zero.bk")), BookLoadResult::LOADED);
  EXPECT_EQ(book.Count(), 0);
}

TEST(BookFile, TrailingBytesAfterTheRecordsAreIgnored) {
  ScratchDir dir;
  std::vector<unsigned char> bytes = Image(1, {{5, 6, 9}});
  // The count says one record, so the stray byte after it is never read.
  bytes.push_back(0x42);
  WriteBytes(dir.File("tail.bk"), bytes);
  COpeningBook book;
  EXPECT_EQ(book.Load(dir.File("tail.bk")), BookLoadResult::LOADED);
  EXPECT_EQ(book.GetWeight(5, 6), 9);
}

// A malformed file must neither crash nor answer from garbage: the book is
// empty afterwards, whatever it held before.
TEST(BookFile, MalformedFilesGiveAnEmptyBook) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<unsigned char> truncated = Image(3, {{1, 0, 5}, {2, 0, 5}, {3, 0, 5}});
  // Dropping one byte leaves the third record incomplete.
  truncated.resize(truncated.size() - 1);
  const std::vector<Case> cases = {
      {"empty file", {}},
      {"cut inside the count", {1, 0}},
      {"cut inside the last record", truncated},
      {"count larger than the records", Image(3, {{1, 0, 5}, {2, 0, 5}})},
      {"huge count", Image(0xFFFFFFFFu, {{1, 0, 5}})},
      {"unsorted by high half", Image(2, {{1, 2, 5}, {9, 1, 5}})},
      {"unsorted by low half, unsigned", Image(2, {{0x80000000u, 1, 5}, {1, 1, 5}})},
  };
  ScratchDir dir;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    WriteBytes(dir.File("bad.bk"), test.bytes);
    COpeningBook book;
    // The entry placed before the load proves that a failed load still clears what the book held.
    book.entries.push_back(CBookEntry{1, 0, 50});  // contents before the load
    EXPECT_EQ(book.Load(dir.File("bad.bk")), BookLoadResult::MALFORMED);
    EXPECT_EQ(book.Count(), 0);
    EXPECT_EQ(book.GetWeight(1, 0), 0);
    EXPECT_EQ(book.GetWeight(9, 1), 0);
  }
}

// The book is held whole in memory, so a file beyond the size limit is not
// loaded, however sound its records; at the limit it is. Sparse files: the
// sizes cost no disk.
TEST(BookFile, FileBeyondTheSizeLimitLeavesTheBookEmpty) {
  struct Case {
    std::uint64_t size;
    BookLoadResult result;
  };
  // Exactly at the limit the file loads; one byte more, or 100 GiB, is refused.
  const Case cases[] = {{MAX_BOOK_FILE_BYTES, BookLoadResult::LOADED},
                        {MAX_BOOK_FILE_BYTES + 1, BookLoadResult::MALFORMED},
                        {std::uint64_t{100} << 30, BookLoadResult::MALFORMED}};
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string name = dir.File("big.bk");
    WriteBytes(name, Image(1, {{5, 6, 9}}));
    // resize_file pads with zeros after the single record. Since the count is 1, the padding is
    // trailing data and is ignored when the size is allowed.
    std::filesystem::resize_file(name, c.size);
    COpeningBook book;
    book.entries.push_back(CBookEntry{1, 0, 50});  // contents before the load
    EXPECT_EQ(book.Load(name), c.result);
    EXPECT_EQ(book.GetWeight(5, 6), c.result == BookLoadResult::LOADED ? 9 : 0);
    // The earlier entry is gone in every row, including the accepted one.
    EXPECT_EQ(book.GetWeight(1, 0), 0);
  }
}

TEST(BookFile, UnwritableFileReportsTheErrorAndKeepsTheEntries) {
  ScratchDir dir;
  COpeningBook book = BuiltBook({{42, 3}});
  const std::string name = dir.File("no-such-dir/book.bk");
  testing::internal::CaptureStdout();
  // The directory does not exist, so Save fails, prints the name, and leaves the entries in
  // memory.
  EXPECT_FALSE(book.Save(name));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error while creating the file " + name + ".\n");
  EXPECT_EQ(book.GetWeight(42), 3);
}

TEST(BookFile, BuildingCountsGamesAndSaysWhatItDid) {
  COpeningBook book;
  book.Clear();
  // Key 5 is added three times, 1 three times and 3 twice. The small keys sit in the low half,
  // which is why keyLo is checked.
  for (HashKey key : {5, 1, 5, 3, 5, 1, 1, 3}) book.AddPosition(key);
  ASSERT_EQ(book.Count(), 3);
  EXPECT_EQ(book.entries[0].keyLo, 5u);  // first appearance order
  testing::internal::CaptureStdout();
  book.RemoveUnused();
  book.Sort();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "The unused entries have been removed.\nThe opening book has been sorted.\n");
  // Key 3, counted twice, is removed; sorting then puts 1 before 5.
  ASSERT_EQ(book.Count(), 2);
  EXPECT_EQ(book.entries[0].keyLo, 1u);
  EXPECT_EQ(book.entries[1].keyLo, 5u);
  EXPECT_EQ(book.GetWeight(3), 0);
}

}  // namespace
