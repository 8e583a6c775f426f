#include "driver/input_thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/move.h"
#include "core/thinking_state.h"
#include "core/types.h"
#include "driver/queue.h"
#include "platform/clock.h"

namespace {

// Works on the globals the input thread shares with the command loop; each
// test leaves them as it found them (nothing queued, no prediction, no stop).
class InputThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  // As after "new": the thread forgets the reply it let through last.
  static void Clean() {
    HandleInputLine("new");
    DrainQueue();
    g_thinkingState.Reset();
    g_moveTimer.Start(0);
  }
  static void DrainQueue() {
    while (QueuedLine() != "") {
    }
  }
  // The next queued line, or "" when none waits (the queue never holds an
  // empty line).
  static std::string QueuedLine() { return g_commandQueue.HasLine() ? g_commandQueue.Get() : ""; }
  static void Ponder(CMove predicted) {
    g_thinkingState.SetPredictedMove(predicted);
    g_thinkingState.SetPondering(true);
  }
};

TEST_F(InputThreadTest, StopLinesEndTheSearchAndAreQueued) {
  for (const char* line : {"?", "new", "force", "remove", "undo", "exit", "result 1-0 {White mates}"}) {
    SCOPED_TRACE(line);
    Clean();
    Ponder(CMove::Make(E7, E5, PAWN));
    EXPECT_TRUE(HandleInputLine(line));
    EXPECT_TRUE(g_moveTimer.StopRequested());
    EXPECT_FALSE(g_thinkingState.IsPondering());
    EXPECT_EQ(QueuedLine(), line);
  }
}

TEST_F(InputThreadTest, OtherCommandsLeaveTheSearchAlone) {
  Ponder(CMove::Make(E7, E5, PAWN));
  for (const char* line : {"ping 1", "quitx", "usermov", "e2e4 ", "exit now", "time 100"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(HandleInputLine(line));
    EXPECT_EQ(QueuedLine(), line);
  }
  EXPECT_FALSE(g_moveTimer.StopRequested());
  EXPECT_TRUE(g_thinkingState.IsPondering());
}

TEST_F(InputThreadTest, PredictedReplyTurnsPonderingIntoANormalSearch) {
  for (const char* line : {"usermove d7d5", "d7d5"}) {
    SCOPED_TRACE(line);
    Clean();
    Ponder(CMove::Make(D7, D5, PAWN));
    HandleInputLine(line);
    EXPECT_FALSE(g_thinkingState.IsPondering());
    EXPECT_FALSE(g_moveTimer.StopRequested()) << "a hit keeps the search running";
    EXPECT_EQ(QueuedLine(), line);
  }
}

TEST_F(InputThreadTest, AnyOtherMoveStopsTheSearch) {
  Ponder(CMove::Make(G8, F6, KNIGHT));
  HandleInputLine("usermove g8h6");
  EXPECT_FALSE(g_thinkingState.IsPondering());
  EXPECT_TRUE(g_moveTimer.StopRequested());
  EXPECT_EQ(QueuedLine(), "usermove g8h6");

  Clean();  // thinking on its own time: a move makes it move now
  HandleInputLine("b8c6");
  EXPECT_TRUE(g_moveTimer.StopRequested());
  EXPECT_EQ(QueuedLine(), "b8c6");
}

TEST_F(InputThreadTest, EmptyLineStandsForThePredictedReplyOnlyOnce) {
  Ponder(CMove::Make(C7, C8, PAWN, 0, QUEEN));
  HandleInputLine("");
  EXPECT_FALSE(g_thinkingState.IsPondering());
  EXPECT_FALSE(g_moveTimer.StopRequested());
  EXPECT_EQ(QueuedLine(), "c7c8q");
  // The prediction is still set until the command loop takes the move; a
  // second empty line must not queue it again for the next position.
  HandleInputLine("");
  EXPECT_EQ(QueuedLine(), "");
  EXPECT_TRUE(g_moveTimer.StopRequested());
}

TEST_F(InputThreadTest, EmptyLineWithoutPredictionAsksForAMoveNow) {
  HandleInputLine("");
  EXPECT_TRUE(g_moveTimer.StopRequested());
  EXPECT_EQ(QueuedLine(), "");
  HandleInputLine("usermove");
  EXPECT_EQ(QueuedLine(), "usermove");
}

TEST_F(InputThreadTest, AnOverlongLineStopsNothingAndIsQueuedAsItCame) {
  // Cut to one character over the bound, as the reader hands it over.
  for (const char* start : {"?", "result 1-0", "usermove d7d5", "d7d5", "setboard ", "quit"}) {
    SCOPED_TRACE(start);
    Clean();
    Ponder(CMove::Make(D7, D5, PAWN));
    g_thinkingState.SetAnalyzing(true);
    std::string line = start;
    line.resize(MAX_INPUT_LINE_LENGTH + 1, ' ');
    EXPECT_TRUE(HandleInputLine(line));
    g_thinkingState.SetAnalyzing(false);
    EXPECT_FALSE(g_moveTimer.StopRequested());
    EXPECT_TRUE(g_thinkingState.IsPondering());
    EXPECT_EQ(QueuedLine(), line);
    EXPECT_EQ(ShownLine(line), line.substr(0, OVERLONG_LINE_SHOWN) + "...");
  }
  std::string longest(MAX_INPUT_LINE_LENGTH, 'x');
  EXPECT_FALSE(IsOverlongLine(longest));
  EXPECT_EQ(ShownLine(longest), longest);
}

TEST_F(InputThreadTest, SetboardStopsOnlyARunningAnalysis) {
  const std::string line = "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
  HandleInputLine(line);
  EXPECT_FALSE(g_moveTimer.StopRequested()) << "a game search goes on";
  EXPECT_EQ(QueuedLine(), line);

  g_thinkingState.SetAnalyzing(true);
  HandleInputLine(line);
  g_thinkingState.SetAnalyzing(false);
  EXPECT_TRUE(g_moveTimer.StopRequested());
  EXPECT_EQ(QueuedLine(), line);
}

TEST_F(InputThreadTest, LinesThatEndAnAnalysis) {
  const struct {
    const char* line;
    bool ends;
  } cases[] = {
      {"?", true},       {"exit", true},           {"new", true},          {"undo", true},
      {"e2e4", true},    {"usermove e7e8q", true}, {"setboard 8/8", true}, {"ping 1", false},
      {"post", false},   {"otim 100", false},      {"analyze", false},     {"e2e4 ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EndsAnalysis(c.line), c.ends) << c.line;
}

TEST_F(InputThreadTest, ResultWaitsForAnEarlierStopToBeTakenUp) {
  HandleInputLine("?");
  EXPECT_EQ(QueuedLine(), "?");
  const auto start = platform::Ticks();
  HandleInputLine("result 1/2-1/2");
  EXPECT_GE(platform::Ticks() - start, 1000);
  EXPECT_EQ(QueuedLine(), "result 1/2-1/2");
}

// Quit is for good: it runs in a child process.
TEST(InputThreadDeathTest, QuitIsQueuedTwiceAndStopsEverything) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        g_thinkingState.SetPondering(true);
        g_moveTimer.Start(100000);
        bool goOn = HandleInputLine("quit");
        bool ok = !goOn && g_thinkingState.IsQuitRequested() && !g_thinkingState.IsPondering() &&
                  g_moveTimer.StopRequested() && g_commandQueue.Get() == "quit" &&
                  g_commandQueue.Get() == "quit";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
