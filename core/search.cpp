#include "core/search.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "core/attacks.h"
#include "core/bitboard.h"
#include "core/margins.h"
#include "core/move_picker.h"
#include "core/movegen.h"
#include "core/tables.h"
#include "core/thinking_state.h"
#include "core/transp.h"
#include "platform/clock.h"
#include "releases/r4_7/tt_aging.h"
#include "releases/r7_51/generator_choice.h"
#include "releases/r6_15/pass_stop.h"

int g_rootAlpha = -INFINITE_SCORE;
int g_rootBeta = INFINITE_SCORE;
std::vector<CMove> g_lastPv;
int g_tablebaseMaxMen = 0;
ProbeTablebaseHook g_probeTablebaseHook = nullptr;

namespace {

// Capture-search nodes between two polls of the stop test: microseconds.
constexpr int QUIESCE_POLL_INTERVAL = 64;

// Ranks 2, 3, 6 and 7: a passed pawn arriving there is extended whatever
// the material (the same squares serve both colours).
constexpr Bitboard PAWN_PUSH_EXTENSION_SQUARE = 0x00FFFF0000FFFF00ULL;

std::uint32_t KeyLo(HashKey key) { return static_cast<std::uint32_t>(key); }
std::uint32_t KeyHi(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }

int ColourOf(int side) { return side == WHITE ? WHITE_INDEX : BLACK_INDEX; }

// The tree search's stop test. The parallel releases stop for time by their
// own rule and also when a root worker has ended the pass.
bool TreeSearchStopped() {
  if constexpr (HAS_PARALLEL_ROOT) {
    return IsPassStopped() || IsTimeToStop(g_moveTimer);
  } else {
    return SearchTimeUp();
  }
}

}  // namespace

bool SearchTimeUp() {
  const std::int64_t now = platform::Ticks();
  if (g_thinkingState.IsPondering()) return false;
  if (g_moveTimer.stopAfterThird.load(std::memory_order_relaxed) &&
      std::max<std::int64_t>(now - g_moveTimer.startTicks, 0) >= g_moveTimer.allotment / 3)
    return true;
  if (g_moveTimer.stopNow.load(std::memory_order_relaxed)) return true;
  return now >= g_moveTimer.deadline;
}

bool IsLowMaterial(const CPosition& position) {
  const int white = position.pieceUnits[WHITE_INDEX];
  const int black = position.pieceUnits[BLACK_INDEX];
  if (white <= 13 && black <= 13) return true;
  const Bitboard queens = position.Pieces(QUEEN, WHITE_INDEX) | position.Pieces(QUEEN, BLACK_INDEX);
  return white <= 16 && black <= 16 && queens == 0;
}

// ---------------------------------------------------------------------------
// CSearchPosition set-up

void CSearchPosition::Init(const CPosition& source, int depth, bool probe) {
  CopyFrom(source);
  rootDepth = depth;
  nodes = 0;
  leaves = 0;
  evaluations = 0;
  probeTablebases = probe;
  quiescePollCountdown = 1;
}

void CSearchPosition::Reset() {
  Clear();
  rootDepth = 0;
  nodes = 0;
  leaves = 0;
  evaluations = 0;
  probeTablebases = true;
  quiescePollCountdown = 1;
  bookRestricted = false;
}

void CSearchPosition::RemoveIllegalMoves(int& count, int ply) {
  int tried = 0;
  count = ::RemoveIllegalMoves(*this, moveStack[ply], count, tried);
  nodes = nodes > 2147483647 - tried ? 2147483647 : nodes + tried;
}

// ---------------------------------------------------------------------------
// Null-move veto: is a square next to the king of `colour` attacked by more
// enemy men, with at least one queen or adjacent rook among them, than the
// king and its men can defend?

namespace {

// Counts the men of `sliders` that reach `square` along the lines of one
// kind, x-rays through the same kind included (SlidersReaching). `heavy` is
// raised for a queen, and for a rook standing next to `square`.
int CountLineMen(const CPosition& position, int square, bool diagonal, Bitboard sliders, Bitboard queens,
                 bool& heavy) {
  const Bitboard lines = diagonal ? g_bishopLines[square] : g_rookLines[square];
  const Bitboard reaching = SlidersReaching(square, lines, sliders, position.occupied);
  const Bitboard heavyMen = diagonal ? queens : queens | (lines & g_kingAttacks[square]);
  if ((reaching & heavyMen) != 0) heavy = true;
  return PopCount(reaching);
}

bool IsKingThreatened(const CPosition& position, int colour) {
  const int king = position.kingSquare[colour];
  if (king < 0) return false;
  const int enemy = colour == WHITE_INDEX ? BLACK_INDEX : WHITE_INDEX;
  const Bitboard enemyQueens = position.Pieces(QUEEN, enemy);
  const Bitboard enemyDiagonal = position.Pieces(BISHOP, enemy) | enemyQueens;
  const Bitboard enemyStraight = position.Pieces(ROOK, enemy) | enemyQueens;
  const Bitboard ownQueens = position.Pieces(QUEEN, colour);
  const Bitboard ownDiagonal = position.Pieces(BISHOP, colour) | ownQueens;
  const Bitboard ownStraight = position.Pieces(ROOK, colour) | ownQueens;
  const auto& enemyPawnAttackers = enemy == WHITE_INDEX ? g_whitePawnAttackers : g_blackPawnAttackers;
  const auto& ownPawnAttackers = colour == WHITE_INDEX ? g_whitePawnAttackers : g_blackPawnAttackers;

  Bitboard zone = g_kingAttacks[king];
  while (zone != 0) {
    const int z = LowestSquare(zone);
    zone &= zone - 1;

    bool heavy = false;
    int attackers = CountLineMen(position, z, true, enemyDiagonal, enemyQueens, heavy) +
                    CountLineMen(position, z, false, enemyStraight, enemyQueens, heavy);
    if (!heavy) continue;
    attackers += PopCount(position.Pieces(PAWN, enemy) & enemyPawnAttackers[z]) +
                 PopCount(position.Pieces(KNIGHT, enemy) & g_knightAttacks[z]);
    if (attackers <= 1) continue;

    // The king itself defends the square once.
    int n = attackers - 1 - PopCount(position.Pieces(PAWN, colour) & ownPawnAttackers[z]);
    if (n < 1) continue;
    n -= PopCount(position.Pieces(KNIGHT, colour) & g_knightAttacks[z]);
    if (n < 1) continue;

    bool ignored = false;
    const int defenders = CountLineMen(position, z, true, ownDiagonal, ownQueens, ignored) +
                          CountLineMen(position, z, false, ownStraight, ownQueens, ignored);
    bool safe = false;
    for (int i = 0; i < defenders; ++i) {
      if (n <= 1) {
        safe = true;
        break;
      }
      --n;
    }
    if (!safe && n >= 1) return true;
  }
  return false;
}

}  // namespace

bool CPosition::IsWhiteKingThreatened() const { return IsKingThreatened(*this, WHITE_INDEX); }
bool CPosition::IsBlackKingThreatened() const { return IsKingThreatened(*this, BLACK_INDEX); }

// ---------------------------------------------------------------------------
// Following the table's moves from a position to see whether the line
// returns to a position seen before (a rook ending's exact score may stem
// from a repetition that this game path does not share).

bool CPosition::HashLineRepeats(int transpIndex) {
  if (transpIndex < 0) return false;
  bool repeats = false;
  int made = 0;
  int index = transpIndex;
  // The walk makes moves on this position: it must leave room in the game
  // record, whatever the length of the line stored in the table.
  while (moveCount < HISTORY_SIZE - 1) {
    const CMove move = g_transpTable.GetMove(index);
    if (!move.IsReversible()) break;
    const int ownKing = kingSquare[ColourOf(sideToMove)];
    const bool inCheck = ownKing >= 0 && IsSquareAttacked(ownKing, sideToMove == WHITE ? BLACK : WHITE);
    if (!IsPseudoLegal(move, inCheck)) break;
    MakeMove(move);
    ++made;
    if (IsRepetition()) {
      repeats = true;
      break;
    }
    index = g_transpTable.Probe(KeyLo(hashKey), KeyHi(hashKey));
    if (index < 0) break;
  }
  while (made-- > 0) TakeBack();
  return repeats;
}

// ---------------------------------------------------------------------------
// Table maintenance between searches.

void StorePvInTransp(CPosition& position) {
  if (g_lastPv.empty()) return;
  const auto inCheckNow = [&position]() { return position.IsInCheck(); };
  std::size_t start = position.IsPseudoLegal(g_lastPv[0], inCheckNow()) ? 0 : 1;
  CMove made[MAX_PLY + 1];
  int savedFlags[MAX_PLY + 1];
  int count = 0;
  CMove evasions[MOVE_LIST_SIZE];
  for (std::size_t i = start; i < g_lastPv.size(); ++i) {
    // Bounded by the record's room and by the longest line the thinking
    // output builds.
    if (count > MAX_PLY || position.moveCount >= HISTORY_SIZE - 1) break;
    const CMove move = g_lastPv[i];
    const bool inCheck = inCheckNow();
    if (!position.IsPseudoLegal(move, inCheck)) break;
    const bool singleReply = inCheck && position.GenerateEvasions(evasions) == 1;
    const HashKey key = position.hashKey;
    const int score = position.Evaluate(-INFINITE_SCORE, INFINITE_SCORE, -1);
    g_transpTable.Store(KeyLo(key), KeyHi(key), move, score, 0, BOUND_EXACT, singleReply);
    savedFlags[count] = position.MakeMove(move);
    made[count++] = move;
  }
  while (count > 0) {
    --count;
    position.UnmakeMove(made[count], savedFlags[count]);
  }
}

void ResetSearchTables(CPosition& position, bool storePv) {
  if constexpr (HAS_TT_AGING) {
    ResetSearchTablesWithAging();
    return;
  }
  g_transpTable.NextGeneration();
  // The next search starts from an empty table there, with only the line
  // just played put back.
  if constexpr (TT_CLEARED_PER_SEARCH) g_transpTable.Clear();
  if (storePv) StorePvInTransp(position);
  g_transpTable.probes = 0;
  g_transpTable.hits = 0;
  g_pawnsTable.Clear();
  ClearSearchHistory();
  g_lazyMargin = 100;
  g_deltaMargin = 100;
}

// ---------------------------------------------------------------------------
// Alpha-beta

int CSearchPosition::AlphaBeta(int alpha, int beta, int depth, int ply, int extensionFraction, bool nullAllowed,
                               bool recaptureExtended) {
  // 1. Stop test.
  if (TreeSearchStopped()) return 0;
  if constexpr (HAS_PARALLEL_ROOT) {
    if (bookRestricted && depth > BOOK_RESTRICTED_DEPTH && !IsBookPosition(*this)) depth = BOOK_RESTRICTED_DEPTH;
  }

  // 2. Repetition through quiet reversible moves, game positions included.
  for (int h = moveCount - 1; h >= 0 && moveHistory[h].IsReversible(); --h) {
    if (keyHistory[h] == hashKey) return 0;
  }

  // 3. Node state.
  bestMove = CMove();
  CMove best;
  CMove hashMove;
  bool singleReply = false;
  bool anyMoveSearched = false;
  bool nullOk = nullAllowed;
  int baseExtension = 0;
  int result = 0;
  int bound = BOUND_EXACT;
  const int us = ColourOf(sideToMove);
  const int them = us == WHITE_INDEX ? BLACK_INDEX : WHITE_INDEX;
  bool inCheck = false;
  CMovePicker picker;

  // 4. Null-move reduction.
  const int units = pieceUnits[us];
  int reduction = 0;
  if (nullAllowed) reduction = NullMoveReduction(depth, units);

  // 5. Transposition table.
  {
    const int index = g_transpTable.Probe(KeyLo(hashKey), KeyHi(hashKey));
    if (index >= 0) {
      // A copy where the table is shared: HashLineRepeats probes again.
      std::conditional_t<HAS_PARALLEL_ROOT, const CTranspEntry, const CTranspEntry&> entry =
          g_transpTable.Entry(index);
      const int entryScore = entry.score;
      const int entryBound = entry.Bound();
      if (entry.depth >= depth && entry.Generation() == g_transpTable.generation) {
        if (entryBound == BOUND_EXACT) {
          if (!IsLowMaterial(*this)) return entryScore;
          if (!HashLineRepeats(index)) return entryScore;
          if (entryScore == 0) return 0;
        } else {
          const bool boundsMayCut = (g_rootAlpha > -INFINITE_SCORE && g_rootBeta < INFINITE_SCORE) ||
                                    (g_rootAlpha == -INFINITE_SCORE && entryBound == BOUND_LOWER) ||
                                    (g_rootBeta == INFINITE_SCORE && entryBound == BOUND_UPPER);
          if (boundsMayCut) {
            if (entryBound == BOUND_LOWER && entryScore >= beta) return entryScore;
            if (entryBound == BOUND_UPPER && entryScore <= alpha) return entryScore;
          }
        }
      }
      if (nullOk && entry.depth >= depth - reduction && entryScore < beta &&
          (entryBound == BOUND_UPPER || entryBound == BOUND_EXACT))
        nullOk = false;
      hashMove = best = entry.move;
      if (entry.SingleReply()) singleReply = true;
    }
  }

  // 6. Bare kings, or a single minor piece: nothing can be won.
  const int men = PopCount(occupied);
  if (men == 2 || (men == 3 && minorCount[WHITE_INDEX] + minorCount[BLACK_INDEX] == 1)) {
    result = IsOpponentInCheck() ? MATE_SCORE - ply : 0;
    bound = BOUND_EXACT;
    goto store;
  }

  // 7.
  inCheck = IsInCheck();

  // 8. Endgame tablebases.
  if (probeTablebases && g_probeTablebaseHook != nullptr && men >= 3 && men <= g_tablebaseMaxMen) {
    bool probe = ply <= 1;
    if (!probe && moveCount > 0) {
      const CMove last = moveHistory[moveCount - 1];
      const bool capturedOrPromoted = last.Captured() != 0 || last.Promotion() != 0;
      probe = capturedOrPromoted && (TB_PROBE_AFTER_EVERY_CAPTURE || depth > 10);
    }
    if (probe) {
      if (IsOpponentInCheck()) {
        result = MATE_SCORE - ply;
        bound = BOUND_EXACT;
        goto store;
      }
      CMove* row = moveStack[ply];
      int count = 0;
      if (inCheck) {
        count = GenerateEvasions(row);
      } else {
        count = GenerateMoveList<MoveListUse::SEARCH_FULL>(*this, row);
      }
      RemoveIllegalMoves(count, ply);
      if (count == 0) {
        result = inCheck ? ply - MATE_SCORE : 0;
        bound = BOUND_EXACT;
        goto store;
      }
      int tablebaseScore = 0;
      if (g_probeTablebaseHook(*this, tablebaseScore)) {
        result = tablebaseScore;
        bound = BOUND_EXACT;
        goto store;
      }
    }
  }

  // 9. Leaf.
  if ((depth <= 0 && !inCheck) || ply == MAX_PLY - 1) {
    if constexpr (HAS_LAZY_STATISTICS) ++leaves;
    result = Quiesce(alpha, beta, ply);
    depth = 0;
    bound = result >= beta ? BOUND_LOWER : result <= alpha ? BOUND_UPPER : BOUND_EXACT;
    goto store;
  }

  // 10. Null move.
  if (nullOk && beta < MATE_BOUND && !inCheck && NullMoveMaterialAllows(units, depth) &&
      !(sideToMove == WHITE ? IsWhiteKingThreatened() : IsBlackKingThreatened())) {
    const int savedFlags = castleEpFlags;
    const int clearedFlags = savedFlags & 0xF0;
    if (clearedFlags != savedFlags) {
      hashKey ^= g_flagsKey[savedFlags] ^ g_flagsKey[clearedFlags];
      castleEpFlags = clearedFlags;
    }
    hashKey ^= g_sideKey;
    sideToMove = sideToMove == WHITE ? BLACK : WHITE;
    moveHistory[moveCount] = CMove();
    flagsHistory[moveCount] = savedFlags;
    ++moveCount;
    keyHistory[moveCount] = hashKey;
    g_transpTable.Prefetch(hashKey);
    CountNode();

    const int score = -AlphaBeta(-beta, -beta + 1, depth - reduction - 1, ply + 1, extensionFraction, false, false);

    --moveCount;
    sideToMove = sideToMove == WHITE ? BLACK : WHITE;
    hashKey ^= g_sideKey;
    if (clearedFlags != savedFlags) {
      hashKey ^= g_flagsKey[clearedFlags] ^ g_flagsKey[savedFlags];
      castleEpFlags = savedFlags;
    }

    if (score >= beta) {
      result = score;
      bound = BOUND_LOWER;
      goto store;
    }
    if (score <= -MATE_BOUND) baseExtension = MATE_THREAT_EXTENSION;
  }

  // 11. Internal iterative deepening on the principal variation.
  if (!hashMove && nullOk && depth >= 3) {
    const bool onPv = (ply & 1) ? (alpha == g_rootAlpha && beta == g_rootBeta)
                                : (alpha == -g_rootBeta && beta == -g_rootAlpha);
    if (onPv) {
      AlphaBeta(alpha, beta, depth - 2, ply, extensionFraction, true, false);
      hashMove = bestMove;
    }
  }

  {
    // 12.
    int bestScore = -INFINITE_SCORE;

    // 13. Check: an illegal previous move, or one ply more.
    if (inCheck) {
      if (IsOpponentInCheck()) {
        result = MATE_SCORE - ply;
        bound = BOUND_EXACT;
        goto store;
      }
      baseExtension += CHECK_EXTENSION;
    }

    // 14. Picker.
    picker.position = this;
    picker.moves = moveStack[ply];
    picker.ply = ply;
    picker.next = 0;
    picker.count = 0;
    picker.stage = 1;
    picker.hashMove = hashMove;
    picker.inCheck = inCheck;
    if (hashMove && IsPseudoLegal(hashMove, inCheck)) {
      picker.moves[0] = hashMove;
      picker.count = 1;
    } else {
      if (inCheck) {
        picker.count = GenerateEvasions(picker.moves);
        if (picker.count == 1) singleReply = true;
        picker.stage = 3;
      } else {
        picker.stage = 2;
      }
    }
    picker.singleReply = singleReply;

    // 15. First move.
    CMove move = picker.NextMove();
    if (!move) {
      result = inCheck ? ply - MATE_SCORE : 0;
      bound = BOUND_EXACT;
      goto store;
    }
    if (!inCheck && move.Captured() == KING) {
      result = MATE_SCORE - ply;
      bound = BOUND_EXACT;
      goto store;
    }

    const bool lowMaterialNode = IsLowMaterial(*this);
    const CMove lastMove = moveCount > 0 ? moveHistory[moveCount - 1] : CMove();
    const Bitboard enemyPawns = Pieces(PAWN, them);
    const Bitboard ownPawns = Pieces(PAWN, us);

    // 16. Move loop.
    for (; move; move = picker.NextMove()) {
      // A king capture ends the node: the previous move was illegal. (Only
      // reachable after a hash move; never make a move that removes a king.)
      if (move.Captured() == KING) {
        bestScore = MATE_SCORE - ply;
        best = move;
        result = bestScore;
        bound = BOUND_EXACT;
        goto store;
      }

      int extension = baseExtension;
      bool childRecaptureExtended = false;
      if (extension == 0 && lastMove && lastMove.Captured() != 0 && lastMove.To() == move.To() &&
          !recaptureExtended) {
        extension = RECAPTURE_EXTENSION;
        childRecaptureExtended = true;
      }
      if (move.Piece() == PAWN) {
        const int to = move.To();
        const bool white = us == WHITE_INDEX;
        const Bitboard span = white ? g_whitePassedSpan[to] : g_blackPassedSpan[to];
        const Bitboard front = white ? g_whiteFrontFile[to] : g_blackFrontFile[to];
        if ((enemyPawns & span) == 0 && (ownPawns & front) == 0 &&
            ((PAWN_PUSH_EXTENSION_SQUARE & g_squareMask[to]) != 0 || lowMaterialNode))
          extension += PAWN_PUSH_EXTENSION;
      }
      if (singleReply && inCheck && !anyMoveSearched) extension += SINGLE_REPLY_EXTENSION;

      const int total = ScaleExtension(extension, ply, rootDepth) + extensionFraction;
      int extensionPlies = total / EXTENSION_UNIT;
      const int fraction = total % EXTENSION_UNIT;

      // Futility, decided before the move is made.
      bool prune = false;
      const int a = std::max(bestScore, alpha);
      if (anyMoveSearched && extension == 0 && ply > 3 && a < MATE_BOUND && a > -MATE_BOUND) {
        const int balance = material[us] - material[them];
        int gain = PIECE_VALUE[move.Captured()];
        if (move.Promotion() != 0) gain += PIECE_VALUE[move.Promotion()] - 100;
        const int bar = balance + gain;
        int newDepth = depth + extensionPlies;
        if (newDepth == 4 && a >= bar + FUTILITY_MARGIN_4 && pieceUnits[them] > 3) {
          --extensionPlies;
          newDepth = 3;
        }
        if ((newDepth == 3 && a >= bar + FUTILITY_MARGIN_3) || (newDepth == 2 && a >= bar + FUTILITY_MARGIN_2))
          prune = true;
      }

      const int savedFlags = MakeMove(move);
      g_transpTable.Prefetch(hashKey);
      CountNode();
      int score;
      if (prune && !IsInCheck()) {
        score = -INFINITE_SCORE;
      } else {
        const int childDepth = depth - 1 + extensionPlies;
        if (anyMoveSearched && depth > 0) {
          const int lower = std::max(alpha, bestScore);
          score = -AlphaBeta(-lower - 1, -lower, childDepth, ply + 1, fraction, true, childRecaptureExtended);
          if (score > lower && score < beta)
            score = -AlphaBeta(-beta, -lower, childDepth, ply + 1, fraction, true, childRecaptureExtended);
        } else {
          score = -AlphaBeta(-beta, -std::max(alpha, bestScore), childDepth, ply + 1, fraction, true,
                             childRecaptureExtended);
        }
      }
      UnmakeMove(move, savedFlags);
      anyMoveSearched = true;

      if (score > bestScore) {
        bestScore = score;
        best = move;
        if (score >= beta) {
          result = bestScore;
          bound = BOUND_LOWER;
          goto store;
        }
      }
    }

    // 17.
    if (bestScore > -MATE_BOUND || inCheck) {
      result = bestScore;
      bound = (bestScore > alpha && bestScore < beta) ? BOUND_EXACT : bestScore >= beta ? BOUND_LOWER : BOUND_UPPER;
      goto store;
    }

    // 18. Every move lost to a mate without being in check: is there a legal
    // move at all? If not, stalemate.
    result = 0;
    bound = BOUND_EXACT;
    for (int i = 0; i < picker.count; ++i) {
      const CMove candidate = picker.moves[i];
      const int saved = MakeMove(candidate);
      CountNode();
      const int moverKing = kingSquare[us];
      const bool illegal = moverKing < 0 || IsSquareAttacked(moverKing, sideToMove);
      UnmakeMove(candidate, saved);
      if (!illegal) {
        result = bestScore;
        break;
      }
    }
  }

store:
  // 19. Store and credit the move ordering.
  bestMove = best;
  if (TreeSearchStopped()) return 0;
  g_transpTable.Store(KeyLo(hashKey), KeyHi(hashKey), best, result, std::max(depth, 0), bound, singleReply);
  if (result >= beta && best && best.Captured() == 0 && best.Promotion() == 0) {
    AddHistory(best, depth);
    const CMove killer = g_killer1[ply];
    if (!(killer == best)) {
      g_killer2[ply] = killer;
      g_killer1[ply] = best;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// Quiescence: captures and promotions only, with stand pat and delta pruning.

int CSearchPosition::Quiesce(int alpha, int beta, int ply) {
  // With many queens on the board one capture search can run for seconds,
  // far past the move's time and past a "?", so it polls the stop test too:
  // every QUIESCE_POLL_INTERVAL nodes, as reading the clock at every one
  // costs a tenth of the search's speed. Once stopped it polls at every
  // node, so that each node still open returns at once. The stopped value
  // is never used: AlphaBeta tests again before its store.
  if constexpr (HAS_PARALLEL_ROOT) {
    if (IsPassStopped()) return 0;  // a flag only: cheap at every node
  }
  if (--quiescePollCountdown <= 0) {
    if (TreeSearchStopped()) {
      quiescePollCountdown = 0;
      return 0;
    }
    quiescePollCountdown = QUIESCE_POLL_INTERVAL;
  }
  // Counted with the stand-pat evaluation (after the stop test), so every
  // lazy cut-off belongs to a counted evaluation.
  if constexpr (HAS_LAZY_STATISTICS) ++evaluations;
  const int stand = Evaluate(alpha, beta, ply);
  if (stand >= beta || ply == MAX_PLY) return stand;
  int best = stand;

  CMove* moves = moveStack[ply];
  const int generated = GENERATE_CAPTURES(*this, moves);
  const int us = ColourOf(sideToMove);
  const int them = us == WHITE_INDEX ? BLACK_INDEX : WHITE_INDEX;
  const int threshold = alpha - g_deltaMargin - (material[us] - material[them]);

  // Candidates are compacted in place in the row, keys alongside.
  int keys[MOVE_LIST_SIZE];
  int count = 0;
  for (int i = 0; i < generated; ++i) {
    const CMove move = moves[i];
    if (PIECE_VALUE[move.Promotion()] + PIECE_VALUE[move.Captured()] < threshold) continue;
    if (move.Captured() == KING) return MATE_SCORE - ply;
    const int attacker = PIECE_VALUE[move.Piece()];
    const int victim = PIECE_VALUE[move.Captured()];
    int key;
    if (attacker < victim || (attacker == victim && threshold <= 0)) {
      key = victim;
    } else {
      key = StaticExchange(move.From(), move.To());
      if (key < 0) continue;
    }
    // Stable insertion: a candidate passes only strictly smaller keys.
    int j = count;
    while (j > 0 && keys[j - 1] < key) {
      keys[j] = keys[j - 1];
      moves[j] = moves[j - 1];
      --j;
    }
    keys[j] = key;
    moves[j] = move;
    ++count;
  }

  for (int i = 0; i < count; ++i) {
    const CMove move = moves[i];
    const int saved = MakeMove(move);
    CountNode();
    const int score = -Quiesce(-beta, -std::max(alpha, best), ply + 1);
    UnmakeMove(move, saved);
    if (score > best) {
      if (score >= beta) return score;
      best = score;
    }
  }
  return best;
}
