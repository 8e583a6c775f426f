// The table file layer: the block code, the writer, registration of the two
// file forms, and reads that must answer "not available" rather than a
// wrong value for anything damaged, short or out of range.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "tablebase/access.h"
#include "tablebase/table_codec.h"
#include "tablebase/table_descriptor.h"
#include "tablebase/table_writer.h"
#include "test_files.h"

namespace {

int TableIdOf(const char* name) {
  for (int id = 1; id <= TABLE_COUNT; ++id)
    if (std::string(GetTableDescriptor(id)->name) == name) return id;
  return 0;
}

// Values with runs, literals and both signs, never 0x7fff.
std::vector<std::int16_t> SampleValues(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::int16_t> values(count);
  for (std::size_t i = 0; i < count;) {
    const std::size_t length = std::min<std::size_t>(count - i, random() % 300 + 1);
    const bool run = random() % 2;
    const auto base = static_cast<std::int16_t>(static_cast<int>(random() % 65000) - 32766);
    for (std::size_t k = 0; k < length; ++k, ++i)
      values[i] = run ? base : static_cast<std::int16_t>(static_cast<int>(random() % 65000) - 32766);
  }
  return values;
}

// A sanitizer's allocator ends the program where the plain one fails an
// allocation.
constexpr bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// Grows the stack while it still may: under the address-space limit below a
// stack that has to grow would end the process.
[[gnu::noinline]] void GrowStack() {
  volatile char pad[512 * 1024];
  for (std::size_t i = 0; i < sizeof pad; i += 1024) pad[i] = 0;
}

// Memory as short as under a tight address-space limit, made the same on
// every machine: the process may map nothing more, and every free piece of
// its heap that could hold 4 KiB is taken, so that the next allocation of
// more fails. End gives everything back.
class CMemoryShortage {
 public:
  void Start() {
    GrowStack();
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    ::getrlimit(RLIMIT_AS, &saved_);
    rlimit tight = saved_;
    tight.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE));
    ::setrlimit(RLIMIT_AS, &tight);
    // Chained through their first word: keeping them takes no memory.
    while (void* piece = std::malloc(4096)) {
      *static_cast<void**>(piece) = taken_;
      taken_ = piece;
    }
  }
  void End() {
    while (taken_ != nullptr) {
      void* next = *static_cast<void**>(taken_);
      std::free(taken_);
      taken_ = next;
    }
    ::setrlimit(RLIMIT_AS, &saved_);
  }

 private:
  rlimit saved_{};
  void* taken_ = nullptr;
};

class TablebaseAccess : public ::testing::Test {
 protected:
  void SetUp() override { InitTablebaseCache(); }
  void TearDown() override {
    CloseTablebaseFiles();
    g_logFile.Open("");
  }

  // Logs from now on into a file of the test's own, beside the tables.
  void StartLog() { g_logFile.Open(scratch_.File("engine.log")); }
  // The texts of the log's records so far, without kind and time stamp.
  std::vector<std::string> LoggedTexts() const {
    std::vector<std::string> texts;
    std::ifstream log(scratch_.File("engine.log"));
    for (std::string line; std::getline(log, line);) {
      const std::size_t stamp = line.find(") ");
      texts.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
    }
    return texts;
  }

  // Writes a table side with values that tell every index apart.
  std::vector<std::int16_t> WriteTable(const std::string& dir, const char* name, int side, bool compressed,
                                       unsigned seed = 1) {
    const CTableDescriptor& table = *GetTableDescriptor(TableIdOf(name));
    std::vector<std::int16_t> values = SampleValues(table.positions[side], seed);
    const std::string path = TableFilePath(dir, name, side, compressed);
    EXPECT_TRUE(compressed ? WriteCompressedTableFile(path, values, 1000) : WriteRawTableFile(path, values));
    return values;
  }

  static void Corrupt(const std::string& path, std::uint64_t offset) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    const char byte = static_cast<char>(file.get() ^ 0x5a);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(byte);
  }

  ScratchDirectory scratch_;
};

TEST(TablebaseCodec, BlocksRoundTripAndRefuseDamage) {
  std::vector<std::vector<std::int16_t>> blocks = {
      {}, {7}, {-5, -5}, std::vector<std::int16_t>(128, 3), std::vector<std::int16_t>(129, 3),
      std::vector<std::int16_t>(4096, 0), SampleValues(4096, 7), SampleValues(65536, 8)};
  std::vector<std::int16_t> alternating(300);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = static_cast<std::int16_t>(i % 2 ? -32766 : 32766);
  blocks.push_back(alternating);
  for (const auto& block : blocks) {
    std::vector<std::uint8_t> code;
    CompressBlock(block, code);
    std::vector<std::int16_t> decoded(block.size());
    ASSERT_TRUE(DecompressBlock(code, decoded));
    EXPECT_EQ(decoded, block);
    if (block.empty()) continue;
    // One byte short, one byte extra, one value too many or too few asked.
    EXPECT_FALSE(DecompressBlock(std::span(code).first(code.size() - 1), decoded));
    std::vector<std::uint8_t> longer = code;
    longer.push_back(0);
    EXPECT_FALSE(DecompressBlock(longer, decoded));
    std::vector<std::int16_t> bigger(block.size() + 1);
    EXPECT_FALSE(DecompressBlock(code, bigger));
    std::vector<std::int16_t> smaller(block.size() - 1);
    EXPECT_FALSE(DecompressBlock(code, smaller));
  }
  // Control bytes that ask for more than is there.
  std::vector<std::int16_t> out(10);
  const std::vector<std::uint8_t> overlongRun = {0xff, 1, 0};
  const std::vector<std::uint8_t> overlongLiteral = {0x7f, 1, 0};
  EXPECT_FALSE(DecompressBlock(overlongRun, out));
  EXPECT_FALSE(DecompressBlock(overlongLiteral, out));
}

TEST(TablebaseCodec, ChecksumIsStandardCrc32) {
  const std::string text = "123456789";
  EXPECT_EQ(UpdateChecksum(0, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0xCBF43926u);
}

TEST_F(TablebaseAccess, BothFormsReadBackEveryValue) {
  const int kqk = TableIdOf("kqk");
  const auto white = WriteTable(scratch_.File(""), "kqk", 0, false);
  const auto black = WriteTable(scratch_.File(""), "kqk", 1, true);
  EXPECT_EQ(InitTablebaseFiles(scratch_.File("")), 3);
  ASSERT_TRUE(IsTableRegistered(kqk, true));
  ASSERT_TRUE(IsTableRegistered(kqk, false));
  EXPECT_FALSE(IsTableRegistered(TableIdOf("krk"), true));
  for (TableIndex i = 0; i < white.size(); ++i) ASSERT_EQ(ProbeTableByIndex(kqk, i, 0), white[i]) << i;
  for (TableIndex i = 0; i < black.size(); ++i) ASSERT_EQ(ProbeTableByIndex(kqk, i, 1), black[i]) << i;
  EXPECT_EQ(ProbeTableByIndex(TableIdOf("krk"), 0, 0), TB_NOT_FOUND);
  EXPECT_EQ(ProbeTableByIndex(0, 0, 0), TB_NOT_FOUND);
  EXPECT_EQ(ProbeTableByIndex(kqk, 0, 2), TB_NOT_FOUND);
  CloseTablebaseFiles();
  EXPECT_FALSE(IsTableRegistered(kqk, true));
  EXPECT_EQ(ProbeTableByIndex(kqk, 0, 0), TB_NOT_FOUND);
}

TEST_F(TablebaseAccess, IndexAtOrPastTheEndIsNotFound) {
  const int kqk = TableIdOf("kqk");
  const auto raw = WriteTable(scratch_.File(""), "kqk", 0, false);
  const auto packed = WriteTable(scratch_.File(""), "kqk", 1, true);
  InitTablebaseFiles(scratch_.File(""));
  // Past the end, at 2^31 (negative as a signed index) and at the top.
  for (TableIndex index : {TableIndex(raw.size()), TableIndex(raw.size() + 1), TableIndex{0x80000000u},
                           TableIndex{0xFFFFFFFFu}})
    EXPECT_EQ(ProbeTableByIndex(kqk, index, 0), TB_NOT_FOUND) << index;
  for (TableIndex index : {TableIndex(packed.size()), TableIndex{0x80000000u}, TableIndex{0xFFFFFFFFu}})
    EXPECT_EQ(ProbeTableByIndex(kqk, index, 1), TB_NOT_FOUND) << index;
  EXPECT_EQ(ProbeTableByIndex(kqk, TableIndex(raw.size() - 1), 0), raw.back());
  EXPECT_EQ(ProbeTableByIndex(kqk, TableIndex(packed.size() - 1), 1), packed.back());
}

TEST_F(TablebaseAccess, WrongSizedRawFileIsNotTrustedAndTheCompressedFormServes) {
  const int krk = TableIdOf("krk");
  const std::string dir = scratch_.File("");
  const auto values = WriteTable(dir, "krk", 0, true);
  // A raw file one byte short, and one a value too long.
  scratch_.Write("krk.nbw", std::string(values.size() * 2 - 1, '\0'));
  scratch_.Write("krk.nbb", std::string(values.size() * 2 + 2, '\0'));
  EXPECT_EQ(InitTablebaseFiles(dir), 3);
  EXPECT_TRUE(IsTableRegistered(krk, true));
  EXPECT_FALSE(IsTableRegistered(krk, false));
  EXPECT_EQ(ProbeTableByIndex(krk, 5, 0), values[5]);
  EXPECT_EQ(ProbeTableByIndex(krk, 5, 1), TB_NOT_FOUND);
}

TEST_F(TablebaseAccess, RawFileCutShortAfterRegistrationGivesNotFound) {
  const int kqk = TableIdOf("kqk");
  const std::string dir = scratch_.File("");
  const auto values = WriteTable(dir, "kqk", 0, false);
  ASSERT_EQ(InitTablebaseFiles(dir), 3);
  std::filesystem::resize_file(TableFilePath(dir, "kqk", 0, false), 2 * 5000);
  // Whole chunks of 4096 values still read; a chunk cut short does not.
  EXPECT_EQ(ProbeTableByIndex(kqk, 4000, 0), values[4000]);
  EXPECT_EQ(ProbeTableByIndex(kqk, 4999, 0), TB_NOT_FOUND);
  EXPECT_EQ(ProbeTableByIndex(kqk, 20000, 0), TB_NOT_FOUND);
  EXPECT_EQ(ProbeTableByIndex(kqk, TableIndex(values.size() - 1), 0), TB_NOT_FOUND);
}

TEST_F(TablebaseAccess, DamagedBlockGivesNotFoundOnlyForItsValues) {
  const int kqk = TableIdOf("kqk");
  const std::string dir = scratch_.File("");
  const auto values = WriteTable(dir, "kqk", 0, true);
  // Blocks of 1000 values; damage a byte in the middle of block 3.
  const std::string path = TableFilePath(dir, "kqk", 0, true);
  const std::string bytes = ScratchDirectory::Read(path);
  const auto* entry = reinterpret_cast<const std::uint8_t*>(bytes.data()) + COMPRESSED_HEADER_SIZE + 3 * BLOCK_ENTRY_SIZE;
  Corrupt(path, ReadLe64(entry) + ReadLe32(entry + 8) / 2);
  ASSERT_EQ(InitTablebaseFiles(dir), 3);
  for (TableIndex i = 0; i < values.size(); ++i) {
    const int expected = i / 1000 == 3 ? TB_NOT_FOUND : values[i];
    ASSERT_EQ(ProbeTableByIndex(kqk, i, 0), expected) << i;
  }
}

TEST_F(TablebaseAccess, DamagedHeaderIndexOrTruncationIsNotRegistered) {
  const std::string dir = scratch_.File("");
  WriteTable(dir, "kqk", 0, true);
  const std::string path = TableFilePath(dir, "kqk", 0, true);
  const std::string good = ScratchDirectory::Read(path);
  const std::uint64_t damage[] = {0, 9, 14, 18, 21, COMPRESSED_HEADER_SIZE + 1, COMPRESSED_HEADER_SIZE + 9};
  for (std::uint64_t offset : damage) {
    scratch_.Write("kqk.nbw.emd", good);
    Corrupt(path, offset);
    EXPECT_EQ(InitTablebaseFiles(dir), 0) << offset;
  }
  for (std::size_t size : {std::size_t{0}, std::size_t{10}, COMPRESSED_HEADER_SIZE + 5, good.size() - 1}) {
    scratch_.Write("kqk.nbw.emd", good.substr(0, size));
    EXPECT_EQ(InitTablebaseFiles(dir), 0) << size;
  }
  scratch_.Write("kqk.nbw.emd", good);
  EXPECT_EQ(InitTablebaseFiles(dir), 3);
}

TEST_F(TablebaseAccess, WriterRefusesTheReservedValue) {
  std::vector<std::int16_t> values(100, 1);
  values[57] = TB_NOT_FOUND;
  EXPECT_FALSE(WriteRawTableFile(scratch_.File("a.nbw"), values));
  EXPECT_FALSE(WriteCompressedTableFile(scratch_.File("a.nbw.emd"), values));
  EXPECT_FALSE(std::filesystem::exists(scratch_.File("a.nbw")));
  EXPECT_FALSE(std::filesystem::exists(scratch_.File("a.nbw.emd")));
  EXPECT_FALSE(WriteCompressedTableFile(scratch_.File("b.nbw.emd"), std::vector<std::int16_t>(5, 0), 0));
  EXPECT_FALSE(WriteRawTableFile(scratch_.File("missing/dir/c.nbw"), std::vector<std::int16_t>(5, 0)));
}

TEST_F(TablebaseAccess, DirectoryListOrderEmptyEntriesAndSymmetricTables) {
  std::filesystem::create_directories(scratch_.File("one"));
  std::filesystem::create_directories(scratch_.File("two"));
  const auto first = WriteTable(scratch_.File("one"), "kqk", 0, false, 11);
  WriteTable(scratch_.File("two"), "kqk", 0, true, 12);
  const auto kqkq = WriteTable(scratch_.File("two"), "kqkq", 0, true, 13);
  // Empty entries, a missing directory and a trailing slash.
  std::string list = ";";
  list.append(scratch_.File("missing")).append(";;").append(scratch_.File("one")).append(";");
  list.append(scratch_.File("two")).append("/;");
  EXPECT_EQ(InitTablebaseFiles(list), 4);
  EXPECT_EQ(ProbeTableByIndex(TableIdOf("kqk"), 17, 0), first[17]);  // the first directory wins
  // One file serves both sides of a table with the same men on each side.
  const int id = TableIdOf("kqkq");
  EXPECT_TRUE(IsTableRegistered(id, false));
  EXPECT_EQ(ProbeTableByIndex(id, 12345, 1), kqkq[12345]);
  EXPECT_EQ(InitTablebaseFiles(""), 0);
  EXPECT_EQ(InitTablebaseFiles(scratch_.File("missing")), 0);
}

TEST_F(TablebaseAccess, SmallCacheAndSeveralThreadsReadTheSameValues) {
  const std::string dir = scratch_.File("");
  const int kqk = TableIdOf("kqk");
  const int krk = TableIdOf("krk");
  const auto a = WriteTable(dir, "kqk", 0, false, 21);
  const auto b = WriteTable(dir, "krk", 1, true, 22);
  InitTablebaseCache(1);  // room for one block: every other read decodes again
  ASSERT_EQ(InitTablebaseFiles(dir), 3);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 random(t);
      for (int n = 0; n < 20000; ++n) {
        const bool first = random() % 2;
        const auto& values = first ? a : b;
        const TableIndex i = random() % values.size();
        if (ProbeTableByIndex(first ? kqk : krk, i, first ? 0 : 1) != values[i]) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A six-man table holds more than 2^31 positions: its index must stay
// unsigned and its file offset 64-bit. A sparse file keeps this cheap.
TEST_F(TablebaseAccess, IndexPastTwoToThe31ReadsTheRightOffset) {
  int id = 0;
  for (int t = 1; t <= TABLE_COUNT && id == 0; ++t)
    if (GetTableDescriptor(t)->whiteToMove != nullptr && GetTableDescriptor(t)->positions[0] > 0x80001000u) id = t;
  if (id == 0) GTEST_SKIP() << "no table with more than 2^31 positions in the descriptor table";
  const CTableDescriptor& table = *GetTableDescriptor(id);
  const std::string path = TableFilePath(scratch_.File(""), table.name, 0, false);
  const TableIndex far = 0x80000000u + 77;
  {
    std::ofstream file(path, std::ios::binary);
    file.seekp(static_cast<std::streamoff>(std::uint64_t{far} * 2));
    file.put(static_cast<char>(0x34));
    file.put(static_cast<char>(0x12));
  }
  std::error_code error;
  std::filesystem::resize_file(path, std::uint64_t{table.positions[0]} * 2, error);
  if (error) GTEST_SKIP() << "no room for a sparse file: " << error.message();
  EXPECT_EQ(InitTablebaseFiles(scratch_.File("")), TableMenCount(id));
  EXPECT_EQ(ProbeTableByIndex(id, far, 0), 0x1234);
  EXPECT_EQ(ProbeTableByIndex(id, far - 0x80000000u, 0), 0);
  EXPECT_EQ(ProbeTableByIndex(id, table.positions[0] - 1, 0), 0);
  EXPECT_EQ(ProbeTableByIndex(id, table.positions[0], 0), TB_NOT_FOUND);
}

// The block index of a compressed file is held in memory, so its size is
// checked against MAX_BLOCK_INDEX_BYTES before anything is allocated: one
// value per block over the largest table asks for a 45 GB index and leaves
// the table unused (the header checksum need not even be right), while the
// writer's 4096 values per block serve. Every index entry names the same
// block of zeros; the refused file is sparse.
TEST_F(TablebaseAccess, BlockIndexBeyondTheMemoryBoundIsRefused) {
  int id = 0;
  for (int t = 1; t <= TABLE_COUNT; ++t) {
    const CTableDescriptor* table = GetTableDescriptor(t);
    if (table->whiteToMove != nullptr && (id == 0 || table->positions[0] > GetTableDescriptor(id)->positions[0]))
      id = t;
  }
  const CTableDescriptor& table = *GetTableDescriptor(id);
  const std::uint64_t count = table.positions[0];
  struct Case {
    std::uint32_t valuesPerBlock;
    bool used;
  };
  for (const Case& c : {Case{1, false}, Case{DEFAULT_VALUES_PER_BLOCK, true}}) {
    SCOPED_TRACE(c.valuesPerBlock);
    const std::uint64_t blocks = (count + c.valuesPerBlock - 1) / c.valuesPerBlock;
    ASSERT_EQ(blocks * BLOCK_ENTRY_SIZE > MAX_BLOCK_INDEX_BYTES, !c.used);
    const std::uint64_t dataStart = COMPRESSED_HEADER_SIZE + blocks * BLOCK_ENTRY_SIZE;
    const std::vector<std::int16_t> zeros(c.valuesPerBlock, 0);
    std::vector<std::uint8_t> block;
    CompressBlock(zeros, block);

    std::vector<std::uint8_t> bytes(COMPRESSED_TABLE_MAGIC, COMPRESSED_TABLE_MAGIC + 8);
    AppendLe32(bytes, static_cast<std::uint32_t>(count));
    AppendLe32(bytes, c.valuesPerBlock);
    AppendLe32(bytes, static_cast<std::uint32_t>(blocks));
    std::vector<std::uint8_t> index;
    if (c.used) {
      const std::uint32_t blockChecksum = ChecksumValues(zeros);
      for (std::uint64_t b = 0; b < blocks; ++b) {
        AppendLe64(index, dataStart);
        AppendLe32(index, static_cast<std::uint32_t>(block.size()));
        AppendLe32(index, blockChecksum);
      }
    }
    std::uint32_t crc = UpdateChecksum(0, bytes.data(), bytes.size());
    AppendLe32(bytes, c.used ? UpdateChecksum(crc, index.data(), index.size()) : 0);
    bytes.insert(bytes.end(), index.begin(), index.end());
    const std::string path = TableFilePath(scratch_.File(""), table.name, 0, true);
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::error_code error;
    std::filesystem::resize_file(path, dataStart, error);
    if (error) GTEST_SKIP() << "no room for a sparse file: " << error.message();
    {
      std::ofstream file(path, std::ios::binary | std::ios::app);
      file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    }

    EXPECT_EQ(InitTablebaseFiles(scratch_.File("")), c.used ? TableMenCount(id) : 0);
    EXPECT_EQ(IsTableRegistered(id, true), c.used);
    EXPECT_EQ(ProbeTableByIndex(id, 4097, 0), c.used ? 0 : TB_NOT_FOUND);
    std::filesystem::remove(path);
  }
}

// A file that is there but not used gets one line at registration that
// names it with its directory and says why, whatever kind of thing it is,
// and the other form of the table is still tried; a name with nothing
// behind it (a link to nowhere) is absent and gets no line. Each case has a
// directory of its own.
TEST_F(TablebaseAccess, FileThereButNotUsedIsNamedOnceAtRegistration) {
  const int kqk = TableIdOf("kqk");
  const std::string notRegular = "is not a regular file; it is not used.";
  struct Line {
    bool compressed;
    std::string reason;
  };
  struct Case {
    const char* name;
    std::function<void(const std::string& dir, const std::string& raw, const std::string& packed)> make;
    std::vector<Line> lines;
    bool registered;
    // The lines hold only for a process that may not read the compressed
    // file; one that may anyway (root) uses it without a line.
    bool unlessReadable = false;
  };
  const auto fifo = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; };
  const Case cases[] = {
      {"raw FIFO", [&](auto&, auto& raw, auto&) { fifo(raw); }, {{false, notRegular}}, false},
      {"raw FIFO beside a compressed file that serves",
       [&](auto& dir, auto& raw, auto&) {
         fifo(raw);
         WriteTable(dir, "kqk", 0, true);
       },
       {{false, notRegular}},
       true},
      {"raw directory", [](auto&, auto& raw, auto&) { std::filesystem::create_directory(raw); },
       {{false, notRegular}}, false},
      {"raw link to a device", [](auto&, auto& raw, auto&) { std::filesystem::create_symlink("/dev/null", raw); },
       {{false, notRegular}}, false},
      {"compressed FIFO", [&](auto&, auto&, auto& packed) { fifo(packed); }, {{true, notRegular}}, false},
      {"compressed directory", [](auto&, auto&, auto& packed) { std::filesystem::create_directory(packed); },
       {{true, notRegular}}, false},
      {"both forms FIFOs",
       [&](auto&, auto& raw, auto& packed) {
         fifo(raw);
         fifo(packed);
       },
       {{false, notRegular}, {true, notRegular}},
       false},
      {"raw of the wrong size", [](auto&, auto& raw, auto&) { std::ofstream(raw) << "abc"; },
       {{false, "has the wrong size; it is not used."}}, false},
      {"links to nowhere",
       [](auto&, auto& raw, auto& packed) {
         std::filesystem::create_symlink("missing.nbw", raw);
         std::filesystem::create_symlink("missing.emd", packed);
       },
       {},
       false},
      {"compressed file it may not read",
       [&](auto& dir, auto&, auto& packed) {
         WriteTable(dir, "kqk", 0, true);
         std::filesystem::permissions(packed, std::filesystem::perms::none);
       },
       {{true, "cannot be opened; it is not used."}},
       false,
       true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string dir = scratch_.File("case" + std::to_string(i));
    std::filesystem::create_directory(dir);
    const std::string raw = TableFilePath(dir, "kqk", 0, false);
    const std::string packed = TableFilePath(dir, "kqk", 0, true);
    c.make(dir, raw, packed);
    std::vector<std::string> expected;
    bool registered = c.registered;
    if (c.unlessReadable && ::access(packed.c_str(), R_OK) == 0) {
      registered = true;
    } else {
      for (const Line& line : c.lines)
        expected.push_back("The table file " + (line.compressed ? packed : raw) + " " + line.reason);
    }
    std::filesystem::remove(scratch_.File("engine.log"));
    StartLog();
    InitTablebaseFiles(dir);
    EXPECT_EQ(LoggedTexts(), expected);
    EXPECT_EQ(IsTableRegistered(kqk, true), registered);
  }
}

// A file spoilt after registration gets one line at the first read that
// fails, naming it with its directory and saying why, however often it is
// read again; every value it can still give is served.
TEST_F(TablebaseAccess, FileThatFailsAtAReadIsNamedOnce) {
  const int kqk = TableIdOf("kqk");
  const std::string cut = "has been cut short since start-up; the positions past its end are left to the search.";
  // Offset of a block of a compressed file, from its index.
  const auto blockOffset = [](const std::string& path, int block) {
    const std::string bytes = ScratchDirectory::Read(path);
    return ReadLe64(reinterpret_cast<const std::uint8_t*>(bytes.data()) + COMPRESSED_HEADER_SIZE +
                    std::size_t(block) * BLOCK_ENTRY_SIZE);
  };
  struct Case {
    const char* name;
    bool compressed;
    std::function<void(const std::string& path)> spoil;
    std::function<bool(TableIndex)> reads;
    std::string reason;
  };
  // Raw chunks of 4096 values, compressed blocks of 1000.
  const Case cases[] = {
      {"raw cut short", false, [](auto& path) { std::filesystem::resize_file(path, 2 * 5000); },
       [](TableIndex i) { return i < 4096; }, cut},
      {"compressed cut short", true,
       [&](auto& path) { std::filesystem::resize_file(path, blockOffset(path, 20)); },
       [](TableIndex i) { return i < 20000; }, cut},
      {"compressed with a damaged block", true, [&](auto& path) { Corrupt(path, blockOffset(path, 3) + 5); },
       [](TableIndex i) { return i / 1000 != 3; },
       "has a damaged block; the positions of its damaged blocks are left to the search."},
  };
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    const std::string dir = scratch_.File("case" + std::to_string(n));
    std::filesystem::create_directory(dir);
    const auto values = WriteTable(dir, "kqk", 0, c.compressed);
    const std::string path = TableFilePath(dir, "kqk", 0, c.compressed);
    ASSERT_EQ(InitTablebaseFiles(dir), 3);
    std::filesystem::remove(scratch_.File("engine.log"));
    StartLog();
    c.spoil(path);
    for (int pass = 0; pass < 2; ++pass)
      for (TableIndex i = 0; i < values.size(); ++i)
        ASSERT_EQ(ProbeTableByIndex(kqk, i, 0), c.reads(i) ? values[i] : TB_NOT_FOUND) << i;
    EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"The table file " + path + " " + c.reason});
  }
}

// Short of memory, a block that cannot be held reads as not available for
// now: nothing escapes the read, nothing is cached, the blocks already
// cached still serve, and the table serves in full once memory is back. In
// a process of its own, since the shortage takes in the whole process.
TEST_F(TablebaseAccess, BlockWithoutMemoryIsNotAvailableForNow) {
  if (SanitizedBuild()) GTEST_SKIP() << "a sanitizer's allocator ends the program instead of failing";
  const int kqk = TableIdOf("kqk");
  const auto values = WriteTable(scratch_.File(""), "kqk", 0, false);
  ASSERT_EQ(InitTablebaseFiles(scratch_.File("")), 3);
  ASSERT_EQ(ProbeTableByIndex(kqk, 0, 0), values[0]);  // opens the file, caches the first chunk
  const TableIndex far = 5 * DEFAULT_VALUES_PER_BLOCK + 7;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CMemoryShortage shortage;
        shortage.Start();
        const int whileShort = ProbeTableByIndex(kqk, far, 0);
        const int cached = ProbeTableByIndex(kqk, 1, 0);
        shortage.End();
        const int later = ProbeTableByIndex(kqk, far, 0);
        // The child runs the test afresh in a scratch directory of its own,
        // which no destructor removes after _Exit.
        std::error_code ignored;
        std::filesystem::remove_all(scratch_.File(""), ignored);
        std::_Exit(whileShort != TB_NOT_FOUND ? 1 : cached != values[1] ? 2 : later != values[far] ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
