#include "tablebase/access.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/log.h"
#include "core/text.h"
#include "platform/files.h"
#include "tablebase/table_codec.h"
#include "tablebase/table_descriptor.h"
#include "tablebase/table_writer.h"

namespace {

struct CBlockEntry {
  std::uint64_t offset;
  std::uint32_t size;
  std::uint32_t checksum;
};

struct CTableFile {
  bool registered = false;
  bool compressed = false;
  std::string path;
  std::uint32_t valueCount = 0;
  std::uint32_t valuesPerBlock = 0;
  std::vector<CBlockEntry> blocks;
  // Opened on the first read; closed by InitTablebaseCache and
  // CloseTablebaseFiles.
  std::unique_ptr<platform::CRandomAccessFile> stream;
  // A line about a fault of the file has been logged since it was
  // registered.
  bool reported = false;
};

struct CCachedBlock {
  std::uint64_t key;
  std::vector<std::int16_t> values;
};

struct CAccess {
  std::mutex mutex;
  std::array<std::array<CTableFile, 2>, TABLE_COUNT + 1> files;
  // Most recently used first.
  std::list<CCachedBlock> cache;
  std::unordered_map<std::uint64_t, std::list<CCachedBlock>::iterator> cacheIndex;
  std::size_t cacheBudget = DEFAULT_TABLEBASE_CACHE_BYTES;
  std::size_t cacheUsed = 0;
};

CAccess& Access() {
  static CAccess access;
  return access;
}

// What became of a file tried at registration.
enum class Registration {
  REGISTERED,
  ABSENT,
  NOT_REGULAR,
  CANNOT_OPEN,
  WRONG_SIZE,
  DAMAGED,
  INDEX_TOO_LARGE,
  NO_MEMORY
};

// Block index entries read and checked per piece.
constexpr std::size_t INDEX_ENTRIES_PER_READ = 4096;

// A name that cannot be opened is absent only when nothing is there (a
// link to nowhere counts as nothing); a file that is there gets a line.
Registration Unopened(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) ? Registration::CANNOT_OPEN : Registration::ABSENT;
}

Registration RegisterRaw(const std::string& path, TableIndex positions, CTableFile& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return Registration::ABSENT;
  if (!std::filesystem::is_regular_file(status)) return Registration::NOT_REGULAR;
  const std::uint64_t size = std::filesystem::file_size(path, error);
  if (error) return Registration::ABSENT;
  if (size != std::uint64_t{positions} * 2) return Registration::WRONG_SIZE;
  file.compressed = false;
  file.valueCount = positions;
  // Read in chunks through the same cache as the compressed blocks: one
  // read per chunk instead of one per probe.
  file.valuesPerBlock = DEFAULT_VALUES_PER_BLOCK;
  return Registration::REGISTERED;
}

// Trusts the header and block index only when every field agrees with the
// table and the file, so that a later read stays inside the file. Every
// field that can be checked is checked before the index is allocated, and
// the index is read in pieces straight into the entries kept.
// `indexMemory` tells what the header asks for.
Registration RegisterCompressed(const std::string& path, TableIndex positions, CTableFile& file,
                                std::uint64_t& indexMemory) {
  platform::CRandomAccessFile stream;
  switch (stream.Open(path)) {
    case platform::FileReadResult::READ:
      break;
    case platform::FileReadResult::NOT_REGULAR:
      return Registration::NOT_REGULAR;
    default:
      return Unopened(path);
  }
  const std::uint64_t fileSize = stream.Size();
  if (fileSize < COMPRESSED_HEADER_SIZE) return Registration::DAMAGED;
  std::uint8_t header[COMPRESSED_HEADER_SIZE];
  if (!stream.ReadAt(0, header, sizeof header)) return Registration::DAMAGED;
  if (!std::equal(COMPRESSED_TABLE_MAGIC, COMPRESSED_TABLE_MAGIC + 8, header)) return Registration::DAMAGED;
  const std::uint32_t count = ReadLe32(header + 8);
  const std::uint32_t perBlock = ReadLe32(header + 12);
  const std::uint32_t blockCount = ReadLe32(header + 16);
  if (count != positions || perBlock == 0 || perBlock > MAX_VALUES_PER_BLOCK) return Registration::DAMAGED;
  if (blockCount != (std::uint64_t{count} + perBlock - 1) / perBlock) return Registration::DAMAGED;
  const std::uint64_t indexBytes = std::uint64_t{blockCount} * BLOCK_ENTRY_SIZE;
  const std::uint64_t dataStart = COMPRESSED_HEADER_SIZE + indexBytes;
  if (dataStart > fileSize) return Registration::DAMAGED;
  indexMemory = std::uint64_t{blockCount} * sizeof(CBlockEntry);
  if (indexMemory > MAX_BLOCK_INDEX_BYTES) return Registration::INDEX_TOO_LARGE;

  std::vector<CBlockEntry> blocks;
  std::vector<std::uint8_t> piece;
  try {
    blocks.resize(blockCount);
    piece.resize(std::min<std::size_t>(blockCount, INDEX_ENTRIES_PER_READ) * BLOCK_ENTRY_SIZE);
  } catch (const std::bad_alloc&) {
    return Registration::NO_MEMORY;
  }
  std::uint32_t crc = UpdateChecksum(0, header, 20);
  for (std::uint32_t first = 0; first < blockCount;) {
    const auto entries =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(blockCount - first, INDEX_ENTRIES_PER_READ));
    const std::size_t bytes = std::size_t{entries} * BLOCK_ENTRY_SIZE;
    if (!stream.ReadAt(COMPRESSED_HEADER_SIZE + std::uint64_t{first} * BLOCK_ENTRY_SIZE, piece.data(), bytes)) {
      return Registration::DAMAGED;
    }
    crc = UpdateChecksum(crc, piece.data(), bytes);
    for (std::uint32_t k = 0; k < entries; ++k) {
      const std::uint8_t* entry = piece.data() + std::size_t{k} * BLOCK_ENTRY_SIZE;
      CBlockEntry& e = blocks[first + k];
      e.offset = ReadLe64(entry);
      e.size = ReadLe32(entry + 8);
      e.checksum = ReadLe32(entry + 12);
      // Two bytes per value plus one control byte per value is the most a
      // block can take; anything larger or outside the data is damage.
      if (e.offset < dataStart || e.offset > fileSize || e.size > fileSize - e.offset ||
          e.size > std::uint64_t{perBlock} * 3)
        return Registration::DAMAGED;
    }
    first += entries;
  }
  if (crc != ReadLe32(header + 20)) return Registration::DAMAGED;
  file.compressed = true;
  file.valueCount = count;
  file.valuesPerBlock = perBlock;
  file.blocks = std::move(blocks);
  return Registration::REGISTERED;
}

// One line for a file that is there but not used, so that whoever set up
// the tables can tell a damaged file from a missing one.
void LogUnusedFile(const std::string& path, Registration why, std::uint64_t indexMemory) {
  std::string reason;
  switch (why) {
    case Registration::NOT_REGULAR:
      reason = "is not a regular file";
      break;
    case Registration::CANNOT_OPEN:
      reason = "cannot be opened";
      break;
    case Registration::WRONG_SIZE:
      reason = "has the wrong size";
      break;
    case Registration::DAMAGED:
      reason = "is damaged";
      break;
    case Registration::INDEX_TOO_LARGE:
      reason = "needs " + IntToString(static_cast<long long>(indexMemory)) +
               " bytes for its block index, more than the " +
               IntToString(static_cast<long long>(MAX_BLOCK_INDEX_BYTES)) + " a table may take";
      break;
    case Registration::NO_MEMORY:
      reason = "needs more memory for its block index than there is";
      break;
    default:
      return;
  }
  LogLine("The table file " + path + " " + reason + "; it is not used.", LOG_OUTPUT);
}

bool TryRegister(const std::string& dir, const CTableDescriptor& table, int sideIndex, CTableFile& file) {
  const TableIndex positions = table.positions[sideIndex];
  std::string path = TableFilePath(dir, table.name, sideIndex, false);
  Registration result = RegisterRaw(path, positions, file);
  if (result == Registration::REGISTERED) {
    file.path = path;
    file.registered = true;
    return true;
  }
  LogUnusedFile(path, result, 0);
  path = TableFilePath(dir, table.name, sideIndex, true);
  std::uint64_t indexMemory = 0;
  result = RegisterCompressed(path, positions, file, indexMemory);
  if (result == Registration::REGISTERED) {
    file.path = path;
    file.registered = true;
    return true;
  }
  LogUnusedFile(path, result, indexMemory);
  return false;
}

void CloseStreams(CAccess& access) {
  for (auto& sides : access.files)
    for (CTableFile& file : sides) file.stream.reset();
}

void ClearCache(CAccess& access) {
  access.cache.clear();
  access.cacheIndex.clear();
  access.cacheUsed = 0;
}

// The file that answers for a table and side, following the shared file of
// a symmetric table; null when none is registered.
CTableFile* FileFor(CAccess& access, int tableId, int sideIndex) {
  const CTableDescriptor* table = GetTableDescriptor(tableId);
  if (table == nullptr || sideIndex < 0 || sideIndex > 1) return nullptr;
  CTableFile* file = &access.files[tableId][sideIndex];
  if (!file->registered && sideIndex == 1 && (table->flags & TABLE_SYMMETRIC)) file = &access.files[tableId][0];
  return file->registered ? file : nullptr;
}

// Opens the file of a table for its first read. A file that has gone or is
// no longer a regular file (a FIFO would hold the reader until a writer
// came) makes the whole table count as missing from then on, with one log
// line; false then.
bool OpenTableFile(CAccess& access, int tableId, CTableFile& file) {
  auto stream = std::make_unique<platform::CRandomAccessFile>();
  const platform::FileReadResult opened = stream->Open(file.path);
  if (opened == platform::FileReadResult::READ) {
    file.stream = std::move(stream);
    return true;
  }
  const std::string why =
      opened == platform::FileReadResult::NOT_REGULAR ? "is no longer a regular file" : "can no longer be opened";
  LogLine("The table file " + file.path + " " + why + "; the table " + GetTableDescriptor(tableId)->name +
              " is not used.",
          LOG_OUTPUT);
  for (CTableFile& side : access.files[tableId]) side = CTableFile{};
  return false;
}

// Logs one line about a fault of the file the first time one shows; a file
// that fails at every probe must not fill the log. A line there is no
// memory for is left out.
void ReportFault(CTableFile& file, const std::string& what) {
  if (file.reported) return;
  file.reported = true;
  try {
    LogLine("The table file " + file.path + " " + what, LOG_OUTPUT);
  } catch (const std::bad_alloc&) {
  }
}

// Reads `size` bytes at `offset` of an open file, or says why not in the log.
bool ReadBlockBytes(CTableFile& file, std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
  if (size == 0 || file.stream->ReadAt(offset, buffer, size)) return true;
  const std::int64_t now = file.stream->CurrentSize();
  if (now >= 0 && static_cast<std::uint64_t>(now) < offset + size)
    ReportFault(file, "has been cut short since start-up; the positions past its end are left to the search.");
  else
    ReportFault(file, "cannot be read; the positions it cannot give are left to the search.");
  return false;
}

// The values of a block of an open file, from the cache or read (and for
// the compressed form decoded and checked); null when the block cannot be
// read or is damaged (nothing is cached then, and the file is named in the
// log once). A block there is no memory for is null too, without a line:
// memory may come back, so the file stays in use.
const std::vector<std::int16_t>* LoadBlock(CAccess& access, CTableFile& file, std::uint64_t fileKey,
                                           std::uint32_t block) {
  const std::uint64_t key = (fileKey << 32) | block;
  if (auto found = access.cacheIndex.find(key); found != access.cacheIndex.end()) {
    access.cache.splice(access.cache.begin(), access.cache, found->second);
    return &found->second->values;
  }
  const std::uint64_t first = std::uint64_t{block} * file.valuesPerBlock;
  try {
    std::vector<std::int16_t> values(
        static_cast<std::size_t>(std::min<std::uint64_t>(file.valuesPerBlock, file.valueCount - first)));
    if (file.compressed) {
      const CBlockEntry& entry = file.blocks[block];
      std::vector<std::uint8_t> packed(entry.size);
      if (!ReadBlockBytes(file, entry.offset, packed.data(), packed.size())) return nullptr;
      if (!DecompressBlock(packed, values) || ChecksumValues(values) != entry.checksum) {
        ReportFault(file, "has a damaged block; the positions of its damaged blocks are left to the search.");
        return nullptr;
      }
    } else {
      std::vector<std::uint8_t> bytes(values.size() * 2);
      if (!ReadBlockBytes(file, first * 2, bytes.data(), bytes.size())) return nullptr;
      for (std::size_t i = 0; i < values.size(); ++i) values[i] = ReadLe16(&bytes[2 * i]);
    }

    const std::size_t bytes = values.size() * sizeof(std::int16_t);
    while (!access.cache.empty() && access.cacheUsed + bytes > access.cacheBudget) {
      access.cacheUsed -= access.cache.back().values.size() * sizeof(std::int16_t);
      access.cacheIndex.erase(access.cache.back().key);
      access.cache.pop_back();
    }
    access.cache.push_front(CCachedBlock{key, std::move(values)});
    try {
      access.cacheIndex[key] = access.cache.begin();
    } catch (const std::bad_alloc&) {
      access.cache.pop_front();  // a block the index cannot find must not stay
      throw;
    }
    access.cacheUsed += bytes;
    return &access.cache.front().values;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

int TableMenCount(int tableId) {
  const CTableDescriptor* table = GetTableDescriptor(tableId);
  return table == nullptr ? 0 : static_cast<int>(std::string_view(table->name).size());
}

int InitTablebaseFiles(std::string_view directoryList) {
  CAccess& access = Access();
  std::lock_guard lock(access.mutex);
  for (auto& sides : access.files)
    for (CTableFile& file : sides) file = CTableFile{};
  ClearCache(access);

  int largest = 0;
  std::size_t start = 0;
  while (start <= directoryList.size()) {
    std::size_t end = directoryList.find(';', start);
    if (end == std::string_view::npos) end = directoryList.size();
    const std::string dir(directoryList.substr(start, end - start));
    start = end + 1;
    if (dir.empty()) continue;
    for (int id = 1; id <= TABLE_COUNT; ++id) {
      const CTableDescriptor& table = *GetTableDescriptor(id);
      if (table.whiteToMove == nullptr) continue;  // "kk" has no file
      for (int side = 0; side < 2; ++side) {
        CTableFile& file = access.files[id][side];
        if (!file.registered && TryRegister(dir, table, side, file)) largest = std::max(largest, TableMenCount(id));
      }
    }
  }
  return largest;
}

void InitTablebaseCache(std::size_t bytes) {
  CAccess& access = Access();
  std::lock_guard lock(access.mutex);
  CloseStreams(access);
  ClearCache(access);
  access.cacheBudget = bytes;
}

bool IsTableRegistered(int tableId, bool side) {
  CAccess& access = Access();
  std::lock_guard lock(access.mutex);
  return FileFor(access, tableId, side ? 0 : 1) != nullptr;
}

TableIndex ComputeTableIndex(int tableId, const CProbeView& whiteView, const CProbeView& blackView, bool side,
                             int epSquare, bool invert) {
  const CTableDescriptor* table = GetTableDescriptor(tableId);
  const TableIndexFunction function =
      table == nullptr ? nullptr : side ? table->whiteToMove : table->blackToMove;
  if (function == nullptr) return UINT32_MAX;
  return function(whiteView, blackView, epSquare, invert ? 1 : 0);
}

int ProbeTableByIndex(int tableId, TableIndex index, int sideIndex) {
  CAccess& access = Access();
  std::lock_guard lock(access.mutex);
  CTableFile* file = FileFor(access, tableId, sideIndex);
  if (file == nullptr || index >= file->valueCount) return TB_NOT_FOUND;
  if (!file->stream && !OpenTableFile(access, tableId, *file)) return TB_NOT_FOUND;
  const std::uint64_t fileKey = static_cast<std::uint64_t>(tableId) * 2 + (file == &access.files[tableId][0] ? 0 : 1);
  const std::uint32_t block = index / file->valuesPerBlock;
  const std::vector<std::int16_t>* values = LoadBlock(access, *file, fileKey, block);
  if (values == nullptr) return TB_NOT_FOUND;
  return (*values)[index % file->valuesPerBlock];
}

void ReportTableFile(int tableId, int sideIndex, const std::string& what) {
  CAccess& access = Access();
  std::lock_guard lock(access.mutex);
  if (CTableFile* file = FileFor(access, tableId, sideIndex)) ReportFault(*file, what);
}

void CloseTablebaseFiles() {
  CAccess& access = Access();
  std::lock_guard lock(access.mutex);
  for (auto& sides : access.files)
    for (CTableFile& file : sides) file = CTableFile{};
  ClearCache(access);
}
