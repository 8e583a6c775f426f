#include "core/thinking_state.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr CMove kE7E5 = CMove::Make(52, 36, 1);
constexpr CMove kG1F3 = CMove::Make(6, 21, 2);

TEST(ThinkingStateTest, ResetAndClearPonderMoves) {
  CThinkingState state;
  state.SetPredictedMove(kE7E5);
  state.SetPonderBestMove(kG1F3);
  state.SetPondering(true);
  EXPECT_TRUE(state.IsPondering());
  EXPECT_EQ(state.GetPredictedMove(), kE7E5);
  EXPECT_EQ(state.GetPonderBestMove(), kG1F3);

  state.ClearPonderMoves();
  EXPECT_TRUE(state.GetPredictedMove().IsNull());
  EXPECT_TRUE(state.GetPonderBestMove().IsNull());
  EXPECT_TRUE(state.IsPondering()) << "clearing the moves leaves pondering alone";

  state.SetPredictedMove(kE7E5);
  state.Reset();
  EXPECT_TRUE(state.GetPredictedMove().IsNull());
  EXPECT_FALSE(state.IsPondering());
}

TEST(ThinkingStateTest, QuitEndsPonderingAndOutlivesReset) {
  CThinkingState state;
  CMoveTimer timer;
  state.SetPondering(true);
  state.RequestQuit(timer);
  EXPECT_TRUE(state.IsQuitRequested());
  EXPECT_FALSE(state.IsPondering());
  EXPECT_TRUE(timer.StopRequested()) << "the running search ends";

  state.SetPondering(true);
  EXPECT_FALSE(state.IsPondering()) << "no pondering once quit was read";
  state.Reset();  // "new" queued before "quit"
  EXPECT_TRUE(state.IsQuitRequested());
  state.SetPondering(true);
  EXPECT_FALSE(state.IsPondering());
}

TEST(MoveTimerTest, StartArmsTheTimerAndClearsTheStopFlags) {
  CMoveTimer timer;
  timer.RequestStop();
  timer.stopAfterThird = true;
  timer.iterationStart = 77;
  timer.Start(2500);
  EXPECT_FALSE(timer.StopRequested());
  EXPECT_FALSE(timer.stopAfterThird.load());
  EXPECT_EQ(timer.allotment, 2500);
  EXPECT_EQ(timer.deadline, timer.startTicks + 2500);
  EXPECT_EQ(timer.iterationStart, 0);
}

// Runs in a child process: it leaves quit requested in the global state that
// every search of the process polls.
TEST(MoveTimerDeathTest, SearchStartedAfterQuitIsStoppedAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        g_thinkingState.RequestQuit(g_moveTimer);
        g_moveTimer.Start(1000);
        std::exit(g_moveTimer.StopRequested() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A tool command's searches run to their end whether quit was read before
// the tool began or while it runs; once the tool is over, quit ends the next
// search (an analysis resumed after the tool) again at once.
TEST(MoveTimerDeathTest, QuitLeavesToolSearchesAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool quitBeforeTool : {true, false}) {
    EXPECT_EXIT(
        {
          if (quitBeforeTool) g_thinkingState.RequestQuit(g_moveTimer);
          g_thinkingState.SetToolRunning(true);
          g_moveTimer.Start(1000);
          if (!quitBeforeTool) g_thinkingState.RequestQuit(g_moveTimer);
          bool ok = !g_moveTimer.StopRequested() && g_thinkingState.IsQuitRequested();
          g_moveTimer.Start(1000);
          ok = ok && !g_moveTimer.StopRequested();
          g_moveTimer.RequestStop();  // another stop line still ends one search
          ok = ok && g_moveTimer.StopRequested();
          g_thinkingState.SetToolRunning(false);
          g_moveTimer.Start(1000);
          std::exit(ok && g_moveTimer.StopRequested() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << (quitBeforeTool ? "quit before the tool" : "quit during the tool");
  }
}

}  // namespace
