// Writes table files in both forms the access layer reads: the raw array of
// values and the block-compressed file (docs/tablebase-format.md). Used by
// the table-making tool and the tests; the engine itself only reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tablebase/table_codec.h"

// dir + "/" + name + ".nbw" (sideIndex 0, white to move) or ".nbb"
// (sideIndex 1), with ".emd" appended for the compressed form. An empty
// dir gives the bare file name.
std::string TableFilePath(const std::string& dir, const std::string& name, int sideIndex, bool compressed);

// Each writes the file beside the old one and puts it in its place only once
// whole. False when a value is the reserved "not available" value 0x7fff
// or the file cannot be written whole: the old file, or none, then keeps
// the name and nothing is left beside it.
bool WriteRawTableFile(const std::string& path, std::span<const std::int16_t> values);
bool WriteCompressedTableFile(const std::string& path, std::span<const std::int16_t> values,
                              std::uint32_t valuesPerBlock = DEFAULT_VALUES_PER_BLOCK);
