// Staged move ordering of one search node, and the history and killer
// tables that the search feeds after every fail high.
//
// A picker hands out one move per NextMove call: the hash move, then the
// captures and promotions (largest gain first), then the two killers of the
// ply, then the quiet moves by history score. Each stage is generated only
// when the previous one is used up, so a cut-off on the hash move or a
// capture never pays for the quiet-move generation.
#pragma once

#include "core/move.h"
#include "core/release.h"
#include "core/shared_value.h"

class CSearchPosition;

// Indexed [from][to]. A quiet move that fails high at remaining depth d
// adds d x d, saturating at the largest int (a long analysis must not wrap
// the score into negative values and turn the ordering upside down).
// Both tables are shared by the root workers of the parallel releases
// (core/shared_value.h).
extern SharedValue<int> g_historyTable[64][64];
// Two most recent different quiet moves that failed high at a ply, newest
// in g_killer1. Only the first MAX_PLY slots are used.
extern SharedValue<CMove> g_killer1[MAX_MOVES];
extern SharedValue<CMove> g_killer2[MAX_MOVES];

// Zeroes the history and killer tables.
void ClearSearchHistory();
// Adds depth x depth to the history entry of a move, saturating.
void AddHistory(CMove move, int depth);

class CMovePicker {
 public:
  CSearchPosition* position = nullptr;
  CMove* moves = nullptr;  // the node's row of moveStack
  int ply = 0;
  int next = 0;
  int count = 0;
  int stage = 1;  // 1 hash move, 2 captures/evasions, 3 killer 1, 4 killer 2, 5 quiets, 6 done
  CMove hashMove;
  CMove killer1;
  CMove killer2;
  bool inCheck = false;
  bool singleReply = false;

  // The next move of the node, 0 when none is left. The handed-out moves
  // stay in moves[0 .. next), so at the end the row holds every move given.
  CMove NextMove();

 private:
  void RemoveFrom(int start, CMove move);
  // The exchange value of moves[index], worked out on first use.
  int ExchangeAt(int index);

  // exchange[i] belongs to moves[i] for i < exchangeReady; later entries
  // are set to unknown before the next selection.
  static constexpr int EXCHANGE_UNKNOWN = -2147483647 - 1;
  int exchangeReady = 0;
  int exchange[MOVE_LIST_SIZE];
};
