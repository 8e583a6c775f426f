// Root search: root list, iterative deepening limits, aspiration windows,
// repetition contempt, the stop test and the shared flags, and the bounds of
// the game record when lines are replayed on it.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

#include "core/log.h"
#include "core/move_picker.h"
#include "core/movetext.h"
#include "core/root_search.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

std::uint32_t Lo(HashKey key) { return static_cast<std::uint32_t>(key); }
std::uint32_t Hi(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }

// Returns a root search over `game` in xboard mode, cleared for a new search. The root keeps a raw
// pointer, so `game` must outlive it, and callers still call GenerateRootMoves before Think.
std::unique_ptr<CRootSearch> NewRoot(CPosition& game) {
  auto root = std::make_unique<CRootSearch>();
  root->game = &game;
  root->xboardMode = true;
  root->ClearForSearch();
  return root;
}

std::unique_ptr<CPosition> Game(const char* fen) {
  auto game = std::make_unique<CPosition>();
  EXPECT_TRUE(SetFen(*game, fen)) << fen;
  return game;
}

// --- Root list ------------------------------------------------------------------

TEST(RootMoves, StatusOfThePosition) {
  ResetForSearch();
  struct Case {
    const char* fen;
    int status;
    int count;
  };
  // GenerateRootMoves returns 3 when there are moves to search, 1 when the side to move is mated,
  // 2 on stalemate, and, as the case below shows, 0 for an illegal position; rootMoveCount is the
  // number of legal moves.
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 3, 20},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 1, 0},  // checkmated
      {"k7/8/1Q6/8/8/8/8/7K b - -", 2, 0},      // stalemate
      {"7k/8/8/8/8/8/6r1/7K w - -", 3, 1},      // only Kxg2
  };
  for (const Case& c : cases) {
    auto game = Game(c.fen);
    auto root = NewRoot(*game);
    EXPECT_EQ(root->GenerateRootMoves(), c.status) << c.fen;
    EXPECT_EQ(root->rootMoveCount, c.count) << c.fen;
  }
  // Illegal: the side not to move stands in check. ParseFen refuses such a
  // record, so the check is made by hand on a legal one.
  auto game = Game("4k3/8/8/8/8/8/4R3/4K3 b - -");
  // Black to move while in check from the rook is legal; handing the move to white leaves the side
  // not to move in check.
  game->SetSideToMove(WHITE);
  auto root = NewRoot(*game);
  EXPECT_EQ(root->GenerateRootMoves(), 0);
}

TEST(RootMoves, SingleLegalMove) {
  ResetForSearch();
  auto game = Game("7k/8/8/8/8/8/6r1/7K w - -");
  auto root = NewRoot(*game);
  root->postThinking = true;
  root->xboardMode = false;
  ASSERT_EQ(root->GenerateRootMoves(), 3);
  ::testing::internal::CaptureStdout();
  // With a single legal move, Think(true) answers at once: it prints no thinking output despite
  // postThinking and runs no iteration.
  const CMove move = root->Think(true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(MoveToCoordinates(move), "h1g2");
  EXPECT_EQ(root->iteration, 0);

  // Without shortcuts it is searched like any other.
  auto searched = NewRoot(*game);
  // Think(false) takes no shortcut, so the lone move is still searched through all three
  // iterations.
  searched->iterationLimit = 3;
  ASSERT_EQ(searched->GenerateRootMoves(), 3);
  EXPECT_EQ(MoveToCoordinates(searched->Think(false)), "h1g2");
  EXPECT_EQ(searched->iteration, 3);
}

// --- Iteration limits --------------------------------------------------------------

TEST(Iterations, AtMost32EvenWithTimeLeft) {
  ResetForSearch();
  // Bare kings score 0 at every depth and never reach a mate, so only the cap of 32 iterations
  // ends the search.
  auto game = Game("8/8/4k3/8/8/3K4/8/8 w - -");
  auto root = NewRoot(*game);
  ASSERT_EQ(root->GenerateRootMoves(), 3);
  EXPECT_TRUE(root->Think(false));
  EXPECT_EQ(root->iteration, 32);
  EXPECT_EQ(root->previousScore, 0);
}

TEST(Iterations, MateEndsTheSearch) {
  ResetForSearch();
  auto game = Game("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  auto root = NewRoot(*game);
  ASSERT_EQ(root->GenerateRootMoves(), 3);
  EXPECT_EQ(MoveToCoordinates(root->Think(false)), "a1a8");
  EXPECT_GE(root->previousScore, MATE_BOUND);
  EXPECT_LT(root->iteration, 5);
}

TEST(Iterations, RootNodeCountSaturates) {
  ResetForSearch();
  auto game = Game("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  auto root = NewRoot(*game);
  ASSERT_EQ(root->GenerateRootMoves(), 3);
  // Starting five below INT_MAX, three iterations push the count past the limit; it stays at
  // INT_MAX instead of wrapping negative.
  root->nodes = INT_MAX - 5;
  root->iterationLimit = 3;
  root->Think(false);
  EXPECT_EQ(root->nodes, INT_MAX);
}

// --- Repetitions at the root -------------------------------------------------------

TEST(Contempt, RepetitionEarlyInAGameCostsTheHalfMovesLeft) {
  ResetForSearch();
  auto game = std::make_unique<CPosition>();
  game->SetStartPosition();
  // Ten plies of knight moves; playing f3g1 next brings back a position already seen in the game.
  for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"})
    game->MakeMove(FindLegalMove(*game, text));
  ASSERT_EQ(game->moveCount, 10);
  const CMove back = FindLegalMove(*game, "f3g1");

  // Horizon 80 with moveCount 10 scores the repetition at -(80 - 10) = -70, while horizon 0 scores
  // it as a plain draw. Each case starts from cleared tables, so the first search's entries do not
  // feed the second.
  for (const auto& [horizon, expected] : {std::pair{80, -70}, std::pair{0, 0}}) {
    ResetForSearch();
    game->contemptHorizon = horizon;
    auto root = NewRoot(*game);
    root->iterationLimit = 2;
    ASSERT_EQ(root->GenerateRootMoves(), 3);
    root->Think(false);
    int index = 0;
    while (index < root->rootMoveCount && !(root->rootMoves[index] == back)) ++index;
    ASSERT_LT(index, root->rootMoveCount);
    EXPECT_EQ(root->rootScores[index], expected) << "horizon " << horizon;
  }
}

// --- Aspiration window ----------------------------------------------------------------

TEST(Aspiration, WideningSequence) {
  auto root = std::make_unique<CRootSearch>();
  // Fail low: only the lower end moves, and the easy-move rule ends.
  root->windowAlpha = -20;
  root->windowBeta = 40;
  root->bestScore = -50;
  root->easyMove = true;
  int failCount = 1;
  EXPECT_FALSE(root->WidenAspirationWindow(&failCount));
  EXPECT_EQ(root->windowAlpha, -200);
  EXPECT_EQ(root->windowBeta, 40);
  EXPECT_FALSE(root->easyMove);
  EXPECT_EQ(failCount, 2);
  // A second failure opens the window fully.
  root->bestScore = -250;
  // With failCount at 2, the fall below -200 opens both ends fully.
  EXPECT_FALSE(root->WidenAspirationWindow(&failCount));
  EXPECT_EQ(root->windowAlpha, -INFINITE_SCORE);
  EXPECT_EQ(root->windowBeta, INFINITE_SCORE);
  // Inside: accepted.
  root->bestScore = -250;
  // A score inside the fully open window is accepted, and the call returns true.
  EXPECT_TRUE(root->WidenAspirationWindow(&failCount));

  // Fail high: only the upper end moves, the easy-move rule stays.
  root->windowAlpha = -20;
  root->windowBeta = 40;
  root->bestScore = 60;
  root->easyMove = true;
  failCount = 1;
  // A best score of 60 is above beta 40: beta rises to 60 + 150 = 210, alpha stays at -20, and
  // easyMove is not cleared.
  EXPECT_FALSE(root->WidenAspirationWindow(&failCount));
  EXPECT_EQ(root->windowAlpha, -20);
  EXPECT_EQ(root->windowBeta, 210);
  EXPECT_TRUE(root->easyMove);
}

// Every thinking record in the log follows the window rules: the first
// iteration with the full window, each later one with the last accepted
// score +-30, a first failure widening one end by 150, a second opening it.
TEST(Aspiration, WindowsAsTheyShowInTheLog) {
  ResetForSearch();
  // Any earlier file of this name is removed first, so only this search's records are read.
  const std::string logPath = ::testing::TempDir() + "aspiration_test.log";
  std::remove(logPath.c_str());
  g_logFile.Open(logPath);
  auto game = Game("r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - -");
  auto root = NewRoot(*game);
  root->iterationLimit = 6;
  ASSERT_EQ(root->GenerateRootMoves(), 3);
  root->Think(false);
  g_logFile.Open("");

  std::ifstream in(logPath);
  // Captures depth, score, alpha and beta from each thinking record; all other log lines are
  // skipped.
  const std::regex record(R"(^O: \(\d+\) (\d+) (-?\d+) \d+ \d+ \((-?\d+), (-?\d+)\):.*$)");
  std::string line;
  int records = 0;
  int lastDepth = 0;
  int acceptedScore = 0;
  int expectedAlpha = -INFINITE_SCORE;
  int expectedBeta = INFINITE_SCORE;
  int failures = 0;
  int previousScore = 0;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, record)) continue;
    const int depth = std::stoi(m[1]);
    const int score = std::stoi(m[2]);
    const int alpha = std::stoi(m[3]);
    const int beta = std::stoi(m[4]);
    // The first record of a new depth centres its window on the last score of the previous depth,
    // which is the accepted one; after an accepted 25 the window is -5 to 55.
    if (depth != lastDepth) {
      if (lastDepth > 0) acceptedScore = previousScore;
      expectedAlpha = depth == 1 ? -INFINITE_SCORE : acceptedScore - 30;
      expectedBeta = depth == 1 ? INFINITE_SCORE : acceptedScore + 30;
      failures = 0;
      lastDepth = depth;
    }
    EXPECT_EQ(alpha, expectedAlpha) << line;
    EXPECT_EQ(beta, expectedBeta) << line;
    // A score on or outside either bound counts as a failure. In a -5 to 55 window, a score of -40
    // sets the next alpha to -190; a second failure expects the full window.
    if (score <= alpha || score >= beta) {
      ++failures;
      if (failures == 1 && score <= alpha) expectedAlpha = score - 150;
      else if (failures == 1) expectedBeta = score + 150;
      else expectedAlpha = -INFINITE_SCORE, expectedBeta = INFINITE_SCORE;
    }
    previousScore = score;
    ++records;
  }
  EXPECT_GE(records, 6);
  EXPECT_EQ(lastDepth, 6);
  std::remove(logPath.c_str());
}

// --- Stop test ---------------------------------------------------------------------------

std::atomic<std::int64_t> g_scriptedNow{0};
// Reports whatever time the test has set, so the timer's checks happen at chosen ticks.
std::int64_t ScriptedClock() { return g_scriptedNow.load(); }

TEST(StopTest, DeadlineThirdStopAndPondering) {
  ResetForSearch();
  platform::SetTickSource(&ScriptedClock);
  g_scriptedNow = 1000;
  // Started at 1000 with 3000 to spend, the deadline falls at 4000: the time is not up at 3999 and
  // is up at 4000.
  g_moveTimer.Start(3000);
  g_scriptedNow = 3999;
  EXPECT_FALSE(SearchTimeUp());
  g_scriptedNow = 4000;
  EXPECT_TRUE(SearchTimeUp());

  g_scriptedNow = 1000;
  g_moveTimer.Start(3000);
  // With stopAfterThird, only a third of the budget counts: 1000 + 3000 / 3 = 2000.
  g_moveTimer.stopAfterThird = true;
  g_scriptedNow = 1999;
  EXPECT_FALSE(SearchTimeUp());
  g_scriptedNow = 2000;
  EXPECT_TRUE(SearchTimeUp());

  // Never while pondering, not even with the stop flag.
  g_scriptedNow = 9000;
  g_moveTimer.RequestStop();
  g_thinkingState.SetPondering(true);
  EXPECT_FALSE(SearchTimeUp());
  g_thinkingState.SetPondering(false);
  EXPECT_TRUE(SearchTimeUp());
  g_scriptedNow = 1000;
  // Restarted at 1000, well before the deadline, a stop request alone ends the search.
  g_moveTimer.Start(3000);
  g_moveTimer.RequestStop();
  EXPECT_TRUE(SearchTimeUp());
  // The real clock goes back in place so later tests do not read the scripted time.
  platform::SetTickSource(nullptr);
}

// The input thread raises the stop flag while the main thread searches.
TEST(StopTest, StopFromAnotherThreadEndsTheSearch) {
  ResetForSearch();
  auto game = std::make_unique<CPosition>();
  game->SetStartPosition();
  auto root = NewRoot(*game);
  ASSERT_EQ(root->GenerateRootMoves(), 3);
  // The iteration count staying below the cap of 32 shows that the stop, not the cap, ended the
  // search.
  std::thread input([] {
    platform::SleepMs(50);
    g_moveTimer.RequestStop();
  });
  const CMove move = root->Think(false);
  input.join();
  EXPECT_TRUE(move);
  EXPECT_LT(root->iteration, 32);
}

// A pondering search ignores its deadline until the input thread ends
// pondering.
TEST(StopTest, PonderingOutlivesTheDeadline) {
  ResetForSearch();
  auto game = std::make_unique<CPosition>();
  game->SetStartPosition();
  auto root = NewRoot(*game);
  ASSERT_EQ(root->GenerateRootMoves(), 3);
  // Start(0) puts the deadline in the past, so only pondering keeps the search going. Because
  // `ended` is read before join, it proves Think returned only after pondering ended.
  g_moveTimer.Start(0);
  g_thinkingState.SetPondering(true);
  std::atomic<bool> ended{false};
  std::thread input([&ended] {
    platform::SleepMs(50);
    ended = true;
    g_thinkingState.SetPondering(false);
  });
  root->Think(false);
  const bool endedBeforeReturn = ended.load();
  input.join();
  EXPECT_TRUE(endedBeforeReturn);
  EXPECT_GE(root->iteration, 1);
}

// --- The game record stays inside its arrays ----------------------------------------------

// A king walk of eight distinct positions stored in the table, starting
// from `position`; returns its moves.
std::vector<CMove> StoreKingWalk(const CPosition& position) {
  auto walk = std::make_unique<CPosition>();
  walk->CopyFrom(position);
  // Starting the walk's own record at zero keeps its MakeMove writes inside the arrays, even when
  // the given position's record is nearly full.
  walk->moveCount = 0;  // the walk itself needs room in its own record
  walk->keyHistory[0] = walk->hashKey;
  std::vector<CMove> moves;
  for (const char* text : {"e1d1", "e8d8", "d1c1", "d8c8", "c1b1", "c8b8", "b1a1", "b8a8"}) {
    const CMove move = FindLegalMove(*walk, text);
    EXPECT_TRUE(move) << text;
    // Each position of the walk is stored with the move played from it, so the table holds an
    // eight-move line starting at `position`.
    g_transpTable.Store(Lo(walk->hashKey), Hi(walk->hashKey), move, 0, 1, BOUND_EXACT, false);
    walk->MakeMove(move);
    moves.push_back(move);
  }
  return moves;
}

// A game record filled up to three entries before the end of its arrays,
// with sentinels where a write past keyHistory would land.
std::unique_ptr<CPosition> NearlyFullGame() {
  auto game = Game("4k3/8/8/8/8/8/8/4K3 w - -");
  // With only three entries left before HISTORY_SIZE, an eight-move line replayed on this record
  // would run past its arrays unless the replay stops.
  game->moveCount = HISTORY_SIZE - 3;
  for (int i = 0; i < game->moveCount; ++i) {
    game->moveHistory[i] = CMove::Make(Sq("a2"), Sq("a3"), PAWN);
    game->flagsHistory[i] = 0;
    game->keyHistory[i] = 0;
  }
  // The current key goes at index moveCount, where the record's next position belongs.
  game->keyHistory[game->moveCount] = game->hashKey;
  return game;
}

void ExpectRecordIntact(const CPosition& game, HashKey key) {
  EXPECT_EQ(game.moveCount, HISTORY_SIZE - 3);
  EXPECT_EQ(game.hashKey, key);
  EXPECT_EQ(game.moveHistory[0], CMove::Make(Sq("a2"), Sq("a3"), PAWN));
  EXPECT_EQ(game.moveHistory[1], CMove::Make(Sq("a2"), Sq("a3"), PAWN));
}

TEST(GameRecordBounds, HashLineWalkStopsAtTheEnd) {
  ResetForSearch();
  auto game = NearlyFullGame();
  const HashKey key = game->hashKey;
  StoreKingWalk(*game);
  const int index = g_transpTable.Probe(Lo(key), Hi(key));
  ASSERT_GE(index, 0);
  // Following the stored line of eight distinct positions finds no repeat, and the replay leaves
  // the record as it was.
  EXPECT_FALSE(game->HashLineRepeats(index));
  ExpectRecordIntact(*game, key);
}

TEST(GameRecordBounds, PvTextStopsAtTheEnd) {
  ResetForSearch();
  auto game = NearlyFullGame();
  const HashKey key = game->hashKey;
  const std::vector<CMove> walk = StoreKingWalk(*game);
  auto root = NewRoot(*game);
  const std::string text = root->BuildPvText(1, walk[0]);
  // Only two of the eight stored moves fit in the entries left, so the text ends after Kd8.
  EXPECT_EQ(text, "1. Kd1 Kd8");
  ExpectRecordIntact(*game, key);
}

TEST(GameRecordBounds, StoredPvStopsAtTheEnd) {
  ResetForSearch();
  auto game = NearlyFullGame();
  const HashKey key = game->hashKey;
  const std::vector<CMove> walk = StoreKingWalk(*game);
  // Clearing the table leaves only the entries that StorePvInTransp writes.
  g_transpTable.Clear();
  g_lastPv = walk;
  StorePvInTransp(*game);
  ExpectRecordIntact(*game, key);
  EXPECT_GE(g_transpTable.Probe(Lo(key), Hi(key)), 0);
  auto after = std::make_unique<CPosition>();
  after->CopyFrom(*game);
  after->moveCount = 0;
  after->keyHistory[0] = after->hashKey;
  for (int i = 0; i < 3; ++i) after->MakeMove(walk[i]);
  // The PV is stored only as far as the record has room, so the position after three walk moves
  // has no entry.
  EXPECT_LT(g_transpTable.Probe(Lo(after->hashKey), Hi(after->hashKey)), 0);
}

TEST(HashLine, RepeatingLineIsFound) {
  ResetForSearch();
  auto game = Game("4k3/8/8/8/8/8/8/4K3 w - -");
  auto walk = std::make_unique<CPosition>();
  walk->CopyFrom(*game);
  // Four king moves lead back to the start, so the stored line returns to its first position.
  for (const char* text : {"e1d1", "e8d8", "d1e1", "d8e8"}) {
    const CMove move = FindLegalMove(*walk, text);
    g_transpTable.Store(Lo(walk->hashKey), Hi(walk->hashKey), move, 0, 1, BOUND_EXACT, false);
    walk->MakeMove(move);
  }
  const HashKey key = game->hashKey;
  EXPECT_TRUE(game->HashLineRepeats(g_transpTable.Probe(Lo(key), Hi(key))));
  EXPECT_EQ(game->hashKey, key);
  EXPECT_EQ(game->moveCount, 0);
  // An index of -1, meaning no entry, gives false.
  EXPECT_FALSE(game->HashLineRepeats(-1));
}

// --- Between searches ----------------------------------------------------------------------

TEST(ResetTables, LastPvGoesBackIntoTheTable) {
  ResetForSearch();
  auto game = std::make_unique<CPosition>();
  game->SetStartPosition();
  const CMove e4 = FindLegalMove(*game, "e2e4");
  // e4 is both the last move played and the first PV move, so the stored line starts with e5 at
  // the current position.
  game->MakeMove(e4);  // the move just played leads the PV
  auto walk = std::make_unique<CPosition>();
  walk->CopyFrom(*game);
  const CMove e5 = FindLegalMove(*walk, "e7e5");
  walk->MakeMove(e5);
  const CMove nf3 = FindLegalMove(*walk, "g1f3");
  g_lastPv = {e4, e5, nf3};
  g_killer1[3] = nf3;
  g_historyTable[1][2] = 7;
  const int generation = g_transpTable.generation;

  ResetSearchTables(*game, true);
  // The generation counts modulo 16.
  EXPECT_EQ(g_transpTable.generation, (generation + 1) % 16);
  EXPECT_EQ(g_killer1[3], CMove());
  EXPECT_EQ(g_historyTable[1][2], 0);
  const int first = g_transpTable.Probe(Lo(game->hashKey), Hi(game->hashKey));
  ASSERT_GE(first, 0);
  EXPECT_EQ(g_transpTable.GetMove(first), e5);
  EXPECT_EQ(g_transpTable.Entry(first).depth, 0);
  EXPECT_EQ(g_transpTable.Entry(first).Bound(), BOUND_EXACT);
  const int second = g_transpTable.Probe(Lo(walk->hashKey), Hi(walk->hashKey));
  ASSERT_GE(second, 0);
  EXPECT_EQ(g_transpTable.GetMove(second), nf3);
  // Storing the PV replays it without leaving moves in the game record.
  EXPECT_EQ(game->moveCount, 1);
}

}  // namespace
