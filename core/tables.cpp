/*
 * Fills the program's lookup tables in one pass, run by InitTables before any position exists.
 * BuildSquares must come first, because every later builder reads its rank, file, square-mask and
 * distance tables; Ray and Leaper use the king distance to reject steps that wrap across a board
 * edge. The direction codes from BuildLines follow the order of the rook and bishop step lists, so
 * a code from g_direction selects the matching entry of g_rookRays or g_bishopRays. The
 * piece-square values are a compile-time constant, so BuildPstGain only subtracts entries from
 * them.
 */
#include "core/tables.h"

#include <cstdlib>

#include "releases/r6_15/eval_old.h"

int g_rank[64];
int g_file[64];
Bitboard g_squareMask[64];
Bitboard g_squareClearMask[64];
Bitboard g_fileMask[8];
Bitboard g_squareFileMask[64];
int g_distance[64][64];
int g_fileDistance[64][64];

Bitboard g_knightAttacks[64];
Bitboard g_kingAttacks[64];
Bitboard g_whitePawnAttackers[64];
Bitboard g_blackPawnAttackers[64];

Bitboard g_rookRays[64][4];
Bitboard g_bishopRays[64][4];
Bitboard g_rookLines[64];
Bitboard g_bishopLines[64];
Bitboard g_between[64][64];
Bitboard g_rayTo[64][64];
int g_direction[64][64];
std::uint8_t g_oppositeDirection[8][8];

Bitboard g_whiteFrontFile[64];
Bitboard g_blackFrontFile[64];
Bitboard g_whitePassedSpan[64];
Bitboard g_blackPassedSpan[64];
Bitboard g_adjacentFiles[64];
Bitboard g_sideSquares[64];
Bitboard g_whiteSpanAndSides[64];
Bitboard g_blackSpanAndSides[64];
Bitboard g_whiteStopAttackers[64];
Bitboard g_blackStopAttackers[64];
int g_whitePromotionSquare[64];
int g_blackPromotionSquare[64];
int g_whitePromotionDistance[64];
int g_blackPromotionDistance[64];

int PIECE_VALUE[7];
int g_whitePstGain[8][64][64];
int g_blackPstGain[8][64][64];
int g_castleMask[64];

namespace {

// [type - 1][square], a1 first: White's tables. Black's are their mirror
// images top to bottom, derived below.
constexpr int WHITE_PIECE_SQUARE_VALUE[5][64] = {
    {  // pawn
              0,   0,   0,   0,   0,   0,   0,   0,
              0,   0,   0,   0,   0,   0,   0,   0,
              0,   0,   2,   2,   2,   0,   0,   0,
              0,   0,   8,  12,  12,   0,   0,   0,
              0,   0,   0,  12,  12,   0,   0,   0,
              0,   0,   0,   0,   0,   0,   0,   0,
              0,   0,   0,   0,   0,   0,   0,   0,
              0,   0,   0,   0,   0,   0,   0,   0,
    },
    {  // knight
            -32, -16,  -8,  -8,  -8,  -8, -16, -32,
            -24, -24,   4,   4,   4,   4, -24, -24,
             -8,   2,   6,   6,   6,   6,   2,  -8,
             -8,   2,   6,   6,   6,   6,   2,  -8,
             -8,   2,   4,   4,   4,   4,   2,  -8,
             -8,   2,   2,   2,   2,   2,   2,  -8,
             -8,  -8,   0,   0,   0,   0,  -8,  -8,
             -8,  -8,  -8,  -8,  -8,  -8,  -8,  -8,
    },
    {  // bishop
            -16, -16,   0,   0,   0,   0, -16, -16,
            -16,   2,   4,   4,   4,   4,   2, -16,
             -4,   2,   6,   6,   6,   6,   2,  -4,
             -4,   2,   6,   6,   6,   6,   2,  -4,
             -4,   2,   4,   4,   4,   4,   2,  -4,
             -4,   2,   2,   2,   2,   2,   2,  -4,
            -16,   2,   0,   0,   0,   0,   2, -16,
            -16, -16,  -8,  -8,  -8,  -8, -16, -16,
    },
    {  // rook
              0,   0,   4,   6,   6,   4,   0,   0,
              0,   0,   4,   6,   6,   4,   0,   0,
              0,   0,   4,   6,   6,   4,   0,   0,
              0,   0,   4,   6,   6,   4,   0,   0,
              0,   0,   4,   6,   6,   4,   0,   0,
              0,   0,   4,   6,   6,   4,   0,   0,
              0,   0,   4,   6,   6,   4,   0,   0,
              0,   0,   4,   6,   6,   4,   0,   0,
    },
    {  // queen
              0,   0,   0,   0,   0,   0,   0,   0,
            -15,   0,   4,   5,   5,   4,   0, -15,
              0,   2,   4,  10,  10,   4,   2,   0,
              0,   2,  10,  12,  12,  10,   2,   0,
            -10,   2,  10,  12,  12,  10,   2, -10,
            -10, -10,   4,  10,  10,   4, -10, -10,
            -10,   2,   8,   8,   8,   8,   2, -10,
            -10,  -8,   0,   0,   0,   0,  -8, -10,
    },
};

// Black's value on a square is White's on the rank-mirrored square: s ^ 56 flips the rank bits and
// keeps the file, so e7 (52) reads White's e2 (12).
constexpr PieceSquareTable BuildPieceSquareValues() {
  PieceSquareTable values{};
  for (int t = 0; t < 5; ++t)
    for (int s = 0; s < 64; ++s) {
      values[t][WHITE_INDEX][s] = WHITE_PIECE_SQUARE_VALUE[t][s];
      values[t][BLACK_INDEX][s] = WHITE_PIECE_SQUARE_VALUE[t][s ^ 56];
    }
  return values;
}

}  // namespace

// constinit forces this to be built at compile time, so it is valid before InitTables runs and
// before any dynamic static initialiser reads it.
constinit const PieceSquareTable PIECE_SQUARE_VALUE = BuildPieceSquareValues();

namespace {

bool OnBoard(int square) { return square >= 0 && square < 64; }

// Steps from `square` by `delta` while each step lands on the board next to
// the previous square (no wrap across an edge); the origin is excluded.
Bitboard Ray(int square, int delta) {
  Bitboard ray = 0;
  // A step that wraps across an edge lands more than one king step from the previous square; from
  // h1 (7) with delta 1 the next square is a2 (8), at distance 7, so the ray stops.
  for (int s = square + delta; OnBoard(s) && g_distance[s - delta][s] == 1; s += delta) {
    ray |= g_squareMask[s];
  }
  return ray;
}

// Targets at exactly king distance `reach`: a wrapped jump lands farther.
Bitboard Leaper(int square, const int (&deltas)[8], int reach) {
  Bitboard targets = 0;
  for (int d : deltas) {
    const int t = square + d;
    // A wrapped jump fails the exact-distance test: from h1 (7), +10 gives b3 (17), whose king
    // distance is 6, not 2.
    if (OnBoard(t) && g_distance[square][t] == reach) targets |= g_squareMask[t];
  }
  return targets;
}

void BuildSquares() {
  for (int s = 0; s < 64; ++s) {
    g_rank[s] = s >> 3;
    g_file[s] = s & 7;
    // The 64-bit literal keeps shifts up to 63 defined.
    g_squareMask[s] = Bitboard{1} << s;
    g_squareClearMask[s] = ~g_squareMask[s];
  }
  for (int f = 0; f < 8; ++f) {
    g_fileMask[f] = 0;
    for (int r = 0; r < 8; ++r) g_fileMask[f] |= g_squareMask[r * 8 + f];
  }
  for (int s = 0; s < 64; ++s) g_squareFileMask[s] = g_fileMask[g_file[s]];
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      const int df = std::abs(g_file[a] - g_file[b]);
      const int dr = std::abs(g_rank[a] - g_rank[b]);
      // Chebyshev distance: the number of king moves between the two squares.
      g_distance[a][b] = df > dr ? df : dr;
    }
  }
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) g_fileDistance[a][b] = std::abs(g_file[a] - g_file[b]);
  }
}

void BuildPieceValues() {
  // Indexed by piece type with 0 for an empty square, so a capture on an empty square gains
  // nothing in the exchange evaluation.
  static constexpr int kValues[7] = {0, 100, 300, 300, 500, 900, 20000};
  for (int t = 0; t < 7; ++t) PIECE_VALUE[t] = kValues[t];
}

void BuildAttacks() {
  for (int s = 0; s < 64; ++s) {
    g_blackPawnAttackers[s] = 0;
    g_whitePawnAttackers[s] = 0;
    // First- and eighth-rank squares keep empty masks. For the rest, a white attacker stands one
    // rank below on a neighbouring file (s - 9, s - 7) and a black one a rank above (s + 7, s +
    // 9); the file tests drop the neighbour that would wrap to the far edge.
    if (s < 8 || s > 55) continue;
    if (g_file[s] != 0) {
      g_blackPawnAttackers[s] |= g_squareMask[s + 7];
      g_whitePawnAttackers[s] |= g_squareMask[s - 9];
    }
    if (g_file[s] != 7) {
      g_blackPawnAttackers[s] |= g_squareMask[s + 9];
      g_whitePawnAttackers[s] |= g_squareMask[s - 7];
    }
  }
  static constexpr int kKnight[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
  static constexpr int kKing[8] = {-9, -8, -7, -1, 1, 7, 8, 9};
  for (int s = 0; s < 64; ++s) {
    g_knightAttacks[s] = Leaper(s, kKnight, 2);
    g_kingAttacks[s] = Leaper(s, kKing, 1);
  }
}

// Unit step from a towards b along their common line, 0 when not aligned.
int LineStep(int a, int b) {
  const int df = g_file[b] - g_file[a];
  const int dr = g_rank[b] - g_rank[a];
  // Example: c1 (2) to f4 (29) has df = dr = 3 and gives step 9; b1 (1) to c3 (18) is not on a
  // line and gives 0.
  if (a == b) return 0;
  const int sf = (df > 0) - (df < 0);
  const int sr = (dr > 0) - (dr < 0);
  if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) return 0;
  return sr * 8 + sf;
}

void BuildLines() {
  static constexpr int kRookSteps[4] = {-8, -1, 1, 8};
  static constexpr int kBishopSteps[4] = {-9, -7, 7, 9};
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      Bitboard between = 0;
      const int step = LineStep(a, b);
      if (step != 0) {
        // Both ends are excluded; g_rayTo adds the far end. For squares not on a common line,
        // between stays empty and g_rayTo holds just b.
        for (int s = a + step; s != b; s += step) between |= g_squareMask[s];
      }
      g_between[a][b] = between;
      g_rayTo[a][b] = between | g_squareMask[b];
    }
  }
  for (int s = 0; s < 64; ++s) {
    for (int i = 0; i < 4; ++i) {
      g_bishopRays[s][i] = Ray(s, kBishopSteps[i]);
      g_rookRays[s][i] = Ray(s, kRookSteps[i]);
    }
    g_bishopLines[s] = g_bishopRays[s][0] | g_bishopRays[s][1] | g_bishopRays[s][2] | g_bishopRays[s][3];
    g_rookLines[s] = g_rookRays[s][0] | g_rookRays[s][1] | g_rookRays[s][2] | g_rookRays[s][3];
  }
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      int direction = -1;
      // Codes follow the order of kRookSteps (0-3) and kBishopSteps (4-7), so the exchange
      // evaluation can look up the ray beyond a vacated square as g_rookRays[target][direction] or
      // g_bishopRays[target][direction - 4].
      switch (LineStep(a, b)) {
        case -8: direction = 0; break;
        case -1: direction = 1; break;
        case 1: direction = 2; break;
        case 8: direction = 3; break;
        case -9: direction = 4; break;
        case -7: direction = 5; break;
        case 7: direction = 6; break;
        case 9: direction = 7; break;
        default: break;
      }
      g_direction[a][b] = direction;
    }
  }
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) g_oppositeDirection[i][j] = 0;
  }
  // Each pair joins a step with its negation (-8/+8, -1/+1, -9/+9, -7/+7); every other entry,
  // including a direction with itself, stays 0.
  static constexpr int kOpposite[8][2] = {{0, 3}, {3, 0}, {1, 2}, {2, 1}, {4, 7}, {7, 4}, {5, 6}, {6, 5}};
  for (const auto& pair : kOpposite) g_oppositeDirection[pair[0]][pair[1]] = 1;
}

void BuildCastleMask() {
  // Every square keeps all bits except six: e1 and e8 clear two bits each, each corner clears one
  // of them.
  for (int s = 0; s < 64; ++s) g_castleMask[s] = 0xFF;
  g_castleMask[E1] &= ~0xC0;
  g_castleMask[A1] &= ~0x40;
  g_castleMask[H1] &= ~0x80;
  g_castleMask[E8] &= ~0x30;
  g_castleMask[A8] &= ~0x10;
  g_castleMask[H8] &= ~0x20;
}

void BuildPromotion() {
  // Indexed by rank: a pawn on its starting rank counts the same as one a rank further on, since
  // it may advance two squares; first and last ranks give 0.
  static constexpr int kWhiteDistance[8] = {0, 5, 5, 4, 3, 2, 1, 0};
  static constexpr int kBlackDistance[8] = {0, 1, 2, 3, 4, 5, 5, 0};
  for (int s = 0; s < 64; ++s) {
    g_whitePromotionSquare[s] = 56 + g_file[s];
    g_blackPromotionSquare[s] = g_file[s];
    g_whitePromotionDistance[s] = kWhiteDistance[g_rank[s]];
    g_blackPromotionDistance[s] = kBlackDistance[g_rank[s]];
  }
}

void BuildPawnMasks() {
  for (int s = 0; s < 64; ++s) {
    const int f = g_file[s];
    const int r = g_rank[s];
    Bitboard whiteSpan = 0, blackSpan = 0, whiteFront = 0, blackFront = 0;
    for (int t = 0; t < 64; ++t) {
      const bool nearFile = std::abs(g_file[t] - f) <= 1;
      // Spans cover the pawn's file and both neighbours strictly ahead of it (toward rank 8 for
      // White, rank 1 for Black); front files cover only its own file.
      if (nearFile && g_rank[t] > r) whiteSpan |= g_squareMask[t];
      if (nearFile && g_rank[t] < r) blackSpan |= g_squareMask[t];
      if (g_file[t] == f && g_rank[t] > r) whiteFront |= g_squareMask[t];
      if (g_file[t] == f && g_rank[t] < r) blackFront |= g_squareMask[t];
    }
    g_whitePassedSpan[s] = whiteSpan;
    g_blackPassedSpan[s] = blackSpan;
    g_whiteFrontFile[s] = whiteFront;
    g_blackFrontFile[s] = blackFront;
    g_adjacentFiles[s] = (f > 0 ? g_fileMask[f - 1] : 0) | (f < 7 ? g_fileMask[f + 1] : 0);

    Bitboard whiteStop = 0, blackStop = 0, sides = 0;
    // s + 15 and s + 17 are diagonally ahead of the stop square s + 8, where an enemy pawn would
    // attack it; White leaves the mask empty from rank index 5 up, Black mirrors this with s - 17
    // and s - 15 from rank index 3 down.
    if (r <= 4) {
      if (f != 0) whiteStop |= g_squareMask[s + 15];
      if (f != 7) whiteStop |= g_squareMask[s + 17];
    }
    if (r >= 3) {
      if (f != 0) blackStop |= g_squareMask[s - 17];
      if (f != 7) blackStop |= g_squareMask[s - 15];
    }
    // The neighbours on the same rank, without wrapping past the a- or h-file.
    if (f != 0) sides |= g_squareMask[s - 1];
    if (f != 7) sides |= g_squareMask[s + 1];
    g_whiteStopAttackers[s] = whiteStop;
    g_blackStopAttackers[s] = blackStop;
    g_sideSquares[s] = sides;
    g_whiteSpanAndSides[s] = whiteSpan | sides;
    g_blackSpanAndSides[s] = blackSpan | sides;
  }
}

void BuildPstGain() {
  for (int t = 0; t < 8; ++t) {
    for (int a = 0; a < 64; ++a) {
      for (int b = 0; b < 64; ++b) {
        // Only pawn to queen have tables (indexed by t - 1); other type codes get a gain of 0.
        // Example: a white knight from b1 (1) to c3 (18) gains 6 - (-16) = 22.
        const bool scored = t >= PAWN && t <= QUEEN;
        g_whitePstGain[t][a][b] =
            scored ? PIECE_SQUARE_VALUE[t - 1][WHITE_INDEX][b] - PIECE_SQUARE_VALUE[t - 1][WHITE_INDEX][a] : 0;
        g_blackPstGain[t][a][b] =
            scored ? PIECE_SQUARE_VALUE[t - 1][BLACK_INDEX][b] - PIECE_SQUARE_VALUE[t - 1][BLACK_INDEX][a] : 0;
      }
    }
  }
}

}  // namespace

// The Zobrist keys are a literal list (core/zobrist.cpp) and need no step here.
void InitTables() {
  // The order matters: the later builders read the rank, file, mask and distance tables that
  // BuildSquares fills.
  BuildSquares();
  BuildPieceValues();
  BuildAttacks();
  BuildLines();
  BuildCastleMask();
  BuildPromotion();
  BuildPawnMasks();
  BuildPstGain();
  // Only releases with the old evaluation build its king-zone table.
  if constexpr (HAS_OLD_EVALUATION) BuildKingZone();
}
