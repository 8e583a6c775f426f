// The root search's own time rules under a scripted clock that advances one
// millisecond per reading: the easy move and the extra time for a falling
// score. The clock makes every run repeatable, so a first run measures how
// long the iterations take and a second run sets the allotment around them.
#include <gtest/gtest.h>

#include "core/movetext.h"
#include "core/root_search.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

std::int64_t g_now = 0;
std::int64_t SteppingClock() { return ++g_now; }

// After 1. ... Nd5 2. Nxd5 (the game's last move) only Qxd5 regains the
// piece: the easy-move case. Its second iteration also scores more than 50
// below the first.
constexpr const char* RECAPTURE_FEN = "rnbqkb1r/ppp2ppp/8/3n4/8/2N5/PPPP1PPP/R1BQKBNR w KQkq -";

struct RunResult {
  std::string output;
  std::string move;
  int iteration = 0;
  int score = 0;
  std::int64_t ticks = 0;     // clock readings from the timer's start to the return
  std::int64_t deadline = 0;  // relative to the timer's start
};

RunResult SearchUnderClock(const char* fen, const char* lastMove, bool allowShortcuts, int iterationLimit,
              std::int64_t allotment) {
  ResetForSearch();
  auto game = std::make_unique<CPosition>();
  EXPECT_TRUE(SetFen(*game, fen));
  if (lastMove != nullptr) game->MakeMove(FindLegalMove(*game, lastMove));
  auto root = std::make_unique<CRootSearch>();
  root->game = game.get();
  root->xboardMode = false;
  root->postThinking = true;
  root->optimizeTime = true;
  root->iterationLimit = iterationLimit;
  root->ClearForSearch();
  EXPECT_EQ(root->GenerateRootMoves(), 3);

  g_now = 0;
  platform::SetTickSource(&SteppingClock);
  g_moveTimer.Start(allotment);
  const std::int64_t start = g_moveTimer.startTicks;
  ::testing::internal::CaptureStdout();
  const CMove move = root->Think(allowShortcuts);
  RunResult result;
  result.output = ::testing::internal::GetCapturedStdout();
  result.ticks = g_now - start;
  result.deadline = g_moveTimer.deadline - start;
  platform::SetTickSource(nullptr);
  result.move = MoveToCoordinates(move);
  result.iteration = root->iteration;
  result.score = root->previousScore;
  return result;
}

constexpr std::int64_t UNLIMITED = std::int64_t{1} << 40;

TEST(EasyMove, RecaptureStopsOnceAThirdHasPassed) {
  // The first iteration alone, measured.
  const RunResult first = SearchUnderClock(RECAPTURE_FEN, "c3d5", true, 1, UNLIMITED);
  ASSERT_EQ(first.move, "d8d5");
  // Allot twice that: a third has passed when the first iteration ends.
  const RunResult run = SearchUnderClock(RECAPTURE_FEN, "c3d5", true, MAX_ITERATIONS, 2 * first.ticks);
  EXPECT_EQ(run.move, "d8d5");
  EXPECT_EQ(run.iteration, 1);
  EXPECT_NE(run.output.find("\nEasy move\n"), std::string::npos) << run.output;

  // Without shortcuts (analysis) the rule is off.
  const RunResult analysis = SearchUnderClock(RECAPTURE_FEN, "c3d5", false, 2, 2 * first.ticks);
  EXPECT_EQ(analysis.output.find("Easy move"), std::string::npos);
}

TEST(ExtraTime, FallingScoreGetsThreeQuartersMoreOnce) {
  const RunResult one = SearchUnderClock(RECAPTURE_FEN, "c3d5", false, 1, UNLIMITED);
  const RunResult two = SearchUnderClock(RECAPTURE_FEN, "c3d5", false, 2, UNLIMITED);
  ASSERT_GE(one.score - two.score, EXTRA_TIME_SCORE_DROP) << "the position must show a falling score";
  // The second iteration ends with less than twice its own duration left.
  const std::int64_t allotment = two.ticks + (two.ticks - one.ticks) / 2;
  const RunResult run = SearchUnderClock(RECAPTURE_FEN, "c3d5", false, MAX_ITERATIONS, allotment);
  const std::int64_t extra = allotment * 3 / 4;
  EXPECT_NE(run.output.find("Added extra time = " + IntToString(extra) + "\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.deadline, allotment + extra);
  // Exactly one more iteration may follow, finished or not.
  EXPECT_GE(run.iteration, 2);
  EXPECT_LE(run.iteration, 3);
}

TEST(ExtraTime, SteadyScoreStopsInsteadOfStartingAnIteration) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  const RunResult two = SearchUnderClock(start, nullptr, false, 2, UNLIMITED);
  const RunResult three = SearchUnderClock(start, nullptr, false, 3, UNLIMITED);
  ASSERT_LT(two.score - three.score, EXTRA_TIME_SCORE_DROP);
  const std::int64_t allotment = three.ticks + (three.ticks - two.ticks) / 2;
  const RunResult run = SearchUnderClock(start, nullptr, false, MAX_ITERATIONS, allotment);
  EXPECT_EQ(run.output.find("Added extra time"), std::string::npos);
  EXPECT_EQ(run.iteration, 3);
  EXPECT_EQ(run.deadline, allotment);
  EXPECT_EQ(run.move, three.move);
}

}  // namespace
