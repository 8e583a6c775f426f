/*
 * Builds, during static initialisation, the per-kind square numbering and the offset arrays that
 * the table index functions read. Each offset array is a running sum of placement counts over king
 * pairs. Each total is the size of that group's whole space.
 */
#include "tablebase/enumeration.h"

#include <cstdlib>

std::uint8_t g_enumSquare[ENUM_KINDS][64][64];
std::uint8_t g_enumCount[ENUM_KINDS][64];
TableIndex g_base1[ENUM_KINDS][KK_PAIRS_PAWN];
TableIndex g_base1Pawnless[ENUM_KINDS][KK_PAIRS_PAWNLESS];
TableIndex g_base2[ENUM_KINDS][ENUM_KINDS][KK_PAIRS_PAWN];
TableIndex g_base2Pawnless[ENUM_KINDS][ENUM_KINDS][KK_PAIRS_PAWNLESS];
TableIndex g_base3[ENUM_KINDS][ENUM_KINDS][ENUM_KINDS][KK_PAIRS_PAWN];
TableIndex g_base3Pawnless[ENUM_KINDS][ENUM_KINDS][ENUM_KINDS][KK_PAIRS_PAWNLESS];
TableIndex g_total1[ENUM_KINDS];
TableIndex g_total1Pawnless[ENUM_KINDS];
TableIndex g_total2[ENUM_KINDS][ENUM_KINDS];
TableIndex g_total2Pawnless[ENUM_KINDS][ENUM_KINDS];
TableIndex g_total3[ENUM_KINDS][ENUM_KINDS][ENUM_KINDS];
TableIndex g_total3Pawnless[ENUM_KINDS][ENUM_KINDS][ENUM_KINDS];

namespace {

// A man of the kind on s would touch or check a king on k at once.
bool IsContactSquare(int kind, int k, int s) {
  const int df = std::abs(FileOf(s) - FileOf(k));
  const int dr = std::abs(RankOf(s) - RankOf(k));
  switch (kind) {
    // A P on s checks s+7 and s+9; the file tests stop a wrap across the edge, so a pawn on a2 (8)
    // never reaches 15.
    case ENUM_P: return (k == s + 7 && FileOf(s) != 0) || (k == s + 9 && FileOf(s) != 7);
    case ENUM_N: return (df == 1 && dr == 2) || (df == 2 && dr == 1);
    // Sliders are excluded only next to the king; a slider checking from further away keeps its
    // number.
    case ENUM_B: return df == 1 && dr == 1;
    case ENUM_R: return df + dr == 1;
    case ENUM_Q: return df <= 1 && dr <= 1 && df + dr > 0;
    default: return false;
  }
}

void BuildEnumSquares() {
  for (int kind = 0; kind < ENUM_KINDS; ++kind)
    for (int k = 0; k < 64; ++k) {
      const bool pawn = kind == ENUM_p || kind == ENUM_P;
      int allowed = 0;
      for (int s = 0; s < 64; ++s) {
        // Pawns stay on squares 8-55. Allowed squares are numbered in ascending square order, so a
        // number counts the allowed squares below s.
        const bool ok = (!pawn || (s >= 8 && s <= 55)) && s != k && !IsContactSquare(kind, k, s);
        g_enumSquare[kind][k][s] = ok ? static_cast<std::uint8_t>(allowed++) : ENUM_EXCLUDED;
      }
      // At most 63 squares are allowed, so the count fits a byte and never equals ENUM_EXCLUDED.
      g_enumCount[kind][k] = static_cast<std::uint8_t>(allowed);
    }
}

// Placements of a table group of the given descending kinds for one king
// pair: like men are unordered, unlike men multiply.
TableIndex GroupCount(const int* kinds, int size, int k1, int k2) {
  TableIndex count = 1;
  for (int i = 0; i < size;) {
    int run = 1;
    while (i + run < size && kinds[i + run] == kinds[i]) ++run;
    // Two knights with k2 on a1 (0) have 61 allowed squares; with k1 on c3, EnumCount is 60 and
    // this run multiplies by Choose2(60) = 1770.
    count *= Choose(EnumCount(kinds[i], k1, k2), run);
    i += run;
  }
  return count;
}

// Fills one offset array over a king-pair numbering and returns its total.
TableIndex FillOffsets(TableIndex* base, const CKingPairTable& pairs, const int* kinds, int size) {
  TableIndex next = 0;
  for (int k1 = 0; k1 < 64; ++k1)
    for (int k2 = 0; k2 < 64; ++k2) {
      const int kk = pairs[k1][k2];
      if (kk == KK_INVALID) continue;
      // KK_INDEX_* numbers pairs in this same loop order, so base rises with kk and each pair's
      // block ends where the next begins.
      base[kk] = next;
      next += GroupCount(kinds, size, k1, k2);
    }
  return next;
}

void BuildOffsets() {
  for (int x = 0; x < ENUM_KINDS; ++x) {
    const int k1[] = {x};
    g_total1[x] = FillOffsets(g_base1[x], KK_INDEX_PAWN, k1, 1);
    g_total1Pawnless[x] = FillOffsets(g_base1Pawnless[x], KK_INDEX_PAWNLESS, k1, 1);
    // Only descending combinations are filled, matching the sorted groupKinds that Offset reads;
    // other entries stay zero.
    for (int y = 0; y <= x; ++y) {
      const int k2[] = {x, y};
      g_total2[x][y] = FillOffsets(g_base2[x][y], KK_INDEX_PAWN, k2, 2);
      g_total2Pawnless[x][y] = FillOffsets(g_base2Pawnless[x][y], KK_INDEX_PAWNLESS, k2, 2);
      for (int z = 0; z <= y; ++z) {
        const int k3[] = {x, y, z};
        g_total3[x][y][z] = FillOffsets(g_base3[x][y][z], KK_INDEX_PAWN, k3, 3);
        g_total3Pawnless[x][y][z] = FillOffsets(g_base3Pawnless[x][y][z], KK_INDEX_PAWNLESS, k3, 3);
      }
    }
  }
}

// Built during static initialisation, before main: nothing probes earlier.
[[maybe_unused]] const bool g_enumerationBuilt = [] {
  // This must run first: FillOffsets counts through EnumCount, which reads g_enumCount.
  BuildEnumSquares();
  BuildOffsets();
  return true;
}();

}  // namespace
