/*
 * Writes a table's values either as raw little-endian 16-bit files or in the compressed layout of
 * table_codec.h. Both writers refuse any value equal to TB_NOT_FOUND, which readers use to mean a
 * value is not available. The compressed writer builds the header, the block index and the block
 * data in separate buffers, then joins them in that order. Every file goes through WriteWhole.
 */
#include "tablebase/table_writer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/replacing_file.h"
#include "tablebase/access.h"

namespace {

bool HasReservedValue(std::span<const std::int16_t> values) {
  return std::find(values.begin(), values.end(), static_cast<std::int16_t>(TB_NOT_FOUND)) != values.end();
}

// Through a sibling that takes the name only once whole: a write that fails
// part way (a full disk, the file size limit) keeps the old table.
bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  platform::CReplacingFile file;
  // Success is decided by the open and by Commit.
  if (!file.Open(path)) return false;
  file.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return file.Commit();
}

}  // namespace

std::string TableFilePath(const std::string& dir, const std::string& name, int sideIndex, bool compressed) {
  std::string path = dir;
  // A separator is added unless the directory is empty, leaving the name relative, or already ends
  // with '/'.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  // Side 0 is the white-to-move file; any other index names the black-to-move one.
  path += sideIndex == 0 ? ".nbw" : ".nbb";
  if (compressed) path += ".emd";
  return path;
}

bool WriteRawTableFile(const std::string& path, std::span<const std::int16_t> values) {
  if (HasReservedValue(values)) return false;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(values.size() * 2);
  for (std::int16_t v : values) AppendLe16(bytes, v);
  return WriteWhole(path, bytes);
}

bool WriteCompressedTableFile(const std::string& path, std::span<const std::int16_t> values,
                              std::uint32_t valuesPerBlock) {
  // A zero block size would divide by zero below, and more than UINT32_MAX values cannot be stored
  // in the 32-bit count field.
  if (HasReservedValue(values) || valuesPerBlock == 0 || valuesPerBlock > MAX_VALUES_PER_BLOCK ||
      values.size() > UINT32_MAX)
    return false;
  const std::uint64_t count = values.size();
  // Rounded up: 10000 values at 4096 per block make 3 blocks, the last holding 1808.
  const std::uint64_t blockCount = (count + valuesPerBlock - 1) / valuesPerBlock;

  // Built from the range at construction: g++ 12 warns falsely on an insert
  // into the empty vector.
  std::vector<std::uint8_t> header(COMPRESSED_TABLE_MAGIC, COMPRESSED_TABLE_MAGIC + 8);
  AppendLe32(header, static_cast<std::uint32_t>(count));
  AppendLe32(header, valuesPerBlock);
  // The header is now 20 bytes: 8 of magic and three 32-bit fields.
  AppendLe32(header, static_cast<std::uint32_t>(blockCount));

  std::vector<std::uint8_t> index;
  std::vector<std::uint8_t> data;
  // Block data starts after the 24-byte header and 16 bytes per index entry: 3 blocks put it at
  // offset 72.
  const std::uint64_t dataStart = COMPRESSED_HEADER_SIZE + blockCount * BLOCK_ENTRY_SIZE;
  for (std::uint64_t b = 0; b < blockCount; ++b) {
    const std::uint64_t first = b * valuesPerBlock;
    // Only the last block may be shorter than valuesPerBlock.
    const auto block = values.subspan(first, std::min<std::uint64_t>(valuesPerBlock, count - first));
    const std::size_t before = data.size();
    CompressBlock(block, data);
    // Offsets are absolute in the file, not relative to the data area.
    AppendLe64(index, dataStart + before);
    AppendLe32(index, static_cast<std::uint32_t>(data.size() - before));
    // The checksum covers the uncompressed values, so a reader checks what it decoded.
    AppendLe32(index, ChecksumValues(block));
  }

  // The checksum runs over the 20 header bytes and then the whole index; appending it makes the
  // header COMPRESSED_HEADER_SIZE long.
  std::uint32_t crc = UpdateChecksum(0, header.data(), header.size());
  crc = UpdateChecksum(crc, index.data(), index.size());
  AppendLe32(header, crc);

  std::vector<std::uint8_t> bytes = std::move(header);
  bytes.insert(bytes.end(), index.begin(), index.end());
  bytes.insert(bytes.end(), data.begin(), data.end());
  return WriteWhole(path, bytes);
}
