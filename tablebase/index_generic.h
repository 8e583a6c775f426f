// One index routine for every table, specialised per table at compile time.
//
// A table is named by its material ("kqpkr"); BuildIndexPlan turns the name
// and the side to move into a fixed plan: which men form the table group
// (the side to move's men, numbered against the other king by the
// enumeration tables), which men follow as sequential digits and what each
// of them is reduced by. GenericTableIndex then runs that plan; every loop
// bound is a compile-time constant, so each instance is straight-line code
// with the table's shape fixed in it.
//
// Include this header only from the family sources that instantiate it: it
// is the expensive part of the build.
#pragma once

#include <bit>
#include <cstdint>

#include "tablebase/enumeration.h"
#include "tablebase/index_blocks.h"
#include "tablebase/index_function.h"
#include "tablebase/probe_view.h"

inline constexpr int MAX_TABLE_MEN = 6;  // kings included

// Non-king men of each side in table-name order (descending type, like men
// adjacent), as piece types.
struct CMaterial {
  int white[3];
  int whiteCount;
  int black[2];
  int blackCount;
};

consteval int PieceTypeOfLetter(char c) {
  switch (c) {
    case 'q': return QUEEN;
    case 'r': return ROOK;
    case 'b': return BISHOP;
    case 'n': return KNIGHT;
    case 'p': return PAWN;
    default: throw "bad table name";  // not a constant expression: stops the build
  }
}

consteval CMaterial ParseMaterial(const char* name) {
  CMaterial m{};
  if (name[0] != 'k') throw "bad table name";
  int i = 1;
  for (; name[i] != 'k'; ++i) m.white[m.whiteCount++] = PieceTypeOfLetter(name[i]);
  for (++i; name[i] != '\0'; ++i) m.black[m.blackCount++] = PieceTypeOfLetter(name[i]);
  return m;
}

// Like men of one side numbered together.
struct CLikeGroup {
  int first = 0;  // index of the first man (members are consecutive)
  int count = 0;
  int kind = 0;  // EnumKind (table group) or piece type (sequential)
};

// A digit placed after the table group.
struct CSequentialDigit {
  CLikeGroup men;
  unsigned reducers = 0;  // bit i: man i counts when below
  TableIndex radix = 0;
  bool pawns = false;  // numbered on ranks 2-7, reduced by the mover's pawns only
};

struct CIndexPlan {
  int men = 0;  // 0: white king, 1: black king, then white men, then black men
  int type[MAX_TABLE_MEN] = {};
  bool white[MAX_TABLE_MEN] = {};
  int occurrence[MAX_TABLE_MEN] = {};  // 0 lowest, 1 second, 2 third of its type
  bool pawnTable = false;
  bool bothSidesPawns = false;

  int likeCount = 0;  // every like group of two or three, re-sorted after normalising
  CLikeGroup like[3];

  bool flip = false;  // table group and king pair taken with ranks mirrored
  int groupSize = 0;  // men in the table group
  int groupKinds[3] = {};  // descending, selects the offset array
  int groupDigits = 0;  // like groups, most men first, then descending kind
  CLikeGroup group[3];

  int sequentialCount = 0;
  CSequentialDigit sequential[4];

  // Men of the en passant layouts.
  int whitePawns[3] = {};
  int whitePawnCount = 0;
  int blackPawn = -1;
  int whitePiece = -1;
};

constexpr CIndexPlan BuildIndexPlan(const CMaterial& m, bool whiteToMove) {
  CIndexPlan p{};
  p.type[0] = p.type[1] = KING;
  p.white[0] = true;
  p.men = 2;
  auto add = [&](int type, bool white) {
    int occurrence = 0;
    for (int i = 2; i < p.men; ++i)
      if (p.type[i] == type && p.white[i] == white) ++occurrence;
    p.type[p.men] = type;
    p.white[p.men] = white;
    p.occurrence[p.men] = occurrence;
    ++p.men;
  };
  for (int i = 0; i < m.whiteCount; ++i) add(m.white[i], true);
  for (int i = 0; i < m.blackCount; ++i) add(m.black[i], false);

  bool whitePawn = false, blackPawn = false;
  for (int i = 2; i < p.men; ++i) {
    if (p.type[i] != PAWN) continue;
    if (p.white[i]) {
      whitePawn = true;
      p.whitePawns[p.whitePawnCount++] = i;
    } else {
      blackPawn = true;
      p.blackPawn = i;
    }
  }
  for (int i = 2; i < p.men; ++i)
    if (p.white[i] && p.type[i] != PAWN) p.whitePiece = i;
  p.pawnTable = whitePawn || blackPawn;
  p.bothSidesPawns = whitePawn && blackPawn;

  // Like groups: runs of one type and colour.
  CLikeGroup runs[4];
  int runCount = 0;
  for (int i = 2; i < p.men;) {
    int n = 1;
    while (i + n < p.men && p.type[i + n] == p.type[i] && p.white[i + n] == p.white[i]) ++n;
    runs[runCount++] = CLikeGroup{i, n, p.type[i]};
    if (n > 1) p.like[p.likeCount++] = CLikeGroup{i, n, p.type[i]};
    i += n;
  }

  // The table group: the mover's men; a mover without men in a pawn table
  // takes the other side's pawns (kind p); a pawnless table then has none.
  bool inGroup[MAX_TABLE_MEN] = {};
  CLikeGroup chosen[3];
  int chosenCount = 0;
  bool anyMoverMan = false;
  for (int i = 2; i < p.men; ++i)
    if (p.white[i] == whiteToMove) anyMoverMan = true;
  for (int r = 0; r < runCount; ++r) {
    CLikeGroup g = runs[r];
    const bool mover = p.white[g.first] == whiteToMove;
    if (anyMoverMan ? mover : (p.pawnTable && !mover && g.kind == PAWN)) {
      g.kind = (g.kind == PAWN && !mover) ? ENUM_p : g.kind;  // piece types double as kinds
      chosen[chosenCount++] = g;
      for (int j = 0; j < g.count; ++j) inGroup[g.first + j] = true;
    }
  }
  for (int r = 0; r < chosenCount; ++r) {
    if (chosen[r].kind == ENUM_P || chosen[r].kind == ENUM_p) p.flip = p.pawnTable && !whiteToMove;
    for (int j = 0; j < chosen[r].count; ++j) p.groupKinds[p.groupSize++] = chosen[r].kind;
  }
  for (int a = 0; a < p.groupSize; ++a)
    for (int b = a + 1; b < p.groupSize; ++b)
      if (p.groupKinds[b] > p.groupKinds[a]) {
        const int t = p.groupKinds[a];
        p.groupKinds[a] = p.groupKinds[b];
        p.groupKinds[b] = t;
      }
  // Digit order inside the group: a like group is the major digit.
  for (int a = 0; a < chosenCount; ++a)
    for (int b = a + 1; b < chosenCount; ++b)
      if (chosen[b].count > chosen[a].count ||
          (chosen[b].count == chosen[a].count && chosen[b].kind > chosen[a].kind)) {
        const CLikeGroup t = chosen[a];
        chosen[a] = chosen[b];
        chosen[b] = t;
      }
  p.groupDigits = chosenCount;
  for (int r = 0; r < chosenCount; ++r) p.group[r] = chosen[r];

  // Sequential men: the other side's pieces in descending type, then its
  // pawns. A single piece is reduced by the kings, the group, every pawn and
  // the single pieces before it; a like group by every other man.
  unsigned kingsAndGroup = 3u;
  unsigned allPawns = 0, moverPawns = 0;
  for (int i = 2; i < p.men; ++i) {
    if (inGroup[i]) kingsAndGroup |= 1u << i;
    if (p.type[i] == PAWN) {
      allPawns |= 1u << i;
      if (p.white[i] == whiteToMove) moverPawns |= 1u << i;
    }
  }
  const unsigned everyone = (1u << p.men) - 1;
  unsigned placedSingles = 0;
  for (int r = 0; r < runCount; ++r) {
    const CLikeGroup g = runs[r];
    if (inGroup[g.first] || g.kind == PAWN) continue;
    unsigned own = 0;
    for (int j = 0; j < g.count; ++j) own |= 1u << (g.first + j);
    CSequentialDigit d;
    d.men = g;
    d.reducers = g.count == 1 ? (kingsAndGroup | allPawns | placedSingles) : (everyone & ~own);
    d.radix = Choose(static_cast<TableIndex>(64 - std::popcount(d.reducers)), g.count);
    if (g.count == 1) placedSingles |= own;
    p.sequential[p.sequentialCount++] = d;
  }
  for (int r = 0; r < runCount; ++r) {
    const CLikeGroup g = runs[r];
    if (inGroup[g.first] || g.kind != PAWN) continue;
    CSequentialDigit d;
    d.men = g;
    d.pawns = true;
    d.reducers = moverPawns;
    d.radix = Choose(static_cast<TableIndex>(48 - std::popcount(moverPawns)), g.count);
    p.sequential[p.sequentialCount++] = d;
  }
  return p;
}

// The plan of one table and side to move, built once at compile time.
template <CMaterial M, bool WTM>
inline constexpr CIndexPlan INDEX_PLAN = BuildIndexPlan(M, WTM);

namespace index_detail {

inline TableIndex Offset(bool pawnTable, int size, const int* kinds, int kk) {
  if (pawnTable) {
    switch (size) {
      case 1: return g_base1[kinds[0]][kk];
      case 2: return g_base2[kinds[0]][kinds[1]][kk];
      default: return g_base3[kinds[0]][kinds[1]][kinds[2]][kk];
    }
  }
  switch (size) {
    case 1: return g_base1Pawnless[kinds[0]][kk];
    case 2: return g_base2Pawnless[kinds[0]][kinds[1]][kk];
    default: return g_base3Pawnless[kinds[0]][kinds[1]][kinds[2]][kk];
  }
}

inline TableIndex GroupTotal(bool pawnTable, int size, const int* kinds) {
  if (size == 0) return pawnTable ? KK_PAIRS_PAWN : KK_PAIRS_PAWNLESS;
  if (pawnTable) {
    switch (size) {
      case 1: return g_total1[kinds[0]];
      case 2: return g_total2[kinds[0]][kinds[1]];
      default: return g_total3[kinds[0]][kinds[1]][kinds[2]];
    }
  }
  switch (size) {
    case 1: return g_total1Pawnless[kinds[0]];
    case 2: return g_total2Pawnless[kinds[0]][kinds[1]];
    default: return g_total3Pawnless[kinds[0]][kinds[1]][kinds[2]];
  }
}

// Number of an unordered set of one to three values given ascending.
inline TableIndex Combination(const TableIndex* v, int count) {
  switch (count) {
    case 1: return v[0];
    case 2: return Choose2(v[1]) + v[0];
    default: return Choose3(v[2]) + Choose2(v[1]) + v[0];
  }
}

inline void SortAscending(TableIndex* v, int count) {
  for (int a = 0; a < count; ++a)
    for (int b = a + 1; b < count; ++b)
      if (v[b] < v[a]) {
        const TableIndex t = v[a];
        v[a] = v[b];
        v[b] = t;
      }
}

inline void SortAscending(int* v, int count) {
  for (int a = 0; a < count; ++a)
    for (int b = a + 1; b < count; ++b)
      if (v[b] < v[a]) {
        const int t = v[a];
        v[a] = v[b];
        v[b] = t;
      }
}

inline TableIndex Below(int s, int other) { return other < s ? 1u : 0u; }

}  // namespace index_detail

// Size of the en passant region that follows the ordinary positions.
template <CMaterial M, bool WTM>
std::uint64_t EnPassantSpace() {
  constexpr const CIndexPlan& P = INDEX_PLAN<M, WTM>;
  if constexpr (!P.bothSidesPawns) {
    return 0;
  } else if constexpr (P.whitePawnCount == 2) {
    return std::uint64_t{KK_PAIRS_PAWN} * 616;
  } else if constexpr (P.whitePiece >= 0) {
    return WTM ? std::uint64_t{g_total1[P.type[P.whitePiece]]} * 14 : std::uint64_t{KK_PAIRS_PAWN} * 812;
  } else {
    return std::uint64_t{KK_PAIRS_PAWN} * 14;
  }
}

template <CMaterial M, bool WTM>
std::uint64_t OrdinarySpace() {
  constexpr const CIndexPlan& P = INDEX_PLAN<M, WTM>;
  std::uint64_t space = index_detail::GroupTotal(P.pawnTable, P.groupSize, P.groupKinds);
  for (int d = 0; d < P.sequentialCount; ++d) space *= P.sequential[d].radix;
  return space;
}

template <CMaterial M, bool WTM>
std::uint64_t IndexSpace() {
  return OrdinarySpace<M, WTM>() + EnPassantSpace<M, WTM>();
}

// True when ep (normalised) is a square the side to move can capture onto
// right after the other side's double step: the double-stepped pawn in place,
// the two squares it crossed empty, and a pawn of the mover beside it.
template <CMaterial M, bool WTM>
bool IsEnPassantCapture(const int* sq, int ep) {
  constexpr const CIndexPlan& P = INDEX_PLAN<M, WTM>;
  const int behind = WTM ? ep + 8 : ep - 8;  // the square the pawn came from
  const int landed = WTM ? ep - 8 : ep + 8;  // where it stands now
  if (WTM ? (ep < 40 || ep > 47) : (ep < 16 || ep > 23)) return false;
  bool doubleStepper = false, capturer = false;
  for (int i = 0; i < P.men; ++i) {
    if (sq[i] == ep || sq[i] == behind) return false;
    if (P.type[i] != PAWN) continue;
    if (P.white[i] != WTM) {
      doubleStepper = doubleStepper || sq[i] == landed;
    } else {
      const int left = WTM ? ep - 9 : ep + 7;   // capturer on the file below ep's
      const int right = WTM ? ep - 7 : ep + 9;  // capturer on the file above
      capturer = capturer || (sq[i] == left && FileOf(ep) != 0) || (sq[i] == right && FileOf(ep) != 7);
    }
  }
  return doubleStepper && capturer;
}

// Index of a position in the en passant region (sq normalised, kings in the
// unflipped frame).
template <CMaterial M, bool WTM>
TableIndex EnPassantIndex(const int* sq, int ep) {
  constexpr const CIndexPlan& P = INDEX_PLAN<M, WTM>;
  using index_detail::Below;
  const int wk = sq[0], bk = sq[1];
  const TableIndex base = static_cast<TableIndex>(OrdinarySpace<M, WTM>());
  const int bp = sq[P.blackPawn];
  if constexpr (WTM) {
    const TableIndex kk = static_cast<TableIndex>(KK_INDEX_PAWN[wk][bk]);
    if constexpr (P.whitePawnCount == 2) {
      const int lo = sq[P.whitePawns[0]], hi = sq[P.whitePawns[1]];  // sorted already
      const bool loCaptures = (ep == lo + 7 && FileOf(lo) != 0) || (ep == lo + 9 && FileOf(lo) != 7);
      const int c = loCaptures ? lo : hi;
      const int o = loCaptures ? hi : lo;
      const TableIndex v = (ep == c + 7 && FileOf(c) != 0) ? FileOf(c) - 1 : FileOf(c) + 7;
      const TableIndex other = o - 8 - Below(o, c) - Below(o, bp) - Below(o, ep) - Below(o, ep + 8);
      return base + 616 * kk + 14 * other + v;
    } else {
      const int x = sq[P.whitePawns[0]];
      const TableIndex v = ep == x + 7 ? FileOf(x) - 1 : FileOf(x) + 7;
      if constexpr (P.whitePiece >= 0) {
        constexpr int kind = P.type[P.whitePiece];
        const TableIndex piece = g_base1[kind][kk] + EnumValue(kind, wk, bk, sq[P.whitePiece]);
        return base + 14 * piece + v;
      } else {
        return base + 14 * kk + v;
      }
    }
  } else {
    const TableIndex kk = static_cast<TableIndex>(KK_INDEX_PAWN[bk][wk]);
    const TableIndex v = ep == bp - 9 && FileOf(bp) != 0 ? FileOf(bp) - 1 : FileOf(bp) + 7;
    if constexpr (P.whitePawnCount == 2) {
      const int lo = sq[P.whitePawns[0]], hi = sq[P.whitePawns[1]];
      const int u = lo == ep + 8 ? lo : hi;
      const int o = lo == ep + 8 ? hi : lo;
      const TableIndex other = o - 8 - Below(o, u) - Below(o, bp) - Below(o, ep) - Below(o, ep - 8);
      return base + 616 * kk + 14 * other + v;
    } else if constexpr (P.whitePiece >= 0) {
      const int x = sq[P.whitePiece], wp = sq[P.whitePawns[0]];
      const TableIndex reduced = x - Below(x, wk) - Below(x, bk) - Below(x, wp) - Below(x, bp) -
                                 Below(x, ep) - Below(x, ep - 8);
      return base + (kk * 58 + reduced) * 14 + v;
    } else {
      return base + 14 * kk + v;
    }
  }
}

template <CMaterial M, bool WTM>
TableIndex GenericTableIndex(const CProbeView& whiteView, const CProbeView& blackView, int epSquare,
                             int invert) {
  constexpr const CIndexPlan& P = INDEX_PLAN<M, WTM>;
  using namespace index_detail;

  int sq[P.men];
  sq[0] = ViewKingSquare(whiteView);
  sq[1] = ViewKingSquare(blackView);
  for (int i = 2; i < P.men; ++i) {
    const CProbeView& view = P.white[i] ? whiteView : blackView;
    sq[i] = P.occurrence[i] == 0   ? ViewFirstSquare(view, P.type[i])
            : P.occurrence[i] == 1 ? GetSecondPieceSquare(P.type[i], view)
                                   : GetThirdPieceSquare(view, P.type[i]);
  }
  constexpr int K1 = WTM ? 0 : 1;
  constexpr int K2 = 1 - K1;

  // The probe only hands over the table's exact material with the kings
  // apart. Anything else (a missing man reads as square 64, touching kings
  // have no king-pair number) would index the tables out of bounds, so it
  // gets an index past every file instead.
  bool broken = KingsTouch(sq[0], sq[1]);
  for (int i = 0; i < P.men; ++i) broken = broken || static_cast<unsigned>(sq[i]) > 63u;
  if (broken) return TABLE_INDEX_NONE;

  // Symmetry step.
  if constexpr (P.pawnTable) {
    const int mask = REFLECT_MASK_X[sq[K1]] ^ INVERT_MASK[invert & 1];
    for (int i = 0; i < P.men; ++i) sq[i] ^= mask;
    if (epSquare >= 0) epSquare ^= mask;
  } else {
    const int mask = REFLECT_MASK_XY[sq[K1]];
    for (int i = 0; i < P.men; ++i) sq[i] ^= mask;
    if (!(IN_TRIANGLE[sq[K1]] && (OFF_DIAGONAL[sq[K1]] || ON_OR_BELOW_DIAGONAL[sq[K2]])))
      for (int i = 0; i < P.men; ++i) sq[i] = DIAGONAL_REFLECT[sq[i]];
  }
  for (int g = 0; g < P.likeCount; ++g) SortAscending(sq + P.like[g].first, P.like[g].count);

  // The probe hands over the en passant square after any double step; only a
  // capture that can really be made has a place in the en passant region.
  // Any other square would number another position or run past the file,
  // so the position then takes its ordinary index.
  if constexpr (P.bothSidesPawns) {
    if (epSquare >= 0 && epSquare < 64 && IsEnPassantCapture<M, WTM>(sq, epSquare))
      return EnPassantIndex<M, WTM>(sq, epSquare);
  }

  // King pair and table group, in the group's frame.
  constexpr int frame = P.flip ? 56 : 0;
  const int k1 = sq[K1] ^ frame, k2 = sq[K2] ^ frame;
  TableIndex index;
  if constexpr (P.pawnTable)
    index = static_cast<TableIndex>(KK_INDEX_PAWN[k1][k2]);
  else
    index = static_cast<TableIndex>(KK_INDEX_PAWNLESS[k1][k2]);
  if constexpr (P.groupSize > 0) {
    TableIndex v = 0;
    for (int g = 0; g < P.groupDigits; ++g) {
      const CLikeGroup& group = P.group[g];
      TableIndex e[3];
      for (int j = 0; j < group.count; ++j) e[j] = EnumValue(group.kind, k1, k2, sq[group.first + j] ^ frame);
      if (group.count > 1) SortAscending(e, group.count);
      v = v * Choose(EnumCount(group.kind, k1, k2), group.count) + Combination(e, group.count);
    }
    index = Offset(P.pawnTable, P.groupSize, P.groupKinds, static_cast<int>(index)) + v;
  }

  // Sequential digits, in the unflipped frame.
  for (int d = 0; d < P.sequentialCount; ++d) {
    const CSequentialDigit& digit = P.sequential[d];
    TableIndex r[3];
    for (int j = 0; j < digit.men.count; ++j) {
      const int s = sq[digit.men.first + j];
      TableIndex reduced = static_cast<TableIndex>(digit.pawns ? s - 8 : s);
      for (int m = 0; m < P.men; ++m)
        if (digit.reducers & (1u << m)) reduced -= Below(s, sq[m]);
      r[j] = reduced;
    }
    index = index * digit.radix + Combination(r, digit.men.count);
  }
  return index;
}

// The pair of functions of one table.
template <CMaterial M>
constexpr CTableFunctions MakeTableFunctions(const char* name) {
  return CTableFunctions{name, &GenericTableIndex<M, true>, &GenericTableIndex<M, false>,
                         &IndexSpace<M, true>, &IndexSpace<M, false>};
}
