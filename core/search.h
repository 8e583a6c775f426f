// The tree search below the root: principal-variation alpha-beta with the
// transposition table, null move, internal iterative deepening, fractional
// extensions, futility pruning, and a captures-only quiescence search.
//
// Everything here runs on the search (main) thread, and in the parallel
// releases (4.7 to 6.15) on the root workers as well: the tables they share
// are made safe in the tables themselves. The state shared with the input
// thread is read through SearchTimeUp() (IsTimeToStop() in the parallel
// releases).
#pragma once

#include <vector>

#include "core/move.h"
#include "core/position.h"
#include "core/release.h"

// Extensions are counted in sixtieths of a ply.
inline constexpr int EXTENSION_UNIT = 60;
inline constexpr int CHECK_EXTENSION = 60;
inline constexpr int SINGLE_REPLY_EXTENSION = 45;
inline constexpr int RECAPTURE_EXTENSION = 45;
inline constexpr int PAWN_PUSH_EXTENSION = 45;
inline constexpr int MATE_THREAT_EXTENSION = 45;

// Futility margins by the new depth of the move (2, 3, 4 plies).
inline constexpr int FUTILITY_MARGIN_2 = 301;
inline constexpr int FUTILITY_MARGIN_3 = 501;
inline constexpr int FUTILITY_MARGIN_4 = 901;

// Any score beyond this is a mate score.
inline constexpr int MATE_BOUND = 20000;

// Null-move depth reduction R at a node with `depth` plies left whose side
// to move has `units` piece units: the child searches depth - R - 1.
constexpr int NullMoveReduction(int depth, int units) {
  return (depth >= 12 && units >= 9) ? 4 : (depth >= 7 && units >= 9) ? 3 : 2;
}
// Without pieces, or with few of them deep in the tree, zugzwang makes the
// null move unsound.
constexpr bool NullMoveMaterialAllows(int units, int depth) { return units > 0 && (units > 5 || depth < 7); }
// Extension credit shrinks once the line is longer than the nominal depth:
// full up to rootDepth, half up to twice it, a quarter up to three times,
// nothing beyond.
constexpr int ScaleExtension(int extension, int ply, int rootDepth) {
  return ply > 3 * rootDepth ? 0 : ply > 2 * rootDepth ? extension >> 2 : ply > rootDepth ? extension >> 1 : extension;
}

class CSearchPosition : public CPosition {
 public:
  // One move list per ply; each row has room for every move of a position.
  CMove moveStack[MAX_PLY][MOVE_LIST_SIZE];
  // Best move of the last AlphaBeta call (read by the caller after internal
  // iterative deepening).
  CMove bestMove;
  // Nominal depth of the running iteration; extensions shrink past it.
  int rootDepth = 0;
  // Moves (and null moves) made since Init; saturates at the largest int.
  int nodes = 0;
  // Lazy-evaluation statistics of 2.76 to 5.22 (unused by later releases):
  // nodes handed to the quiescence search, and the evaluations it made.
  int leaves = 0;
  int evaluations = 0;
  bool probeTablebases = true;
  // Quiescence nodes left before the capture search polls the stop test
  // again; 1 after Init and Reset, so that the first one polls.
  int quiescePollCountdown = 1;
  // Book-restricted search of the parallel releases: below the root, a node
  // outside the opening book is searched at most BOOK_RESTRICTED_DEPTH deep.
  bool bookRestricted = false;

  // Copies the game position (CopyFrom: the history continues the game's,
  // so repetitions of earlier game positions are seen in the tree).
  void Init(const CPosition& source, int rootDepth, bool probeTablebases);
  void Reset();

  // depth: remaining plies; extensionFraction: inherited extension credit
  // below one ply (0..59); recaptureExtended: the move leading here already
  // received the recapture extension. Returns 0 when the search was stopped;
  // the caller must then discard the result.
  int AlphaBeta(int alpha, int beta, int depth, int ply, int extensionFraction, bool nullAllowed,
                bool recaptureExtended);
  int Quiesce(int alpha, int beta, int ply);

  // Drops from row `ply` every move that leaves the mover's king attacked,
  // keeping the order of the rest; one node per move tried.
  void RemoveIllegalMoves(int& count, int ply);

  void CountNode() {
    if (nodes < 2147483647) ++nodes;
  }
};

// The one stop test of the search: never while pondering; otherwise when
// stopNow is set, the deadline has passed, or stopAfterThird is set and a
// third of the allotment has passed. Reads the clock only through
// platform::Ticks().
bool SearchTimeUp();

// Window of the current root pass: identifies principal-variation nodes and
// gates bound cut-offs from the transposition table.
extern int g_rootAlpha;
extern int g_rootBeta;

// Principal variation of the last thinking line (root move first).
extern std::vector<CMove> g_lastPv;

// Tablebases. The tablebase code depends on the core, not the other way
// round: it installs its probe here. g_tablebaseMaxMen is the largest table
// found (0: none); a null hook means no tablebases.
extern int g_tablebaseMaxMen;
using ProbeTablebaseHook = bool (*)(const CPosition& position, int& score);
extern ProbeTablebaseHook g_probeTablebaseHook;

// After every engine move and analysis search (storePv true) and at a new
// game or setboard (false): next table generation, optional replay of
// g_lastPv into the table, pawn hash, history and killers cleared, margins
// back to 100. 5.0 to 6.15 empty the table before the replay; 4.7 ages the
// table instead (releases/r4_7/tt_aging.h).
void ResetSearchTables(CPosition& position, bool storePv);
// Writes g_lastPv back into the transposition table from `position`.
void StorePvInTransp(CPosition& position);

// Both sides' piece units at most 13, or at most 16 with no queen on the
// board: the transposition table's exact scores are then checked for a
// repeating hash line, and passed-pawn pushes are always extended.
bool IsLowMaterial(const CPosition& position);
