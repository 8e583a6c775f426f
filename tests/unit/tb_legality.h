// An independent legality test for the table index tests: a position with
// few men is legal when no two men share a square, pawns stand on ranks 2
// to 7, the kings do not touch and the side not to move is not in check.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/types.h"
#include "tb_index_support.h"

namespace tbtest {

inline bool Touch(int a, int b) {
  return std::abs(FileOf(a) - FileOf(b)) <= 1 && std::abs(RankOf(a) - RankOf(b)) <= 1;
}

// Whether a man of the type and colour on `from` attacks `target`, with the
// men in `occupied` blocking slides.
inline bool Attacks(int type, bool white, int from, int target, std::uint64_t occupied) {
  const int df = FileOf(target) - FileOf(from);
  const int dr = RankOf(target) - RankOf(from);
  switch (type) {
    case PAWN: return std::abs(df) == 1 && dr == (white ? 1 : -1);
    case KNIGHT: return (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
    case KING: return Touch(from, target) && from != target;
    default: break;
  }
  const bool straight = df == 0 || dr == 0;
  const bool diagonal = std::abs(df) == std::abs(dr);
  if (from == target) return false;
  if (!((straight && (type == ROOK || type == QUEEN)) || (diagonal && (type == BISHOP || type == QUEEN))))
    return false;
  const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
  for (int s = from + step; s != target; s += step)
    if (occupied & (std::uint64_t{1} << s)) return false;
  return true;
}

struct CMenLayout {
  int count = 0;    // men including kings
  int type[6];      // [0] white king, [1] black king
  bool white[6];
  bool likePrev[6];  // same type and colour as the man before: squares ascend
};

inline CMenLayout LayoutOf(const std::string& name) {
  CMenLayout l;
  l.type[0] = l.type[1] = KING;
  l.white[0] = true;
  l.white[1] = false;
  l.likePrev[0] = l.likePrev[1] = false;
  l.count = 2;
  for (bool white : {true, false})
    for (int t : SideTypes(name, white)) {
      l.type[l.count] = t;
      l.white[l.count] = white;
      l.likePrev[l.count] = l.type[l.count - 1] == t && l.white[l.count - 1] == white;
      ++l.count;
    }
  return l;
}

inline bool IsLegal(const CMenLayout& l, const int* sq, bool whiteToMove) {
  std::uint64_t occupied = 0;
  for (int i = 0; i < l.count; ++i) occupied |= std::uint64_t{1} << sq[i];
  const int enemyKing = whiteToMove ? sq[1] : sq[0];
  for (int i = 0; i < l.count; ++i)
    if (l.white[i] == whiteToMove && Attacks(l.type[i], l.white[i], sq[i], enemyKing, occupied)) return false;
  return true;
}

// The position's representative under the table's symmetries: reflected so
// that the mover's king stands in the a1-d4 quarter (pawnless tables) or on
// files a-d (pawn tables), and across a1-h8 when that king is above the
// diagonal, or on it with the other king above it. Like men re-sorted.
inline std::uint64_t CanonicalCode(const CMenLayout& l, const int* sq, int ep, bool whiteToMove, bool pawns) {
  int s[6];
  std::copy(sq, sq + l.count, s);
  const int k1 = whiteToMove ? 0 : 1;
  const int k2 = 1 - k1;
  int mask = FileOf(s[k1]) >= 4 ? 7 : 0;
  if (!pawns && RankOf(s[k1]) >= 4) mask |= 56;
  for (int i = 0; i < l.count; ++i) s[i] ^= mask;
  if (ep >= 0) ep ^= mask;
  if (!pawns) {
    const auto above = [](int x) { return RankOf(x) > FileOf(x); };
    const bool onDiagonal = RankOf(s[k1]) == FileOf(s[k1]);
    if (above(s[k1]) || (onDiagonal && above(s[k2])))
      for (int i = 0; i < l.count; ++i) s[i] = FileOf(s[i]) * 8 + RankOf(s[i]);
  }
  for (int i = 2; i < l.count; ++i)
    for (int j = i; j > 2 && l.likePrev[j] && s[j] < s[j - 1]; --j) std::swap(s[j], s[j - 1]);
  std::uint64_t code = ep < 0 ? 0 : 8 + FileOf(ep);
  for (int i = 0; i < l.count; ++i) code = code * 64 + s[i];
  return code;
}

// Image of a position under one of the eight board symmetries (bit 0
// mirrors files, bit 1 ranks, bit 2 reflects across a1-h8); like men are
// re-sorted.
inline void TransformPosition(const CMenLayout& l, const int* sq, int g, int* out) {
  for (int i = 0; i < l.count; ++i) {
    int s = sq[i];
    if (g & 4) s = FileOf(s) * 8 + RankOf(s);
    if (g & 1) s ^= 7;
    if (g & 2) s ^= 56;
    out[i] = s;
  }
  for (int i = 3; i < l.count; ++i)
    for (int j = i; j > 2 && l.likePrev[j] && out[j] < out[j - 1]; --j) std::swap(out[j], out[j - 1]);
}

}  // namespace tbtest
