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

void AddHistory(CMove move, int depth) {
  auto& entry = g_historyTable[move.From()][move.To()];
  const int bonus = depth * depth;
  const int value = entry;
  entry = value > INT_MAX - bonus ? INT_MAX : value + bonus;
}

namespace {

// Material a capture or promotion wins before any recapture.
int CaptureGain(CMove move) {
  if (move.Promotion() != 0) return PIECE_VALUE[move.Captured()] + PIECE_VALUE[move.Promotion()] - 100;
  const int gain = PIECE_VALUE[move.Captured()] - PIECE_VALUE[move.Piece()];
  return gain > 0 ? gain : 0;
}

}  // namespace

void CMovePicker::RemoveFrom(int start, CMove move) {
  for (int i = start; i < count; ++i) {
    if (moves[i] == move) {
      for (int j = i + 1; j < count; ++j) moves[j - 1] = moves[j];
      --count;
      return;
    }
  }
}

CMove CMovePicker::NextMove() {
  if (stage == 1) {
    stage = 2;
    return moves[next++];
  }

  while (next == count) {
    const int start = count;
    if (inCheck) {
      if (stage == 2) {
        if (!singleReply) {
          count += position->GenerateEvasions(moves + count);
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

  // Partial selection sort: only the move handed out now is ordered.
  const bool captureKeys = inCheck || stage == 3;
  const auto& pstGain = position->sideToMove == WHITE ? g_whitePstGain : g_blackPstGain;
  int bestIndex = next;
  CMove best = moves[next];
  int bestExchange = 0;
  bool bestExchangeKnown = false;
  for (int i = next + 1; i < count; ++i) {
    const CMove candidate = moves[i];
    if (captureKeys) {
      const int gainC = CaptureGain(candidate);
      const int gainB = CaptureGain(best);
      if (gainC != gainB) {
        if (gainC > gainB) {
          best = candidate;
          bestIndex = i;
          bestExchangeKnown = false;
        }
        continue;
      }
      if (candidate.Captured() != 0 && best.Captured() != 0) {
        if (!bestExchangeKnown) {
          bestExchange = position->StaticExchange(best.From(), best.To());
          bestExchangeKnown = true;
        }
        const int exchangeC = position->StaticExchange(candidate.From(), candidate.To());
        if (exchangeC != bestExchange) {
          if (exchangeC > bestExchange) {
            best = candidate;
            bestIndex = i;
            bestExchange = exchangeC;
          }
          continue;
        }
      }
    }
    const int historyC = g_historyTable[candidate.From()][candidate.To()];
    const int historyB = g_historyTable[best.From()][best.To()];
    if (historyC != historyB) {
      if (historyC > historyB) {
        best = candidate;
        bestIndex = i;
        bestExchangeKnown = false;
      }
      continue;
    }
    if (pstGain[candidate.Piece()][candidate.From()][candidate.To()] >
        pstGain[best.Piece()][best.From()][best.To()]) {
      best = candidate;
      bestIndex = i;
      bestExchangeKnown = false;
    }
  }
  moves[bestIndex] = moves[next];
  moves[next] = best;
  ++next;
  return best;
}
