// The compressed table file: fixed-size blocks of values, each compressed on
// its own by a run-length code and guarded by a checksum, behind a header
// and a block index. The layout is described in docs/tablebase-format.md;
// the writer and the reader share the constants and the block code here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Header: magic, value count, values per block, block count, checksum of
// the header's first 20 bytes and the block index. All little-endian.
inline constexpr char COMPRESSED_TABLE_MAGIC[8] = {'O', 'R', 'V', 'X', 'T', 'B', 'Z', '1'};
inline constexpr std::size_t COMPRESSED_HEADER_SIZE = 24;
// Per block: 64-bit file offset, 32-bit compressed size, 32-bit checksum of
// the block's decoded values.
inline constexpr std::size_t BLOCK_ENTRY_SIZE = 16;
inline constexpr std::uint32_t DEFAULT_VALUES_PER_BLOCK = 4096;
inline constexpr std::uint32_t MAX_VALUES_PER_BLOCK = 65536;
// Longest run or literal one control byte describes.
inline constexpr int MAX_TOKEN_VALUES = 128;

// CRC-32 (reflected, polynomial 0xEDB88320), continued from `crc` (0 to start).
std::uint32_t UpdateChecksum(std::uint32_t crc, const std::uint8_t* data, std::size_t size);
// Checksum of values as the little-endian bytes they are stored as.
std::uint32_t ChecksumValues(std::span<const std::int16_t> values);

// Appends the code of one block to `out`.
void CompressBlock(std::span<const std::int16_t> values, std::vector<std::uint8_t>& out);
// Decodes a block that must fill `out` exactly and use up `in` exactly;
// false for anything else. Never reads or writes outside the two spans, so
// damaged bytes give false or wrong values that the checksum then catches.
bool DecompressBlock(std::span<const std::uint8_t> in, std::span<std::int16_t> out);

// Little-endian field access on byte buffers.
inline std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t ReadLe64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(ReadLe32(p)) | (static_cast<std::uint64_t>(ReadLe32(p + 4)) << 32);
}
inline std::int16_t ReadLe16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline void AppendLe16(std::vector<std::uint8_t>& out, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(bits & 0xff));
  out.push_back(static_cast<std::uint8_t>(bits >> 8));
}
inline void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
inline void AppendLe64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  AppendLe32(out, static_cast<std::uint32_t>(value));
  AppendLe32(out, static_cast<std::uint32_t>(value >> 32));
}
