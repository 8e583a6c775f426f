/*
 * Turns a position into a tablebase lookup and its result into an engine score.
 * PrepareTablebaseProbe counts each side's men, asks GetTableId for the table and whether its
 * colours are exchanged, and fills a CTablebaseProbe with two views, the side to move and the en
 * passant square. ComputeProbeIndex feeds that record to the table's index function, and
 * ProbeTableScore reads and converts the stored value. ProbeTablebase runs these steps in that
 * order and turns the sign back to the position's side to move.
 */
#include "tablebase/probe.h"

#include <string>

#include "core/bitboard.h"
#include "tablebase/access.h"
#include "tablebase/table_descriptor.h"

int TablebaseEnPassantSquare(const CPosition& position) {
  const int ep = position.GetEnPassantSquare();
  // A negative square means no en passant capture is possible.
  if (ep < 0) return -1;
  // White captures from the fifth rank onto ep (sixth rank), black from the
  // fourth onto the third.
  const bool white = position.sideToMove == WHITE;
  // This is the square of the pawn that has just made the double step, one rank behind ep for the
  // side to move; with eight squares per rank, ep 44 gives 36, whose neighbours 35 and 37 are
  // tested below.
  const int rank = white ? ep - 8 : ep + 8;
  const PieceCode capturer = white ? PAWN : -PAWN;
  const int file = FileOf(ep);
  // The file tests keep rank - 1 and rank + 1 from wrapping onto the other edge of the board.
  if (file > 0 && position.board[rank - 1] == capturer) return ep;
  if (file < 7 && position.board[rank + 1] == capturer) return ep;
  return -1;
}

bool PrepareTablebaseProbe(const CPosition& position, CTablebaseProbe& probe) {
  for (int type = PAWN; type <= QUEEN; ++type) {
    // Slots 0..4 hold white P..Q and slots 5..9 black, matching GetTableId's order.
    probe.pieceCounts[type - 1] = PopCount(position.Pieces(type, WHITE_INDEX));
    probe.pieceCounts[type - 1 + 5] = PopCount(position.Pieces(type, BLACK_INDEX));
  }
  const int id = GetTableId(probe.pieceCounts);
  if (id == 0) return false;
  probe.swapped = id < 0;
  // When the table is stored with colours exchanged, whiteView reads the position's black men and
  // blackView its white men.
  probe.whiteView = MakeProbeView(position, id > 0);
  probe.blackView = MakeProbeView(position, id < 0);
  probe.epSquare = TablebaseEnPassantSquare(position);
  // The table's white side is to move exactly when white is to move and nothing is swapped, or
  // black is to move and colours are swapped.
  probe.side = (position.sideToMove == WHITE) != probe.swapped;
  probe.tableId = id < 0 ? -id : id;
  return true;
}

TableIndex ComputeProbeIndex(const CTablebaseProbe& probe) {
  return ComputeTableIndex(probe.tableId, probe.whiteView, probe.blackView, probe.side, probe.epSquare,
                           probe.swapped);
}

bool ProbeTableScore(int tableId, TableIndex index, bool side, int& score) {
  // File side 0 holds the table's white-to-move values and side 1 the black-to-move ones.
  const int value = ProbeTableByIndex(tableId, index, side ? 0 : 1);
  if (value == TB_NOT_FOUND) return false;
  if (!IsPossibleTableValue(value)) {
    // A damaged file of the right size: its values would become scores
    // beyond any mate, or wins scored as losses.
    ReportTableFile(tableId, side ? 0 : 1, "holds values no table can hold; those positions are left to the search.");
    return false;
  }
  score = ConvertTablebaseValue(value);
  // The converted value is for the table's side to move, so a black-to-move probe is negated to
  // give the white side's view.
  if (!side) score = -score;
  return true;
}

bool ProbeTablebase(const CPosition& position, int& score) {
  CTablebaseProbe probe;
  if (!PrepareTablebaseProbe(position, probe)) return false;
  if (!IsTableRegistered(probe.tableId, probe.side)) return false;
  if (!ProbeTableScore(probe.tableId, ComputeProbeIndex(probe), probe.side, score)) return false;
  // ProbeTableScore answered for the table's white side; turn it to the
  // position's side to move.
  if (probe.swapped != (position.sideToMove == BLACK)) score = -score;
  return true;
}

int RegisterTablebaseDirectories(const std::string& directoryList) {
  std::string list = directoryList;
  // A list of TB_PATH_BUFFER_SIZE characters or more leaves no room for the terminating zero.
  if (list.size() >= static_cast<std::size_t>(TB_PATH_BUFFER_SIZE)) {
    list.resize(TB_PATH_BUFFER_SIZE - 1);
    // If the first character past the cut is ';', the kept text ends with a whole directory.
    const bool cutAtSeparator = directoryList[list.size()] == ';';
    if (!cutAtSeparator) {
      const std::size_t last = list.rfind(';');
      // Otherwise the partial last name is dropped back to the last ';', or the whole list when
      // there is none: a 1030-character list with its last ';' at 1000 keeps 1000 characters.
      list.resize(last == std::string::npos ? 0 : last);
    }
  }
  return InitTablebaseFiles(list);
}
