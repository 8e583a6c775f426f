// The root of the search: iterative deepening with aspiration windows over
// the root moves, the engine's time rules that depend on the search (mate
// found, easy move, extra time for a falling score), and the thinking
// output (thinking_output.cpp).
//
// The opening book, the built-in hints and the tablebase root choice belong
// to the driver and the tablebase code; they plug in through CRootHooks so
// that the core never depends on them.
#pragma once

#include <cstdint>
#include <string>

#include "core/move.h"
#include "core/position.h"
#include "core/release.h"
#include "core/search.h"
#include "platform/spinlock.h"

inline constexpr int ASPIRATION_WINDOW = 30;
inline constexpr int ASPIRATION_WIDEN = 150;
inline constexpr int EASY_MOVE_LEAD = 200;
inline constexpr int EXTRA_TIME_SCORE_DROP = 50;
// Longest principal variation shown, root move included.
inline constexpr int MAX_PV_MOVES = 32;

enum RootMoveState : int { ROOT_MOVE_OPEN = 0, ROOT_MOVE_BUSY = 1, ROOT_MOVE_DONE = 2 };

// Printed on the console after every finished root move.
extern char g_progressChar;

class CRootSearch;

// Score, for the side to move in `game`, of a root move that repeats an
// earlier position: a repetition within the first contemptHorizon
// half-moves of a game costs the half-moves still left before it, later
// ones are a draw. 2.76 knows no such cost: a repetition is simply 0.
int RootRepetitionScore(const CPosition& game);

// Installed by the driver (book, hints) and the tablebase code. A null hook
// answers "no move" or weight 0.
struct CRootHooks {
  CMove (*chooseBookMove)(CRootSearch& root) = nullptr;
  CMove (*chooseTablebaseMove)(CRootSearch& root) = nullptr;
  // Book weight of the position after `move` (key `keyAfter`) from the root
  // position `rootKey`, hints and book exclusions already applied.
  int (*bookWeight)(const CRootSearch& root, HashKey rootKey, CMove move, HashKey keyAfter) = nullptr;
};

class CRootSearch {
 public:
  CPosition* game = nullptr;
  CSearchPosition search;  // pre-scoring copy
  std::string statsText;
  std::string windowText;
  std::string pvText;
  std::string tellWord;
  std::string lastThinkingLine;
  int numberOfProcessors = 1;
  int rootMoveCount = 0;
  int movesToGo = 0;
  CMove chosenMove;
  int bestIndex = -1;
  int iteration = 0;  // completed iterations
  int windowAlpha = -INFINITE_SCORE;
  int windowBeta = INFINITE_SCORE;
  int previousScore = 0;
  int bestScore = 0;
  int nodes = 0;  // saturates at the largest int
  int leaves = 0;       // lazy-evaluation statistics of 2.76 to 5.22:
  int evaluations = 0;  // plain sums over the searches of one move
  std::int64_t thinkStartTicks = 0;
  std::int64_t lastStatsTicks = 0;
  int nextRootMove = 0;
  // Parallel root search (releases 4.7 to 6.15): the extra threads' cursor,
  // the book-restricted switch, and the lock of the shared pass state.
  int lastRootMove = 0;
  bool bookRestricted = false;
  platform::SpinLock lock;
  bool xboardMode = false;
  bool postThinking = false;
  bool showDetailedThinking = false;
  bool optimizeTime = false;
  bool useHints = false;
  bool computerOpponent = false;
  bool icsMode = false;
  bool easyMove = false;
  bool probeTablebases = true;
  bool restartPass = false;
  CMove rootMoves[MOVE_LIST_SIZE];
  int rootNodes[MOVE_LIST_SIZE] = {};
  int rootScores[MOVE_LIST_SIZE] = {};
  int bookWeights[MOVE_LIST_SIZE] = {};
  CMove pvMoves[MAX_PV_MOVES];
  int rootMoveState[MOVE_LIST_SIZE] = {};

  CRootHooks hooks;
  // Iterations after which Think stops even with time left. The engine
  // uses MAX_ITERATIONS; the fixed-depth searches of the tests and the
  // bench lower it.
  int iterationLimit = MAX_ITERATIONS;

  // Clears the per-move counters before a search (root list, window, best
  // move and score, node count, easy move).
  void ClearForSearch();

  // 0 illegal position (the side not to move is in check), 1 checkmated,
  // 2 stalemate, 3 legal moves in rootMoves.
  int GenerateRootMoves();
  // The move to play, 0 when there is none. allowShortcuts (the engine's
  // own moves): a single legal move is played at once and the easy-move
  // rule may end the search early.
  CMove Think(bool allowShortcuts);

  void PreScoreRootMoves();
  void SortRootMovesByScore();
  void HashMoveToFront();
  void SearchRootMoves();
  void BestMoveToFront();
  void SortRootMovesByNodes();
  void SortRootMovesByBookWeight();
  bool WidenAspirationWindow(int* failCount);

  // Thinking output (thinking_output.cpp).
  void PrintThinking();
  void FormatStats();
  void FormatWindow();
  void FormatPv();
  std::string BuildPvText(int moveNumber, CMove rootMove);
  void PrintCurrentMove(int index);
  std::string GetTellCommand() const;

 private:
  void AddNodes(int count);
  void MoveToFront(int index);
  bool ConsolePost() const { return postThinking && !xboardMode; }
};

// Pawns with two decimals, right-aligned in ten characters; ten asterisks
// when the text does not fit.
std::string FormatFixed10(double value);
// "+" for a positive score, empty otherwise.
std::string ScoreSign(int score);

// Searches `game` with fresh tables (transposition table, pawn hash,
// history, killers, margins) for `iterations` iterations under an armed
// timer that never runs out, printing nothing. For tests and the bench:
// the result depends only on the position and the iteration count.
// Returns the chosen move (0 when the position has no legal move) and, when
// the pointers are not null, the last completed iteration's score and the
// node count.
CMove SearchFixedIterations(CPosition& game, int iterations, int* score, long long* nodes);
