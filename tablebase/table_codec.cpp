/*
 * Implements the block code and checksums of compressed table files. CompressBlock writes each
 * block as control bytes followed by runs or literals of 16-bit values, and DecompressBlock
 * reverses it while checking every length against both spans. ChecksumValues hashes values as the
 * same little-endian bytes that AppendLe16 stores, so a reader can compare the checksum of its
 * decoded block with the one the writer put in the block index.
 */
#include "tablebase/table_codec.h"

#include <array>

namespace {

// Built at compile time: for each byte value, eight reflected shift-and-xor steps with the
// polynomial.
constexpr std::array<std::uint32_t, 256> CRC_TABLE = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}();

// Control byte: below 128 a literal of (c + 1) values follows; from 128 on,
// one value follows that repeats (c - 127) times.
constexpr std::uint8_t RUN_FLAG = 0x80;

}  // namespace

std::uint32_t UpdateChecksum(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  // Inverting before and after lets 0 start a checksum and lets a previous result be passed back
  // in to continue over more bytes.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = CRC_TABLE[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t ChecksumValues(std::span<const std::int16_t> values) {
  std::uint32_t crc = 0;
  std::uint8_t bytes[2];
  for (std::int16_t v : values) {
    // Going through uint16_t splits negative values into bytes without sign extension; the low
    // byte comes first, as stored.
    const auto bits = static_cast<std::uint16_t>(v);
    bytes[0] = static_cast<std::uint8_t>(bits & 0xff);
    bytes[1] = static_cast<std::uint8_t>(bits >> 8);
    crc = UpdateChecksum(crc, bytes, 2);
  }
  return crc;
}

void CompressBlock(std::span<const std::int16_t> values, std::vector<std::uint8_t>& out) {
  std::size_t literalStart = 0;
  std::size_t literalCount = 0;
  // Emits the pending literal as a control byte of count - 1 followed by its values; the count
  // never exceeds 128, so the control stays below RUN_FLAG.
  auto flushLiteral = [&] {
    if (literalCount == 0) return;
    out.push_back(static_cast<std::uint8_t>(literalCount - 1));
    for (std::size_t i = 0; i < literalCount; ++i) AppendLe16(out, values[literalStart + i]);
    literalCount = 0;
  };
  std::size_t i = 0;
  while (i < values.size()) {
    std::size_t run = 1;
    while (i + run < values.size() && run < MAX_TOKEN_VALUES && values[i + run] == values[i]) ++run;
    // A run of two already costs less than two literal values.
    if (run >= 2) {
      // Pending literal values are written first so the output keeps the input order.
      flushLiteral();
      // A run of 5 gives control 0x84, which DecompressBlock reads back as 0x84 - 0x80 + 1 = 5
      // copies.
      out.push_back(static_cast<std::uint8_t>(RUN_FLAG + run - 1));
      AppendLe16(out, values[i]);
      i += run;
      continue;
    }
    if (literalCount == 0) literalStart = i;
    // A literal reaching 128 values is written at once with control 127.
    if (++literalCount == MAX_TOKEN_VALUES) flushLiteral();
    ++i;
  }
  flushLiteral();
}

bool DecompressBlock(std::span<const std::uint8_t> in, std::span<std::int16_t> out) {
  std::size_t read = 0;
  std::size_t written = 0;
  while (written < out.size()) {
    // The input ran out before the output was filled.
    if (read >= in.size()) return false;
    const std::uint8_t control = in[read++];
    if (control & RUN_FLAG) {
      const std::size_t count = control - RUN_FLAG + 1u;
      // The count must fit the unwritten output, and two bytes must remain for the repeated value.
      if (count > out.size() - written || in.size() - read < 2) return false;
      const std::int16_t value = ReadLe16(&in[read]);
      read += 2;
      for (std::size_t k = 0; k < count; ++k) out[written++] = value;
    } else {
      const std::size_t count = control + 1u;
      // Halving the remaining bytes compares them with the count without an overflow in count * 2.
      if (count > out.size() - written || (in.size() - read) / 2 < count) return false;
      for (std::size_t k = 0; k < count; ++k, read += 2) out[written++] = ReadLe16(&in[read]);
    }
  }
  // Leftover bytes after a filled output count as damage; an empty output is accepted only with an
  // empty input.
  return read == in.size();
}
