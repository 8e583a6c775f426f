/*
 * Tests the engine's command handlers, which share g_thinkingState, a global holding the predicted
 * reply and the ponder answer. Each fixture engine is set to xboard and force mode, plays 1. e4,
 * and then has a prediction stored. The cases check that any change of position or game clears
 * that prediction. Refused moves, set-ups and moves past a full record must leave the position and
 * mode alone. Undo, new and the clock commands must set the expected fields, and a quit already
 * requested must survive a new game. TearDown resets the global state because it outlives every
 * engine.
 */
#include "driver/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/move.h"
#include "core/thinking_state.h"
#include "core/tables.h"
#include "core/types.h"

namespace {

// The predicted reply to 1. e4, and the answer prepared for it.
constexpr CMove kPredicted = CMove::Make(E7, E5, PAWN);
constexpr CMove kPonderAnswer = CMove::Make(G1, F3, KNIGHT);

// An engine in force mode, quiet (xboard mode), that has just "moved" 1. e4
// and predicts 1... e5 with a ready answer.
class EngineHandlerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTables(); }
  void SetUp() override { Prepare(engine); }
  static void Prepare(CEngine& e) {
    e.xboardMode = true;
    // Force mode is entered before the move so the engine does not reply to it.
    e.EnterForceMode();
    e.UserMove("e2e4");
    ASSERT_EQ(e.position.moveCount, 1);
    // The prediction is stored after the move, because a user move outside play mode clears it.
    Predict();
  }
  // The global state outlives each engine, so it is reset to keep a prediction or quit flag from
  // reaching the next test.
  void TearDown() override { g_thinkingState.Reset(); }
  static void Predict() {
    g_thinkingState.SetPredictedMove(kPredicted);
    g_thinkingState.SetPonderBestMove(kPonderAnswer);
  }
  static bool PredictionCleared() {
    return g_thinkingState.GetPredictedMove().IsNull() && g_thinkingState.GetPonderBestMove().IsNull();
  }
  CEngine engine;
};

TEST_F(EngineHandlerTest, EveryChangeOfPositionOrGameDropsThePrediction) {
  struct Case {
    const char* name;
    void (*run)(CEngine&);
  };
  const Case cases[] = {
      {"force", [](CEngine& e) { e.EnterForceMode(); }},
      {"undo", [](CEngine& e) { e.UndoMove(); }},
      {"remove", [](CEngine& e) { e.RemoveMoves(); }},
      {"new", [](CEngine& e) {
         e.NewGame();
         e.EnterForceMode();
       }},
      {"setboard", [](CEngine& e) { EXPECT_TRUE(e.SetBoard("4k3/8/8/8/8/8/8/4K3", "b", "-", "-")); }},
      {"white", [](CEngine& e) { e.SetWhiteToMove(); }},
      {"black", [](CEngine& e) { e.SetBlackToMove(); }},
      {"easy", [](CEngine& e) { e.DisablePondering(); }},
      {"another move", [](CEngine& e) { e.UserMove("d7d5"); }},
      {"the predicted move outside play mode", [](CEngine& e) { e.UserMove("e7e5"); }},
  };
  // Each case uses a fresh engine so that one command's effect cannot mask another's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = std::make_unique<CEngine>();
    Prepare(*fresh);
    c.run(*fresh);
    EXPECT_TRUE(PredictionCleared());
  }
}

TEST_F(EngineHandlerTest, RefusedMovesChangeNothing) {
  const std::string before = engine.position.GetFen();
  // With black to move, e2e4 is white's move; the next four are illegal here, and e7e5e is not
  // move text. The position must stay the same each time.
  for (const char* text : {"e2e4", "e7e6x", "e8e7", "a7a5q", "d8h4", "e7e5e"}) {
    SCOPED_TRACE(text);
    Predict();
    engine.UserMove(text);  // the first five are not legal here, the last no move text
    EXPECT_EQ(engine.position.GetFen(), before);
  }
}

TEST_F(EngineHandlerTest, FullGameRecordRefusesFurtherMoves) {
  engine.SetBoard("4k3/8/8/8/8/8/8/R3K3", "w", "-", "-");
  const char* shuffle[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
  // Rook and king shuffle back and forth, repeating positions, until the record holds
  // MAX_GAME_PLIES; every move up to that point must be accepted.
  for (int i = 0; engine.position.moveCount < MAX_GAME_PLIES; ++i) {
    engine.UserMove(shuffle[i % 4]);
    ASSERT_EQ(engine.position.moveCount, i + 1);
  }
  engine.UserMove("a1a2");
  EXPECT_EQ(engine.position.moveCount, MAX_GAME_PLIES);
  // Nor does the engine move; the game and the mode stay as they were.
  const std::string before = engine.position.GetFen();
  engine.Go();
  EXPECT_EQ(engine.position.moveCount, MAX_GAME_PLIES);
  EXPECT_EQ(engine.position.GetFen(), before);
  EXPECT_EQ(engine.mode, MODE_FORCE);
  // Undo still works on a full record and brings the count one below the limit.
  engine.UndoMove();
  EXPECT_EQ(engine.position.moveCount, MAX_GAME_PLIES - 1);
}

// A refused set-up keeps the game, its record and the mode; an accepted one
// yields a root list that holds every move, the largest included.
TEST_F(EngineHandlerTest, SetboardTakesOnlyPositionsAGameCanReach) {
  const struct {
    const char* name;
    const char* placement;
    const char* side;
    int rootMoves;  // legal moves when accepted, -1 when refused
  } cases[] = {
      {"bad letter", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX", "w", -1},
      {"short placement", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP", "w", -1},
      {"21 queens, 267 pseudo-legal moves", "BQQQQQQB/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/BR5Q/kBQQQKQB", "w", -1},
      {"17 men", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKBNR", "w", -1},
      {"nine white pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3", "w", -1},
      {"nine black pawns", "4k3/pppppppp/7p/8/8/8/8/4K3", "b", -1},
      {"second queen beside eight pawns", "4k3/8/8/8/8/8/PPPPPPPP/2QQK3", "w", -1},
      {"third black knight beside eight pawns", "nnn1k3/pppppppp/8/8/8/8/8/4K3", "b", -1},
      {"trailing slash", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/", "w", 20},
      {"three bishops beside seven pawns", "4k3/8/8/8/8/8/1PPPPPPP/1BB1KB2", "b", 5},
      {"218 legal moves", "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1", "w", 218},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = std::make_unique<CEngine>();
    Prepare(*fresh);
    const std::string before = fresh->position.GetFen();
    const bool accepted = fresh->SetBoard(c.placement, c.side, "-", "-");
    // A set-up is accepted only when the case gives a root move count. The mode stays force either
    // way.
    EXPECT_EQ(accepted, c.rootMoves >= 0);
    EXPECT_EQ(fresh->mode, MODE_FORCE);
    if (!accepted) {
      EXPECT_EQ(fresh->position.GetFen(), before);
      EXPECT_EQ(fresh->position.moveCount, 1);
      continue;
    }
    fresh->PrepareRootSearch();
    EXPECT_EQ(fresh->rootSearch.GenerateRootMoves(), 3);
    // The root list must hold every legal move, up to 218 in the largest case.
    EXPECT_EQ(fresh->rootSearch.rootMoveCount, c.rootMoves);
  }
}

TEST_F(EngineHandlerTest, UndoInPlayModeGoesToForceModeAndFlipsTheColour) {
  engine.mode = MODE_PLAY;
  const bool white = engine.engineIsWhite;
  // In play mode, undo takes back one ply, switches to force mode and flips the engine's colour.
  // With nothing left, the second undo changes neither.
  engine.UndoMove();
  EXPECT_EQ(engine.mode, MODE_FORCE);
  EXPECT_NE(engine.engineIsWhite, white);
  EXPECT_EQ(engine.position.moveCount, 0);
  engine.UndoMove();  // nothing left to take back
  EXPECT_EQ(engine.engineIsWhite, white);
  EXPECT_EQ(engine.position.moveCount, 0);
}

TEST_F(EngineHandlerTest, NewGameResetsTheGameButNotTheTimeControl) {
  engine.movesPerControl = 40;
  engine.baseTime = 300;
  engine.ownClock = 12;
  engine.opponentClock = 34;
  engine.engineIsWhite = true;
  // Expected after NewGame: play mode, engine black, own clock reset to baseTime (300), opponent
  // clock 0, and moves per control unchanged.
  engine.NewGame();
  EXPECT_EQ(engine.mode, MODE_PLAY);
  EXPECT_EQ(engine.position.moveCount, 0);
  EXPECT_FALSE(engine.engineIsWhite);
  EXPECT_EQ(engine.ownClock, 300);
  EXPECT_EQ(engine.opponentClock, 0);
  EXPECT_EQ(engine.movesPerControl, 40);
}

// The interface may send any int: minutes and seconds past the int range
// are kept whole, and the allotment stays within the clock.
TEST_F(EngineHandlerTest, ClockCommandsKeepValuesPastTheIntRange) {
  struct Case {
    const char* line;
    std::int64_t own, opponent, base, increment;
  };
  // Worked numbers: level's 100000000 minutes become 6000000000 seconds. time and otim with one
  // argument divide by 100, so 100000000 gives 1000000. With two arguments they give minutes × 60
  // + seconds, so 35791394 and 47 give 2147483687, and 2147483647 twice gives 2147483647 × 61 =
  // 130996502467.
  const Case cases[] = {
      {"level 40 100000000 0", 6000000000, 0, 6000000000, 0},
      {"level 0 1 2147483647", 60, 0, 60, 2147483647},
      {"time 100000000", 1000000, 0, 0, 0},
      {"time 35791394 47", 2147483687, 0, 0, 0},
      {"otim 100000000", 0, 1000000, 0, 0},
      {"otim 35791394 47", 0, 2147483687, 0, 0},
      {"time 2147483647 2147483647", 130996502467, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    engine.movesPerControl = 0;
    engine.baseTime = engine.increment = engine.ownClock = engine.opponentClock = 0;
    engine.ExecuteCommand(c.line);
    EXPECT_EQ(engine.ownClock, c.own);
    EXPECT_EQ(engine.opponentClock, c.opponent);
    EXPECT_EQ(engine.baseTime, c.base);
    EXPECT_EQ(engine.increment, c.increment);
    const std::int64_t allotment = engine.ComputeMoveTime();
    EXPECT_GT(allotment, 0);
    // The allotment is positive and at most the own clock times 1000. A zero clock is raised to 1
    // in this bound.
    EXPECT_LE(allotment, std::max<std::int64_t>(engine.ownClock, 1) * 1000);
  }
}

TEST(EngineDeathTest, NewGameNeverClearsAQuitAlreadyRead) {
  // With the threadsafe style the body runs in a freshly started child, so the global state there
  // begins clean.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // After a quit is requested, NewGame must keep it, and SetPondering(true) must leave pondering
  // off. The child's exit code carries the result.
  EXPECT_EXIT(
      {
        InitTables();
        CEngine engine;
        g_thinkingState.RequestQuit(g_moveTimer);
        engine.NewGame();
        g_thinkingState.SetPondering(true);
        std::exit(g_thinkingState.IsQuitRequested() && !g_thinkingState.IsPondering() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
