// The engine's side of the tablebases: finding the table and index of a
// position, reading its stored value and turning it into an engine score.
#pragma once

#include <string>

#include "core/position.h"
#include "core/release.h"
#include "tablebase/index_blocks.h"
#include "tablebase/probe_view.h"

// Characters of the directory list handed to the access layer, the
// terminating zero included.
inline constexpr int TB_PATH_BUFFER_SIZE = 1024;

// Everything one probe needs, built on the caller's stack.
struct CTablebaseProbe {
  CProbeView whiteView;  // the table's white side
  CProbeView blackView;
  int pieceCounts[10];   // white P N B R Q, then black P N B R Q
  int tableId;           // positive after the swap test
  bool swapped;          // the position's black men play the table's white side
  bool side;             // the table's white side is to move
  int epSquare;          // handed to the index function, or -1
};

// The values a table holds (docs/tablebase-format.md): 0, a mate in n
// moves as TB_MATE_BASE - n and mated after k moves as TB_MATED_BASE + k,
// with n from 1 and k from 0 up to TB_MAX_MATE_MOVES. No table of six men or
// fewer needs a mate that long, so anything else is damage: between the two
// ranges (but 0) or beyond them.
inline constexpr int TB_MATE_BASE = 32767;
inline constexpr int TB_MATED_BASE = -32766;
inline constexpr int TB_MAX_MATE_MOVES = 1000;
constexpr bool IsPossibleTableValue(int value) {
  return value == 0 || (value >= TB_MATE_BASE - TB_MAX_MATE_MOVES && value < TB_MATE_BASE) ||
         (value >= TB_MATED_BASE && value <= TB_MATED_BASE + TB_MAX_MATE_MOVES);
}

// Stored value -> engine score from the point of view of the table's side to
// move. Wins count down from the mate score two points per move; the
// releases up to 8.32 had their mate scores 8 points higher.
constexpr int ConvertTablebaseValue(int value, int release = RELEASE) {
  const int winOffset = release >= 875 ? 45502 : 45494;
  const int lossOffset = release >= 875 ? 45500 : 45492;
  return value > 0 ? 2 * value - winOffset : value < 0 ? 2 * value + lossOffset : 0;
}

// The en passant square the index functions expect: the position's own only
// when a pawn of the side to move stands next to the pawn that has just made
// the double step; -1 otherwise.
int TablebaseEnPassantSquare(const CPosition& position);

// Counts the men, finds the table (false: no table for this material) and
// builds the views, the swap flag, the side and the en passant square. The
// views refer to `position`, which must outlive the record.
bool PrepareTablebaseProbe(const CPosition& position, CTablebaseProbe& probe);
// The position's index in its table (after PrepareTablebaseProbe).
TableIndex ComputeProbeIndex(const CTablebaseProbe& probe);

// True and the score of the position from its side to move's point of view;
// false when its table, side or value cannot be read.
bool ProbeTablebase(const CPosition& position, int& score);
// Reads and converts one stored value; the score is from the point of view
// of the table's white side. A value no table can hold reads as not
// available (false), so the search decides; the file that holds it is
// named in the log once.
bool ProbeTableScore(int tableId, TableIndex index, bool side, int& score);

// Registers the tables in a ';'-separated directory list and returns the
// largest number of men found. A list that does not fit TB_PATH_BUFFER_SIZE
// characters is cut after the last whole directory that fits: a directory
// name cut short could name another directory.
int RegisterTablebaseDirectories(const std::string& directoryList);
