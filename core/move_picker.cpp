/*
 * Orders the moves of one search node lazily and keeps the history and killer tables the ordering
 * reads. NextMove moves through its stages, generating into the node's row only when every move
 * generated so far has been handed out. It then picks the best remaining move and swaps it to
 * position next. ClearSearchHistory resets both tables, and AddHistory raises entries that later
 * NextMove calls read afresh.
 */
#include "core/move_picker.h"

#include <climits>

#include "core/movegen.h"
#include "core/search.h"
#include "core/tables.h"
#include "releases/r7_51/generator_choice.h"

SharedValue<int> g_historyTable[64][64];
SharedValue<CMove> g_killer1[MAX_MOVES];
SharedValue<CMove> g_killer2[MAX_MOVES];

void ClearSearchHistory() {
  for (auto& row : g_historyTable)
    for (auto& value : row) value = 0;
  for (int i = 0; i < MAX_MOVES; ++i) {
    g_killer1[i] = CMove();
    g_killer2[i] = CMove();
  }
}

// The test runs before the addition so the sum cannot overflow: at depth 10 the bonus is 100, and
// an entry above INT_MAX - 100 becomes INT_MAX instead of wrapping.
void AddHistory(CMove move, int depth) {
  auto& entry = g_historyTable[move.From()][move.To()];
  const int bonus = depth * depth;
  const int value = entry;
  entry = value > INT_MAX - bonus ? INT_MAX : value + bonus;
}

namespace {

// Material a capture or promotion wins before any recapture.
int CaptureGain(CMove move) {
  // A promotion scores the taken man's value (PIECE_VALUE[0] when nothing is taken) plus the new
  // man's, minus 100. A plain move scores what it takes minus what moves, floored at 0, so even
  // and losing trades all tie at 0 and are settled by the later keys.
  if (move.Promotion() != 0) return PIECE_VALUE[move.Captured()] + PIECE_VALUE[move.Promotion()] - 100;
  const int gain = PIECE_VALUE[move.Captured()] - PIECE_VALUE[move.Piece()];
  return gain > 0 ? gain : 0;
}

}  // namespace

// Deletes the first copy at or after start by shifting the tail down, which keeps the generation
// order. It does nothing when the move is absent. Callers pass the start of the block just
// generated, so moves already handed out are never touched.
void CMovePicker::RemoveFrom(int start, CMove move) {
  for (int i = start; i < count; ++i) {
    if (moves[i] == move) {
      for (int j = i + 1; j < count; ++j) moves[j - 1] = moves[j];
      --count;
      return;
    }
  }
}

int CMovePicker::ExchangeAt(int index) {
  if (exchange[index] == EXCHANGE_UNKNOWN) exchange[index] = position->StaticExchange(moves[index].From(), moves[index].To());
  return exchange[index];
}

CMove CMovePicker::NextMove() {
  if (stage == 1) {
    stage = 2;
    return moves[next++];
  }

  // Stages repeat until an unhanded move exists or a stage returns the null move, so an empty
  // stage (no captures, a rejected killer) falls straight through to the next.
  while (next == count) {
    const int start = count;
    // In check, only stage 2 generates, and it produces evasions. Later calls that find the row
    // used up return the null move, so killers and quiets never follow. With singleReply nothing
    // is generated at all.
    if (inCheck) {
      if (stage == 2) {
        if (!singleReply) {
          count += position->GenerateEvasions(moves + count);
          // The hash move already went out in stage 1, so its generated copy is dropped.
          if (hashMove) RemoveFrom(start, hashMove);
        }
        stage = 3;
      } else {
        return CMove();
      }
      continue;
    }
    switch (stage) {
      case 2:
        count += GeneratePickerCaptures(*position, moves + count);
        if (hashMove) RemoveFrom(start, hashMove);
        stage = 3;
        break;
      case 3:
        killer1 = g_killer1[ply];
        if (killer1 && position->IsPseudoLegal(killer1, false)) moves[count++] = killer1;
        stage = 4;
        break;
      case 4:
        killer2 = g_killer2[ply];
        if (killer2 && position->IsPseudoLegal(killer2, false)) moves[count++] = killer2;
        stage = 5;
        break;
      case 5:
        count += GeneratePickerQuiets(*position, moves + count);
        if (hashMove) RemoveFrom(start, hashMove);
        if (killer1) RemoveFrom(start, killer1);
        if (killer2) RemoveFrom(start, killer2);
        stage = 6;
        break;
      default:
        return CMove();
    }
  }

  // Partial selection sort: only the move handed out now is ordered. The
  // order is by capture gain, then (between two captures) by exchange value,
  // then by history, then by piece-square gain. The exchange value of a move
  // does not change while the node runs, so it is worked out once per move
  // and kept beside it; the history does change (the children add to it),
  // so it is read afresh at every call.
  for (; exchangeReady < count; ++exchangeReady) exchange[exchangeReady] = EXCHANGE_UNKNOWN;
  // Once stage 2 has generated, stage is 3 while its captures are handed out. The capture keys
  // therefore apply to captures and evasions, while killers and quiets are ordered only by history
  // and piece-square gain.
  const bool captureKeys = inCheck || stage == 3;
  const auto& pstGain = position->sideToMove == WHITE ? g_whitePstGain : g_blackPstGain;
  const auto historyOf = [](CMove move) -> int { return g_historyTable[move.From()][move.To()]; };
  const auto pstOf = [&pstGain](CMove move) { return pstGain[move.Piece()][move.From()][move.To()]; };
  int bestIndex = next;
  CMove best = moves[next];
  int bestHistory = historyOf(best);
  int bestPst = pstOf(best);
  if (captureKeys) {
    int bestGain = CaptureGain(best);
    for (int i = next + 1; i < count; ++i) {
      const CMove candidate = moves[i];
      const int gain = CaptureGain(candidate);
      bool better;
      if (gain != bestGain) {
        better = gain > bestGain;
      } else {
        int exchangeC = 0;
        int exchangeB = 0;
        const bool bothCapture = candidate.Captured() != 0 && best.Captured() != 0;
        if (bothCapture) {
          exchangeB = ExchangeAt(bestIndex);
          exchangeC = ExchangeAt(i);
        }
        if (exchangeC != exchangeB) {
          better = exchangeC > exchangeB;
        } else {
          const int history = historyOf(candidate);
          better = history != bestHistory ? history > bestHistory : pstOf(candidate) > bestPst;
        }
      }
      if (better) {
        best = candidate;
        bestIndex = i;
        bestGain = gain;
        bestHistory = historyOf(candidate);
        bestPst = pstOf(candidate);
      }
    }
  } else {
    for (int i = next + 1; i < count; ++i) {
      const CMove candidate = moves[i];
      const int history = historyOf(candidate);
      // A lower history never wins; an equal history wins only on a larger piece-square gain, so
      // ties keep generation order.
      if (history < bestHistory) continue;
      const int pst = pstOf(candidate);
      if (history > bestHistory || pst > bestPst) {
        best = candidate;
        bestIndex = i;
        bestHistory = history;
        bestPst = pst;
      }
    }
  }
  // The cached exchange value moves with the displaced move, so exchange[i] keeps matching
  // moves[i].
  exchange[bestIndex] = exchange[next];
  moves[bestIndex] = moves[next];
  moves[next] = best;
  ++next;
  return best;
}
