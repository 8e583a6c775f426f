// Access to the table files: registration of the files found in a list of
// directories, the index computation through the table descriptors, and
// the read of one stored value through a bounded cache of blocks (decoded
// blocks of the compressed form, 4096-value chunks of the raw form). File
// layouts: docs/tablebase-format.md.
//
// Registration (InitTablebaseFiles, CloseTablebaseFiles) and the cache set-up
// happen while nothing probes; IsTableRegistered and ProbeTableByIndex may
// then be called from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tablebase/index_blocks.h"
#include "tablebase/probe_view.h"

// A value that cannot be read; never stored in a file.
inline constexpr int TB_NOT_FOUND = 0x7fff;
inline constexpr std::size_t DEFAULT_TABLEBASE_CACHE_BYTES = std::size_t{16} << 20;
// The most memory the block index of one compressed file may take: 64 MiB.
// The largest table written with 4096 values per block needs about 11 MB;
// a header that asks for more (tiny blocks over a huge table) is not
// trusted, and the file is not used.
inline constexpr std::uint64_t MAX_BLOCK_INDEX_BYTES = std::uint64_t{64} << 20;

// Registers, per table and side to move, the first trusted file found in
// the directories of a ';'-separated list (empty entries are skipped): the
// raw "<dir>/<name>.nbw" / ".nbb" when its size is exactly two bytes per
// position, else the compressed form with ".emd" appended when its header
// and block index are sound. A file that is there but not used (not a
// regular file, one that cannot be opened, the wrong size, damage, a block
// index beyond MAX_BLOCK_INDEX_BYTES or beyond the memory there is) gets
// one log line naming it with its directory; a name with nothing behind it
// gets none. Earlier registrations are dropped first.
// Returns the largest number of men (kings included) of the tables
// registered; 0 when none.
int InitTablebaseFiles(std::string_view directoryList);
// Closes any open table file and sets up an empty block cache that holds at
// most `bytes` of decoded blocks (at least one block).
void InitTablebaseCache(std::size_t bytes = DEFAULT_TABLEBASE_CACHE_BYTES);
// A file for that side to move is registered (side set = the table's white
// to move). For a table with the same pieces on both sides the white-to-move
// file serves both.
bool IsTableRegistered(int tableId, bool side);
// The table's index function for the side to move; an unknown table gives
// an index past every table.
TableIndex ComputeTableIndex(int tableId, const CProbeView& whiteView, const CProbeView& blackView, bool side,
                             int epSquare, bool invert);
// sideIndex 0 = white to move, 1 = black. The stored value, or TB_NOT_FOUND
// when the table or side is not registered, the index is at or past the
// table's size, the file cannot be read or fails its checksum, or there is
// no memory for the block just now.
// A file is opened at its first read, without waiting, and read only when
// it is a regular file: one that has gone or become something else (a
// FIFO) by then drops the whole table's registration, with one log line.
// A file cut short since, or one that fails to read or holds a damaged
// block, stays registered for the values it can still give and is named in
// the log once.
int ProbeTableByIndex(int tableId, TableIndex index, int sideIndex);
// Logs "The table file <path> <what>" about the file that answers for the
// table and side (sideIndex as above), unless a line about a fault of that
// file has been logged since it was registered.
void ReportTableFile(int tableId, int sideIndex, const std::string& what);
// Closes every table file and drops every registration and cached block.
void CloseTablebaseFiles();

// Men of a table, kings included ("kqk" -> 3); 0 for an unknown id.
int TableMenCount(int tableId);
