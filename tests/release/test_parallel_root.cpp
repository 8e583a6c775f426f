// The parallel root search of releases 4.7 to 6.15: how many threads a pass
// starts, how a pass ends (fail high by any worker, fail low of the first
// move in the main thread only), the aspiration window after a failed pass,
// the book-restricted search, the easy move and the extra time, and the
// mates it must find with one thread and with four.
//
// Pass workers are also called directly on the test's thread: that makes
// the end of a pass deterministic. Time rules run under a scripted clock
// with one processor, so that every run repeats exactly.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/movetext.h"
#include "core/root_search.h"
#include "driver/book.h"
#include "driver/book_choice.h"
#include "releases/r6_15/parallel_root.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

constexpr std::int64_t UNLIMITED = std::int64_t{1} << 40;

bool Skip() { return !HAS_PARALLEL_ROOT; }
#define SKIP_WITHOUT_PARALLEL_ROOT() \
  if (Skip()) GTEST_SKIP() << "release " << RELEASE << " has no parallel root search"

struct RootUnderTest {
  std::unique_ptr<CPosition> game = std::make_unique<CPosition>();
  std::unique_ptr<CRootSearch> root = std::make_unique<CRootSearch>();
};

// A root search on `fen` (then `lastMove` played, when given) with its root
// list generated, printing nothing unless `console`.
RootUnderTest MakeRoot(const std::string& fen, int processors, const char* lastMove = nullptr, bool console = false) {
  ResetForSearch();
  g_openingBook.Clear();
  RootUnderTest t;
  EXPECT_TRUE(SetFen(*t.game, fen));
  if (lastMove != nullptr) t.game->MakeMove(FindLegalMove(*t.game, lastMove));
  CRootSearch& root = *t.root;
  root.game = t.game.get();
  root.xboardMode = !console;
  root.postThinking = console;
  root.showDetailedThinking = false;
  root.useHints = false;
  root.numberOfProcessors = processors;
  InstallBookHooks(root.hooks);
  root.ClearForSearch();
  EXPECT_EQ(root.GenerateRootMoves(), 3);
  return t;
}

// The driver's records of the extra threads, bound to `root`.
struct Workers {
  CRootWorker records[MAX_EXTRA_ROOT_THREADS];
  explicit Workers(CRootSearch& root) {
    for (CRootWorker& record : records) {
      record.owner = &root;
      record.worker = &SearchRootMovesBack;
    }
  }
};

void SetWindow(CRootSearch& root, int iteration, int alpha, int beta) {
  root.iteration = iteration;
  root.windowAlpha = alpha;
  root.windowBeta = beta;
  ResetRootPass(root);
}

int CountState(const CRootSearch& root, int state) {
  int n = 0;
  for (int i = 0; i < root.rootMoveCount; ++i) n += root.rootMoveState[i] == state ? 1 : 0;
  return n;
}

int IndexOf(const CRootSearch& root, const char* coordinates) {
  for (int i = 0; i < root.rootMoveCount; ++i) {
    if (MoveToCoordinates(root.rootMoves[i]) == coordinates) return i;
  }
  return -1;
}

void MoveToBack(CRootSearch& root, int index) {
  const CMove move = root.rootMoves[index];
  for (int i = index; i + 1 < root.rootMoveCount; ++i) root.rootMoves[i] = root.rootMoves[i + 1];
  root.rootMoves[root.rootMoveCount - 1] = move;
}

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// White has exactly two legal moves, a2-a3 and a2-a4: the rook on b8 holds
// b1 and b2.
constexpr const char* TWO_MOVES_FEN = "1r5k/8/8/8/8/8/P7/K7 w - -";
// Bxd5 wins a queen for nothing; every other white move leaves the
// material level.
constexpr const char* FREE_QUEEN_FEN = "4k3/pp6/8/3q4/8/8/PP4B1/4K3 w - -";

// --- Threads of a pass -----------------------------------------------------

struct ThreadCase {
  const char* fen;
  int processors;
  int expectedThreads;
};

TEST(ParallelRootPass, StartsOneExtraThreadPerProcessorAndRootMoveBeyondTheFirst) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  const ThreadCase cases[] = {
      {START_FEN, 1, 0}, {START_FEN, 2, 1}, {START_FEN, 4, 3}, {START_FEN, 8, 3},
      {TWO_MOVES_FEN, 4, 1}, {TWO_MOVES_FEN, 1, 0},
  };
  for (const ThreadCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " processors " + std::to_string(c.processors));
    RootUnderTest t = MakeRoot(c.fen, c.processors);
    CRootSearch& root = *t.root;
    SetWindow(root, 1, -INFINITE_SCORE, INFINITE_SCORE);
    Workers workers(root);
    EXPECT_EQ(RunRootPass(root, workers.records), c.expectedThreads);
    // The pass is complete whoever searched what, and each record is ready
    // to start a fresh thread at the next pass.
    EXPECT_EQ(root.movesToGo, 0);
    EXPECT_EQ(CountState(root, ROOT_MOVE_FINISHED), root.rootMoveCount);
    EXPECT_GE(root.bestIndex, 0);
    for (const CRootWorker& record : workers.records) {
      EXPECT_TRUE(record.createNext);
      EXPECT_FALSE(record.thread.joinable());
    }
    EXPECT_EQ(RunRootPass(root, workers.records), c.expectedThreads) << "a second pass starts them afresh";
  }
}

TEST(ParallelRootPass, OneProcessorSearchesEveryMoveFromTheFront) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  RootUnderTest t = MakeRoot(START_FEN, 1, nullptr, true);
  CRootSearch& root = *t.root;
  SetWindow(root, 1, -INFINITE_SCORE, INFINITE_SCORE);
  Workers workers(root);
  ::testing::internal::CaptureStdout();
  RunRootPass(root, workers.records);
  const std::string output = ::testing::internal::GetCapturedStdout();
  // One main-thread mark per move, none of an extra thread.
  EXPECT_EQ(output, std::string(20, '.'));
}

// --- How a pass ends ---------------------------------------------------------

TEST(ParallelRootPass, FailHighInAnExtraThreadEndsThePassForAll) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  RootUnderTest t = MakeRoot(FREE_QUEEN_FEN, 1);
  CRootSearch& root = *t.root;
  const int capture = IndexOf(root, "g2d5");
  ASSERT_GE(capture, 0);
  MoveToBack(root, capture);
  SetWindow(root, 1, -30, 30);

  // The extra thread's first move is the last one: the capture fails high.
  SearchRootMovesBack(root);
  EXPECT_EQ(g_stopPass.load(), 1);
  EXPECT_GE(root.bestScore, root.windowBeta);
  EXPECT_EQ(root.bestIndex, root.rootMoveCount - 1);
  EXPECT_EQ(CountState(root, ROOT_MOVE_FINISHED), 1);
  // The main thread, arriving later, takes nothing more.
  SearchRootMovesFront(root);
  EXPECT_EQ(CountState(root, ROOT_MOVE_FINISHED), 1);
  EXPECT_EQ(root.rootMoveState[0], ROOT_MOVE_FREE);
}

TEST(ParallelRootPass, FailHighByAnyOfFourThreadsEndsThePassOnTheCapture) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  RootUnderTest t = MakeRoot(FREE_QUEEN_FEN, 4);
  CRootSearch& root = *t.root;
  MoveToBack(root, IndexOf(root, "g2d5"));
  // Wide below, so that the main thread's first move does not fail low.
  SetWindow(root, 1, -5000, 30);
  Workers workers(root);
  EXPECT_EQ(RunRootPass(root, workers.records), 3);
  EXPECT_GE(root.bestScore, root.windowBeta);
  EXPECT_EQ(MoveToCoordinates(root.rootMoves[root.bestIndex]), "g2d5");
}

TEST(ParallelRootPass, FirstMoveFailingLowEndsThePassOnlyInTheMainThread) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  RootUnderTest t = MakeRoot(START_FEN, 1);
  CRootSearch& root = *t.root;

  // Every move fails low under this window.
  SetWindow(root, 1, 5000, 5030);
  SearchRootMovesFront(root);
  EXPECT_EQ(g_stopPass.load(), 1);
  EXPECT_EQ(root.bestIndex, 0);
  EXPECT_LE(root.bestScore, root.windowAlpha);
  EXPECT_EQ(CountState(root, ROOT_MOVE_FINISHED), 1);
  // An extra thread that starts only now must not reopen the pass.
  SearchRootMovesBack(root);
  EXPECT_EQ(CountState(root, ROOT_MOVE_FINISHED), 1);
  EXPECT_EQ(CountState(root, ROOT_MOVE_EXTRA), 0);

  SetWindow(root, 1, 5000, 5030);
  SearchRootMovesBack(root);
  EXPECT_EQ(CountState(root, ROOT_MOVE_FINISHED), root.rootMoveCount);
  EXPECT_EQ(root.movesToGo, 0);
  EXPECT_EQ(g_stopPass.load(), 1) << "set once every move is done";
}

// --- The aspiration window after a failed pass ---------------------------

struct ThinkingLine {
  int depth, score, alpha, beta;
};

std::vector<ThinkingLine> ParseThinking(const std::string& output) {
  static const std::regex line(R"((\d+) (-?\d+) \d+ \d+ \((-?\d+), (-?\d+)\):)");
  std::vector<ThinkingLine> lines;
  for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
    lines.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
  }
  return lines;
}

struct SearchRun {
  std::string output;
  CMove move;
  int score = 0;
  int iteration = 0;
  int rootMoveCount = 0;
  bool bookRestricted = false;
  std::int64_t ticks = 0;     // clock readings from the timer's start to the return
  std::int64_t deadline = 0;  // relative to the start of the search's own timer
};

std::atomic<std::int64_t> g_now{0};
std::int64_t SteppingClock() { return g_now.fetch_add(1) + 1; }

// One SearchRootParallel on a console, as the engine runs it.
SearchRun RunSearch(RootUnderTest& t, int iterationLimit, std::int64_t allotment, bool allowShortcut,
                    bool scriptedClock, bool optimizeTime = false) {
  CRootSearch& root = *t.root;
  root.iterationLimit = iterationLimit;
  root.optimizeTime = optimizeTime;
  if (scriptedClock) {
    g_now = 0;
    platform::SetTickSource(&SteppingClock);
  }
  g_moveTimer.Start(allotment);
  const std::int64_t start = g_moveTimer.startTicks;
  ::testing::internal::CaptureStdout();
  SearchRun run;
  run.move = SearchRootParallel(root, allotment, allowShortcut);
  run.output = ::testing::internal::GetCapturedStdout();
  run.ticks = platform::Ticks() - start;
  run.deadline = g_moveTimer.deadline - root.thinkStartTicks;
  platform::SetTickSource(nullptr);
  run.score = root.previousScore;
  run.iteration = root.iteration;
  run.rootMoveCount = root.rootMoveCount;
  run.bookRestricted = root.bookRestricted;
  return run;
}

// Middle-game positions whose scores swing from one depth to the next; each
// release's evaluation makes other passes fail, so together they give every
// release some failed passes to check.
constexpr const char* SWINGING_FENS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - -",
};

TEST(ParallelRootSearch, FailedPassesWidenTheWindowAsTheRulesSay) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  int repeatedPasses = 0;
  for (const int processors : {1, 4})
  for (const char* fen : SWINGING_FENS) {
    SCOPED_TRACE("processors " + std::to_string(processors) + " " + fen);
    RootUnderTest t = MakeRoot(fen, processors, nullptr, true);
    const SearchRun run = RunSearch(t, 7, UNLIMITED, false, false);
    const std::vector<ThinkingLine> lines = ParseThinking(run.output);
    ASSERT_FALSE(lines.empty()) << run.output;
    int fails = 0;
    int previous = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const ThinkingLine& l = lines[i];
      const bool first = i == 0 || lines[i - 1].depth != l.depth;
      if (first) {
        fails = 1;
        if (l.depth == 1) {
          EXPECT_EQ(l.alpha, -INFINITE_SCORE);
          EXPECT_EQ(l.beta, INFINITE_SCORE);
        } else {
          EXPECT_EQ(l.alpha, previous - ASPIRATION_WINDOW) << "depth " << l.depth;
          EXPECT_EQ(l.beta, previous + ASPIRATION_WINDOW) << "depth " << l.depth;
        }
      } else {
        const ThinkingLine& p = lines[i - 1];
        if (fails == 1) {
          if (p.score >= p.beta) {
            EXPECT_EQ(l.alpha, p.alpha);
            EXPECT_EQ(l.beta, p.score + ASPIRATION_WIDEN);
          } else {
            EXPECT_EQ(l.alpha, p.score - ASPIRATION_WIDEN);
            EXPECT_EQ(l.beta, p.beta);
          }
          fails = 2;
        } else {
          EXPECT_EQ(l.alpha, -INFINITE_SCORE);
          EXPECT_EQ(l.beta, INFINITE_SCORE);
        }
      }
      if (l.alpha < l.score && l.score < l.beta) previous = l.score;
    }
    EXPECT_EQ(run.iteration, 7);
    repeatedPasses += static_cast<int>(lines.size()) - 7;
  }
  // More lines than iterations: some passes failed and were repeated, so
  // the widening rules above were exercised.
  EXPECT_GT(repeatedPasses, 0);
}

// --- Book-restricted search ------------------------------------------------

int SearchNodes(const char* fen, int depth, bool bookRestricted, int* score) {
  ResetForSearch();
  auto search = SearchFromFen(fen);
  search->Init(*search, depth, true);
  search->bookRestricted = bookRestricted;
  g_stopPass = 0;
  *score = search->AlphaBeta(-INFINITE_SCORE, INFINITE_SCORE, depth, 0, 0, true, false);
  return search->nodes;
}

TEST(BookRestrictedSearch, NodesOutsideTheBookAreSearchedThreePliesDeep) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  g_openingBook.Clear();
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
  int restrictedScore = 0;
  int plainScore = 0;
  // Outside the book a deep search is a three-ply search.
  const int restricted = SearchNodes(fen, 6, true, &restrictedScore);
  const int three = SearchNodes(fen, 3, false, &plainScore);
  EXPECT_EQ(restricted, three);
  EXPECT_EQ(restrictedScore, plainScore);
  // At most three: shallower searches keep their depth.
  EXPECT_EQ(SearchNodes(fen, 2, true, &restrictedScore), SearchNodes(fen, 2, false, &plainScore));

  // With the root position in the book the root keeps its depth; its
  // children, outside the book, are cut to three plies.
  CPosition position;
  ASSERT_TRUE(SetFen(position, fen));
  for (int i = 0; i < 10; ++i) g_openingBook.AddPosition(position.hashKey);
  g_openingBook.Sort();
  const int rootInBook = SearchNodes(fen, 6, true, &restrictedScore);
  const int full = SearchNodes(fen, 6, false, &plainScore);
  EXPECT_GT(rootInBook, three);
  EXPECT_LT(rootInBook, full);
  g_openingBook.Clear();
}

TEST(BookRestrictedSearch, FromTheFifthMoveTheSearchChoosesAmongTheBookMoves) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  for (const int processors : {1, 4}) {
    SCOPED_TRACE("processors " + std::to_string(processors));
    RootUnderTest t = MakeRoot(START_FEN, processors, nullptr, true);
    CPosition& game = *t.game;
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7"})
      game.MakeMove(FindLegalMove(game, move));
    ASSERT_EQ(game.moveCount / 2, BOOK_SEARCH_FROM_MOVE);
    // Games of the book: the position itself, and after Re1 60 times, d3
    // 30, c3 8 and Qe2 3 (under 5 % of the 101: dropped; the shares are of
    // the 98 left).
    g_openingBook.Clear();
    for (int i = 0; i < 101; ++i) g_openingBook.AddPosition(game.hashKey);
    const std::pair<const char*, int> weights[] = {{"f1e1", 60}, {"d2d3", 30}, {"c2c3", 8}, {"d1e2", 3}};
    for (const auto& [move, count] : weights) {
      const CMove m = FindLegalMove(game, move);
      const int saved = game.MakeMove(m);
      for (int i = 0; i < count; ++i) g_openingBook.AddPosition(game.hashKey);
      game.UnmakeMove(m, saved);
    }
    g_openingBook.Sort();
    t.root->ClearForSearch();
    ASSERT_EQ(t.root->GenerateRootMoves(), 3);

    const SearchRun run = RunSearch(t, MAX_ITERATIONS, UNLIMITED, true, false);
    g_openingBook.Clear();
    EXPECT_NE(run.output.find("Book moves: Re1 (61%, 60), d3 (30%, 30), c3 (8%, 8)\n"), std::string::npos)
        << run.output;
    EXPECT_TRUE(run.bookRestricted);
    EXPECT_EQ(run.rootMoveCount, 3);
    EXPECT_EQ(run.iteration, BOOK_SEARCH_ITERATIONS);
    const std::string chosen = MoveToCoordinates(run.move);
    EXPECT_TRUE(chosen == "f1e1" || chosen == "d2d3" || chosen == "c2c3") << chosen;
  }
}

TEST(BookRestrictedSearch, BeforeTheFifthMoveABookMoveIsPlayedWithoutSearching) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  RootUnderTest t = MakeRoot(START_FEN, 1, nullptr, true);
  CPosition& game = *t.game;
  g_openingBook.Clear();
  const CMove e4 = FindLegalMove(game, "e2e4");
  const int saved = game.MakeMove(e4);
  for (int i = 0; i < 10; ++i) g_openingBook.AddPosition(game.hashKey);
  game.UnmakeMove(e4, saved);
  g_openingBook.Sort();
  t.root->ClearForSearch();
  ASSERT_EQ(t.root->GenerateRootMoves(), 3);
  const SearchRun run = RunSearch(t, MAX_ITERATIONS, UNLIMITED, true, false);
  g_openingBook.Clear();
  EXPECT_EQ(MoveToCoordinates(run.move), "e2e4");
  EXPECT_EQ(run.iteration, 0);
  EXPECT_FALSE(run.bookRestricted);
  EXPECT_NE(run.output.find("Book moves: e4 (100%, 10)"), std::string::npos) << run.output;
}

// --- Time rules, one processor, scripted clock -----------------------------

// After 1. ... Nd5 2. Nxd5 only Qxd5 regains the piece: the easy-move case.
constexpr const char* RECAPTURE_FEN = "rnbqkb1r/ppp2ppp/8/3n4/8/2N5/PPPP1PPP/R1BQKBNR w KQkq -";

SearchRun Recapture(int iterationLimit, std::int64_t allotment, bool allowShortcut) {
  RootUnderTest t = MakeRoot(RECAPTURE_FEN, 1, "c3d5", true);
  return RunSearch(t, iterationLimit, allotment, allowShortcut, true);
}

TEST(ParallelRootTime, EasyMoveComesOnlyFromTheFirstIteration) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  const SearchRun one = Recapture(1, UNLIMITED, true);
  ASSERT_EQ(MoveToCoordinates(one.move), "d8d5");
  const SearchRun two = Recapture(2, UNLIMITED, true);

  // More than a third has gone when the first iteration ends.
  const SearchRun easy = Recapture(MAX_ITERATIONS, one.ticks + 10, true);
  EXPECT_NE(easy.output.find("\nEasy move\n"), std::string::npos) << easy.output;
  EXPECT_EQ(easy.iteration, 1);
  EXPECT_EQ(MoveToCoordinates(easy.move), "d8d5");

  // A third is reached only during the second iteration: the easy move no
  // longer applies (every pass clears it), but the iteration stops at the
  // third of the allotment.
  const std::int64_t allotment = 3 * one.ticks + (two.ticks - one.ticks);
  const SearchRun later = Recapture(MAX_ITERATIONS, allotment, true);
  EXPECT_EQ(later.output.find("Easy move"), std::string::npos) << later.output;
  EXPECT_EQ(later.iteration, 1);
  EXPECT_LT(later.ticks, allotment / 3 + one.ticks);
  EXPECT_EQ(MoveToCoordinates(later.move), "d8d5");

  // Not while pondering or analysing (no shortcuts).
  const SearchRun analysis = Recapture(2, one.ticks + 10, false);
  EXPECT_EQ(analysis.output.find("Easy move"), std::string::npos);
}

// Ticks of each iteration count 1..4 of a position; index 0 unused.
struct IterationProfile {
  std::int64_t ticks[5] = {};
  int score[5] = {};
};

IterationProfile Profile(const char* fen, const char* lastMove) {
  IterationProfile p;
  for (int k = 1; k <= 4; ++k) {
    RootUnderTest t = MakeRoot(fen, 1, lastMove, true);
    const SearchRun run = RunSearch(t, k, UNLIMITED, false, true);
    p.ticks[k] = run.ticks;
    p.score[k] = run.score;
  }
  return p;
}

TEST(ParallelRootTime, FallingScoreGetsOneWholeAllotmentMoreAndTwoMoves) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  const IterationProfile p = Profile(RECAPTURE_FEN, "c3d5");
  int k = 2;
  while (k <= 4 && p.score[k - 1] - p.score[k] < EXTRA_TIME_SCORE_DROP) ++k;
  ASSERT_LE(k, 4) << "the position must show a falling score";
  // Iteration k ends with less than twice its own length left.
  const std::int64_t allotment = p.ticks[k] + (p.ticks[k] - p.ticks[k - 1]) / 2;
  RootUnderTest t = MakeRoot(RECAPTURE_FEN, 1, "c3d5", true);
  const SearchRun run = RunSearch(t, MAX_ITERATIONS, allotment, false, true, true);
  EXPECT_NE(run.output.find("Added extra time = " + IntToString(allotment) + "\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Saved time"), std::string::npos);
  EXPECT_EQ(run.deadline, 2 * allotment);
  EXPECT_EQ(run.rootMoveCount, 2);
  // One more iteration at most, finished or not.
  EXPECT_GE(run.iteration, k);
  EXPECT_LE(run.iteration, k + 1);
}

TEST(ParallelRootTime, SteadyScoreStopsAndReportsTheSavedTime) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  const IterationProfile p = Profile(START_FEN, nullptr);
  int k = 2;
  while (k <= 4 && p.score[k - 1] - p.score[k] >= EXTRA_TIME_SCORE_DROP) ++k;
  ASSERT_LE(k, 4);
  const std::int64_t allotment = p.ticks[k] + (p.ticks[k] - p.ticks[k - 1]) / 2;
  RootUnderTest t = MakeRoot(START_FEN, 1, nullptr, true);
  const SearchRun run = RunSearch(t, MAX_ITERATIONS, allotment, false, true, true);
  EXPECT_EQ(run.output.find("Added extra time"), std::string::npos) << run.output;
  const std::smatch saved = [&] {
    std::smatch m;
    std::regex_search(run.output, m, std::regex(R"(\nSaved time = (\d+)\n)"));
    return m;
  }();
  ASSERT_FALSE(saved.empty()) << run.output;
  EXPECT_GT(std::stoll(saved[1]), 0);
  EXPECT_LT(std::stoll(saved[1]), allotment);
  EXPECT_EQ(run.iteration, k);
  EXPECT_EQ(run.deadline, allotment);
  EXPECT_EQ(run.rootMoveCount, 20);
}

// --- Mates --------------------------------------------------------------------

struct MateCase {
  const char* fen;
  int moves;  // mate in this many moves
};

TEST(ParallelRootSearch, FindsTheSameMatesAsTheSingleThreadSearch) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  const MateCase cases[] = {
      // Scholar's mate: Qxf7#.
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", 1},
      // Back rank: Re8#.
      {"6k1/5ppp/8/8/8/8/5PPP/4R1K1 w - -", 1},
      // King and rook: 1. Kb6 (or Kc7) and mate on the next move.
      {"k7/8/2K5/8/8/8/8/7R w - -", 2},
      // King and rook, one king step further: mate in three.
      {"k7/8/8/3K4/8/8/8/7R w - -", 3},
      // Black to move: the fool's mate, Qh4#.
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -", 1},
  };
  for (const MateCase& c : cases) {
    SCOPED_TRACE(c.fen);
    // The side to move mates at its n-th move: a score two plies lower for
    // every move further away.
    const int expected = MATE_SCORE - 2 * (c.moves - 1);
    CPosition single;
    ASSERT_TRUE(SetFen(single, c.fen));
    int singleScore = 0;
    const CMove singleMove = SearchFixedIterations(single, 2 * c.moves + 2, &singleScore, nullptr);
    ASSERT_TRUE(singleMove);
    EXPECT_EQ(singleScore, expected);
    for (const int processors : {1, 4}) {
      SCOPED_TRACE("processors " + std::to_string(processors));
      RootUnderTest t = MakeRoot(c.fen, processors);
      const SearchRun run = RunSearch(t, 2 * c.moves + 2, UNLIMITED, false, false);
      ASSERT_TRUE(run.move);
      const auto replyScore = [&c](CMove move) {
        CPosition after;
        EXPECT_TRUE(SetFen(after, c.fen));
        after.MakeMove(move);
        int score = 0;
        SearchFixedIterations(after, 2 * c.moves + 2, &score, nullptr);
        return score;
      };
      // Whatever the threads do, the move chosen forces a mate.
      EXPECT_GE(run.score, MATE_BOUND);
      EXPECT_LE(replyScore(run.move), -MATE_BOUND) << MoveToCoordinates(run.move);
      if (processors == 1) {
        // One thread searches exactly as the single-thread search does: the
        // same distance, and a move that mates as fast (the opponent, to
        // move after it, is mated as soon). With more threads the shared
        // table fills in another order on every run, and the cut-offs it
        // gives can settle on a mate a move longer than the shortest (seen
        // about once in fifty runs on a loaded machine): still a forced
        // mate, which is what is checked for them.
        EXPECT_EQ(run.score, expected);
        EXPECT_EQ(replyScore(run.move), replyScore(singleMove)) << MoveToCoordinates(run.move);
      }
    }
  }
}

// What goes to a chess server after each thinking line: the tell line from
// 5.22 on (in ICS mode), a kibitz in 5.0, nothing in 4.7.
TEST(ParallelRootSearch, ServerLinesOfEachRelease) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  RootUnderTest t = MakeRoot(START_FEN, 2);
  t.root->xboardMode = true;
  t.root->postThinking = true;
  t.root->icsMode = HAS_ICS;
  const SearchRun run = RunSearch(t, 2, UNLIMITED, false, false);
  const std::regex kibitz(R"(\ntellics kibitz d=(\d+), n=\d+, t=\d+, v=-?\d+, 1\. \S+)");
  const std::regex tell(R"(\ntellothers \[(\d+)\] \d+\.\d\ds\. [+-]?\d+\.\d\d 1\. \S+)");
  const auto count = [&run](const std::regex& pattern) {
    return std::distance(std::sregex_iterator(run.output.begin(), run.output.end(), pattern), std::sregex_iterator());
  };
  if constexpr (RELEASE == 500) {
    EXPECT_EQ(count(kibitz), 2) << run.output;
    EXPECT_EQ(count(tell), 0) << run.output;
  } else if constexpr (HAS_ICS) {
    // One per iteration, the last once more at the end.
    EXPECT_EQ(count(tell), 3) << run.output;
    EXPECT_EQ(count(kibitz), 0) << run.output;
  } else {
    EXPECT_EQ(count(tell) + count(kibitz), 0) << run.output;
  }
}

TEST(ParallelRootConfiguration, MinusOneMeansTheSystemsProcessorsUpToFour) {
  SKIP_WITHOUT_PARALLEL_ROOT();
  EXPECT_EQ(ResolveNumberOfProcessors(1, 16), 1);
  EXPECT_EQ(ResolveNumberOfProcessors(6, 2), 6) << "any other value is used unchanged";
  EXPECT_EQ(ResolveNumberOfProcessors(AUTO_PROCESSORS, 2), 2);
  EXPECT_EQ(ResolveNumberOfProcessors(AUTO_PROCESSORS, 16), MAX_AUTO_PROCESSORS);
  EXPECT_EQ(ResolveNumberOfProcessors(AUTO_PROCESSORS, 0), 1);
}

}  // namespace
