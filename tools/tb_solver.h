// A retrograde solver for the three-man tables, on real positions: every
// placement is set up on a CPosition, its moves come from the engine's own
// generators, and the results are stored at the indexes the engine's own
// index functions give. The table-making tool and the tests share it; the
// engine itself never solves anything.
//
// Values follow the table files: from the side to move's point of view,
// mate in n moves is 32767 - n, mated in k moves (k = 0: checkmated now) is
// -32766 + k, a draw 0. The engine's score conversion turns them into
// 20032 - 2n and -(20032 - 2k): a lost position scores exactly the negation
// of its best successor, a won one two points less (one move further off).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "core/fen.h"
#include "core/movegen.h"
#include "core/position.h"
#include "tablebase/probe.h"
#include "tablebase/table_descriptor.h"
#include "tablebase/table_writer.h"

namespace tbsolve {

inline constexpr int WIN_BASE = TB_MATE_BASE;
inline constexpr int LOSS_BASE = TB_MATED_BASE;

constexpr int WinValue(int moves) { return WIN_BASE - moves; }
constexpr int LossValue(int moves) { return LOSS_BASE + moves; }
// Plies to the mate: a win in n moves takes 2n - 1, a loss in k moves 2k.
constexpr int PliesOf(int value) { return value > 0 ? 2 * (WIN_BASE - value) - 1 : 2 * (value - LOSS_BASE); }

struct CSolvedTable {
  std::string name;
  int tableId = 0;
  std::vector<std::int16_t> values[2];  // by table index; [0] white to move
  int longestWin = 0;                   // moves
  long long wins[2] = {}, losses[2] = {}, draws[2] = {};  // legal positions per side to move
};

// Value (side to move's view) of a position outside the table being solved,
// reached by a capture or a promotion; false when it is not known.
using ExternalLookup = std::function<bool(const CPosition& position, int& value)>;

// Tables solved so far, read back through the engine's index functions.
class CSolvedSet {
 public:
  void Add(CSolvedTable table) { tables_.push_back(std::move(table)); }
  const CSolvedTable* Find(const std::string& name) const {
    for (const CSolvedTable& t : tables_)
      if (t.name == name) return &t;
    return nullptr;
  }
  const std::vector<CSolvedTable>& Tables() const { return tables_; }

  bool Lookup(const CPosition& position, int& value) const {
    if (PopCount(position.occupied) == 2) {  // bare kings
      value = 0;
      return true;
    }
    CTablebaseProbe probe;
    if (!PrepareTablebaseProbe(position, probe)) return false;
    for (const CSolvedTable& t : tables_) {
      if (t.tableId != probe.tableId) continue;
      const std::vector<std::int16_t>& values = t.values[probe.side ? 0 : 1];
      const TableIndex index = ComputeProbeIndex(probe);
      if (index >= values.size()) return false;
      value = values[index];
      return true;
    }
    return false;
  }

 private:
  std::vector<CSolvedTable> tables_;
};

namespace detail {

inline constexpr std::uint16_t NO_PLY = 0xFFFF;
enum : std::uint8_t { OPEN = 0, WON = 1, LOST = 2, DRAWN = 3, ILLEGAL = 4 };

// State of a three-man placement: ((wk * 64 + bk) * 64 + man) * 2 + side
// (0 white to move).
inline constexpr std::uint32_t STATE_COUNT = 64 * 64 * 64 * 2;

inline int PieceTypeOfLetter(char c) {
  switch (c) {
    case 'q': return QUEEN;
    case 'r': return ROOK;
    case 'b': return BISHOP;
    case 'n': return KNIGHT;
    case 'p': return PAWN;
    default: return NO_PIECE;
  }
}

// Sets the placement up; false when it is not a legal position.
inline bool SetUpState(CPosition& p, std::uint32_t state, int type) {
  const int side = static_cast<int>(state & 1);
  const int man = static_cast<int>((state >> 1) & 63);
  const int bk = static_cast<int>((state >> 7) & 63);
  const int wk = static_cast<int>(state >> 13);
  if (wk == bk || man == wk || man == bk) return false;
  if (type == PAWN && (RankOf(man) == 0 || RankOf(man) == 7)) return false;
  p.Clear();
  p.PutPiece(wk, KING);
  p.PutPiece(bk, -KING);
  p.PutPiece(man, type);
  p.SetSideToMove(side == 0 ? WHITE : BLACK);
  return !p.IsOpponentInCheck();
}

inline std::uint32_t StateOf(const CPosition& p) {
  const int wk = p.kingSquare[WHITE_INDEX];
  const int bk = p.kingSquare[BLACK_INDEX];
  const int man = LowestSquare(p.occupied & ~((Bitboard{1} << wk) | (Bitboard{1} << bk)));
  return static_cast<std::uint32_t>(((wk * 64 + bk) * 64 + man) * 2 + (p.sideToMove == WHITE ? 0 : 1));
}

}  // namespace detail

// Solves the three-man table `name` ("kqk", "kpk", ...: the man is white's).
// Captures and promotions leave the table and are valued by `external`.
// Fails with a message when a lookup fails, a legal position lies outside
// the table's index range, or two positions with one index differ in value.
inline bool SolveThreeManTable(const std::string& name, const ExternalLookup& external, CSolvedTable& out,
                               std::string& error) {
  using namespace detail;
  const int type = name.size() == 3 && name[0] == 'k' && name[2] == 'k' ? PieceTypeOfLetter(name[1]) : NO_PIECE;
  if (type == NO_PIECE) {
    error = name + ": not a three-man table with the man on the white side";
    return false;
  }
  auto position = std::make_unique<CPosition>();
  CPosition& p = *position;

  // Forward pass: the moves of every legal state.
  std::vector<std::uint8_t> status(STATE_COUNT, ILLEGAL);
  std::vector<std::uint32_t> succStart(STATE_COUNT + 1, 0);
  std::vector<std::uint32_t> succ;
  std::vector<std::uint16_t> extWinPly(STATE_COUNT, NO_PLY);  // fastest win through a capture or promotion
  std::vector<std::int16_t> extWorstPly(STATE_COUNT, -1);    // slowest opponent win among them
  std::vector<std::uint8_t> extDraw(STATE_COUNT, 0);
  std::vector<std::uint8_t> mated(STATE_COUNT, 0);
  CMove moves[MOVE_LIST_SIZE];
  for (std::uint32_t s = 0; s < STATE_COUNT; ++s) {
    succStart[s] = static_cast<std::uint32_t>(succ.size());
    if (!SetUpState(p, s, type)) continue;
    status[s] = OPEN;
    const bool inCheck = p.IsInCheck();
    int count = 0;
    if (inCheck) {
      count = p.GenerateEvasions(moves);
    } else {
      count = GENERATE_CAPTURES(p, moves);
      count += GENERATE_NON_CAPTURES(p, moves + count);
    }
    int legal = 0;
    for (int i = 0; i < count; ++i) {
      const CMove move = moves[i];
      const int saved = p.MakeMove(move);
      if (!p.IsOpponentInCheck()) {
        ++legal;
        if (move.Captured() == 0 && move.Promotion() == 0) {
          succ.push_back(StateOf(p));
        } else {
          int value = 0;
          if (!external(p, value)) {
            error = name + ": no value for " + p.GetFen();
            return false;
          }
          if (value == 0) {
            extDraw[s] = 1;
          } else if (value < 0) {
            extWinPly[s] = std::min<std::uint16_t>(extWinPly[s], static_cast<std::uint16_t>(PliesOf(value) + 1));
          } else {
            extWorstPly[s] = std::max<std::int16_t>(extWorstPly[s], static_cast<std::int16_t>(PliesOf(value)));
          }
        }
      }
      p.UnmakeMove(move, saved);
    }
    if (legal == 0) {
      if (inCheck) mated[s] = 1;
      else status[s] = DRAWN;  // stalemate
    }
  }
  succStart[STATE_COUNT] = static_cast<std::uint32_t>(succ.size());

  // Predecessor lists.
  std::vector<std::uint32_t> predStart(STATE_COUNT + 1, 0);
  for (std::uint32_t t : succ) ++predStart[t + 1];
  for (std::uint32_t s = 0; s < STATE_COUNT; ++s) predStart[s + 1] += predStart[s];
  std::vector<std::uint32_t> pred(succ.size());
  {
    std::vector<std::uint32_t> fill(predStart.begin(), predStart.end() - 1);
    for (std::uint32_t s = 0; s < STATE_COUNT; ++s)
      for (std::uint32_t k = succStart[s]; k < succStart[s + 1]; ++k) pred[fill[succ[k]]++] = s;
  }

  // Backward pass in order of plies to the mate; an entry is state * 2 +
  // (1 for a win).
  std::vector<std::uint32_t> open(STATE_COUNT, 0);  // successors not yet known to be won by the opponent
  std::vector<std::vector<std::uint32_t>> bucket(1);
  auto push = [&](int ply, std::uint32_t s, bool win) {
    if (static_cast<std::size_t>(ply) >= bucket.size()) bucket.resize(ply + 1);
    bucket[ply].push_back(s * 2 + (win ? 1 : 0));
  };
  for (std::uint32_t s = 0; s < STATE_COUNT; ++s) {
    if (status[s] != OPEN) continue;
    open[s] = succStart[s + 1] - succStart[s];
    if (mated[s]) {
      push(0, s, false);
      continue;
    }
    if (extWinPly[s] != NO_PLY) push(extWinPly[s], s, true);
    else if (open[s] == 0 && !extDraw[s]) push(extWorstPly[s] + 1, s, false);
  }
  std::vector<std::uint16_t> plies(STATE_COUNT, 0);
  for (std::size_t ply = 0; ply < bucket.size(); ++ply) {
    for (std::size_t k = 0; k < bucket[ply].size(); ++k) {
      const std::uint32_t entry = bucket[ply][k];
      const std::uint32_t s = entry / 2;
      const bool win = entry & 1;
      if (status[s] != OPEN) continue;
      status[s] = win ? WON : LOST;
      plies[s] = static_cast<std::uint16_t>(ply);
      for (std::uint32_t j = predStart[s]; j < predStart[s + 1]; ++j) {
        const std::uint32_t q = pred[j];
        if (status[q] != OPEN) continue;
        if (!win) {
          push(static_cast<int>(ply) + 1, q, true);
        } else if (--open[q] == 0 && extWinPly[q] == NO_PLY && !extDraw[q]) {
          push(std::max<int>(static_cast<int>(ply), extWorstPly[q]) + 1, q, false);
        }
      }
    }
  }

  // Store at the engine's indexes.
  out = CSolvedTable{};
  out.name = name;
  for (int id = 1; id <= TABLE_COUNT; ++id)
    if (name == GetTableDescriptor(id)->name) out.tableId = id;
  const CTableDescriptor& table = *GetTableDescriptor(out.tableId);
  std::vector<std::uint8_t> stored[2];
  for (int side = 0; side < 2; ++side) {
    out.values[side].assign(table.positions[side], 0);
    stored[side].assign(table.positions[side], 0);
  }
  for (std::uint32_t s = 0; s < STATE_COUNT; ++s) {
    if (status[s] == ILLEGAL) continue;
    const int side = static_cast<int>(s & 1);
    int value = 0;
    if (status[s] == WON) {
      const int movesToMate = (plies[s] + 1) / 2;
      value = WinValue(movesToMate);
      out.longestWin = std::max(out.longestWin, movesToMate);
      ++out.wins[side];
    } else if (status[s] == LOST) {
      value = LossValue(plies[s] / 2);
      ++out.losses[side];
    } else {
      ++out.draws[side];
    }
    SetUpState(p, s, type);
    CTablebaseProbe probe;
    if (!PrepareTablebaseProbe(p, probe) || probe.tableId != out.tableId || probe.swapped) {
      error = name + ": the engine files " + p.GetFen() + " under another table";
      return false;
    }
    const TableIndex index = ComputeProbeIndex(probe);
    if (index >= out.values[side].size()) {
      error = name + ": index " + std::to_string(index) + " past the table for " + p.GetFen();
      return false;
    }
    if (stored[side][index] && out.values[side][index] != value) {
      error = name + ": index " + std::to_string(index) + " holds two values, one of them for " + p.GetFen();
      return false;
    }
    stored[side][index] = 1;
    out.values[side][index] = static_cast<std::int16_t>(value);
  }
  return true;
}

// Solves kqk, krk, kbk, knk and then kpk, whose promotions lead into them.
// Running out of memory is a failure with its message too.
inline bool SolveThreeManTables(CSolvedSet& set, std::string& error) {
  const ExternalLookup lookup = [&set](const CPosition& position, int& value) {
    return set.Lookup(position, value);
  };
  for (const char* name : {"kqk", "krk", "kbk", "knk", "kpk"}) {
    try {
      CSolvedTable table;
      if (!SolveThreeManTable(name, lookup, table, error)) return false;
      set.Add(std::move(table));
    } catch (const std::bad_alloc&) {
      // The solver's memory is back by now, enough for the message.
      error = std::string("not enough memory to solve ") + name;
      return false;
    }
  }
  return true;
}

// Writes the table's files for both sides to move into `dir`, each whole or
// not at all (the old file kept), and stops at the first that fails, with
// `error`, when given, saying which and why.
inline bool WriteSolvedTable(const std::string& dir, const CSolvedTable& table, bool raw, bool compressed,
                             std::string* error = nullptr) {
  auto write = [&](int side, bool packed) {
    const std::string path = TableFilePath(dir, table.name, side, packed);
    try {
      if (packed ? WriteCompressedTableFile(path, table.values[side]) : WriteRawTableFile(path, table.values[side]))
        return true;
      if (error != nullptr) *error = "cannot write " + path;
    } catch (const std::bad_alloc&) {
      if (error != nullptr) *error = "not enough memory to write " + path;
    }
    return false;
  };
  for (int side = 0; side < 2; ++side) {
    if (raw && !write(side, false)) return false;
    if (compressed && !write(side, true)) return false;
  }
  return true;
}

}  // namespace tbsolve
