// Shared set-up for the search tests: tables built once, positions from
// FEN, moves found by their squares among the generated moves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/move_picker.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/search.h"
#include "core/tables.h"
#include "core/thinking_state.h"
#include "platform/clock.h"
#include "core/text.h"
#include "core/transp.h"

namespace search_test {

inline void EnsureEngineTables() {
  static const bool ready = [] {
    InitTables();
    InitHashTables(16, 4);
    return true;
  }();
  (void)ready;
}

inline int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

inline bool SetFen(CPosition& position, const std::string& fen) {
  EnsureEngineTables();
  std::vector<std::string> fields;
  SplitIntoWords(fen, ' ', fields);
  if (fields.size() < 4) return false;
  return ParseFen(fields[0], fields[1], fields[2], fields[3], position);
}

// All pseudo-legal moves of the side to move.
inline std::vector<CMove> AllMoves(const CPosition& position) {
  CMove moves[MOVE_LIST_SIZE];
  int count;
  if (position.IsInCheck()) {
    count = position.GenerateEvasions(moves);
  } else {
    count = GENERATE_CAPTURES(position, moves);
    count += GENERATE_NON_CAPTURES(position, moves + count);
  }
  return std::vector<CMove>(moves, moves + count);
}

inline CMove FindMove(const CPosition& position, const char* from, const char* to, int promotion = 0) {
  for (CMove move : AllMoves(position)) {
    if (move.From() == Sq(from) && move.To() == Sq(to) && move.Promotion() == promotion) return move;
  }
  return CMove();
}

inline void Play(CPosition& position, const char* from, const char* to, int promotion = 0) {
  position.MakeMove(FindMove(position, from, to, promotion));
}

inline std::unique_ptr<CSearchPosition> SearchFromFen(const std::string& fen) {
  auto search = std::make_unique<CSearchPosition>();
  search->Reset();
  SetFen(*search, fen);
  return search;
}

// Fresh tables, the real clock, not pondering, and a timer that does not
// run out during a unit test.
inline void ResetForSearch() {
  EnsureEngineTables();
  static auto scratch = std::make_unique<CPosition>();
  ResetSearchTables(*scratch, false);
  // Some releases keep the killers or the table's entries across their own
  // reset between searches; a test search starts from nothing.
  ClearSearchHistory();
  g_transpTable.Clear();
  g_lastPv.clear();
  g_rootAlpha = -INFINITE_SCORE;
  g_rootBeta = INFINITE_SCORE;
  platform::SetTickSource(nullptr);
  g_thinkingState.SetPondering(false);
  g_moveTimer.Start(std::int64_t{1} << 50);
}

}  // namespace search_test
