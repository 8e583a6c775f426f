// Building blocks shared by every table index function: the symmetry masks,
// the king-pair numbering and small counting helpers.
//
// Every value here is part of the table file format: the index a function
// computes must be exactly the one the files were written with.
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"

using TableIndex = std::uint32_t;  // never signed: six-man spaces pass 2^31

// Returned for a position that breaks a table's preconditions; lies past the
// end of every file, so the value reads as unavailable.
inline constexpr TableIndex TABLE_INDEX_NONE = 0xffffffffu;

// XOR masks that bring k1 into the a1-d4 quarter (pawnless tables) or onto
// files a-d (pawn tables); INVERT_MASK flips the ranks of a table stored with
// colours exchanged.
inline constexpr std::array<int, 64> REFLECT_MASK_XY = [] {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = (FileOf(s) >= 4 ? 7 : 0) | (RankOf(s) >= 4 ? 56 : 0);
  return t;
}();
inline constexpr std::array<int, 64> REFLECT_MASK_X = [] {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = FileOf(s) >= 4 ? 7 : 0;
  return t;
}();
inline constexpr std::array<int, 2> INVERT_MASK = {0, 56};

inline constexpr std::array<int, 64> DIAGONAL_REFLECT = [] {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = FileOf(s) * 8 + RankOf(s);
  return t;
}();
inline constexpr std::array<bool, 64> IN_TRIANGLE = [] {
  std::array<bool, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = FileOf(s) <= 3 && RankOf(s) <= 3 && FileOf(s) >= RankOf(s);
  return t;
}();
inline constexpr std::array<bool, 64> OFF_DIAGONAL = [] {
  std::array<bool, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = FileOf(s) != RankOf(s);
  return t;
}();
inline constexpr std::array<bool, 64> ON_OR_BELOW_DIAGONAL = [] {
  std::array<bool, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = FileOf(s) >= RankOf(s);
  return t;
}();

constexpr bool KingsTouch(int a, int b) {
  const int df = FileOf(a) - FileOf(b);
  const int dr = RankOf(a) - RankOf(b);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

// King-pair numbering, indexed [king to move][other king]; KK_INVALID marks
// pairs that never occur after normalisation.
inline constexpr std::int16_t KK_INVALID = 4000;
inline constexpr int KK_PAIRS_PAWNLESS = 462;
inline constexpr int KK_PAIRS_PAWN = 1806;
using CKingPairTable = std::array<std::array<std::int16_t, 64>, 64>;

inline constexpr CKingPairTable KK_INDEX_PAWNLESS = [] {
  CKingPairTable t{};
  int next = 0;
  for (int k1 = 0; k1 < 64; ++k1)
    for (int k2 = 0; k2 < 64; ++k2) {
      const bool valid = IN_TRIANGLE[k1] && !KingsTouch(k1, k2) &&
                         (OFF_DIAGONAL[k1] || ON_OR_BELOW_DIAGONAL[k2]);
      t[k1][k2] = valid ? static_cast<std::int16_t>(next++) : KK_INVALID;
    }
  return t;
}();
inline constexpr CKingPairTable KK_INDEX_PAWN = [] {
  CKingPairTable t{};
  int next = 0;
  for (int k1 = 0; k1 < 64; ++k1)
    for (int k2 = 0; k2 < 64; ++k2) {
      const bool valid = FileOf(k1) <= 3 && !KingsTouch(k1, k2);
      t[k1][k2] = valid ? static_cast<std::int16_t>(next++) : KK_INVALID;
    }
  return t;
}();

constexpr TableIndex Choose2(TableIndex n) { return n * (n - 1) / 2; }
constexpr TableIndex Choose3(TableIndex n) { return n < 3 ? 0 : n * (n - 1) * (n - 2) / 6; }
constexpr TableIndex Choose(TableIndex n, int k) {
  return k == 1 ? n : k == 2 ? Choose2(n) : Choose3(n);
}
