// Thinking texts under a frozen clock: the console and protocol forms, the
// log line, the server line, the current-move line and the PV text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/log.h"
#include "core/movetext.h"
#include "core/root_search.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

// Stands in for the tick source so elapsed times never vary: with thinkStartTicks at 0 the 15200
// ticks print as 1520 in the thinking line and as 15.20s. in the server line.
std::int64_t FrozenClock() { return 15200; }

// Store takes the 64-bit key as two 32-bit halves; Lo keeps the low half and Hi the high half.
std::uint32_t Lo(HashKey key) { return static_cast<std::uint32_t>(key); }
std::uint32_t Hi(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }

// Stores `coordinates` as the table's move for the current position and plays it.
void StoreAndPlay(CPosition& position, const char* coordinates) {
  const CMove move = FindLegalMove(position, coordinates);
  ASSERT_TRUE(move) << coordinates;
  // The entry goes under the key of the position before the move, which is where a later PV walk
  // looks it up.
  g_transpTable.Store(Lo(position.hashKey), Hi(position.hashKey), move, 0, 1, BOUND_EXACT, false);
  position.MakeMove(move);
}

class ThinkingOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetForSearch();
    // Set before anything prints, so every time in the expected texts comes from FrozenClock.
    platform::SetTickSource(&FrozenClock);
    logPath = ::testing::TempDir() + "thinking_output_test.log";
    // Removed before opening, so LogContents sees only this test's lines.
    std::remove(logPath.c_str());
    g_logFile.Open(logPath);

    game = std::make_unique<CPosition>();
    game->SetStartPosition();
    root = std::make_unique<CRootSearch>();
    root->game = game.get();
    root->ClearForSearch();
    ASSERT_EQ(root->GenerateRootMoves(), 3);
  }
  void TearDown() override {
    // The log is closed before its file is removed.
    g_logFile.Open("");
    platform::SetTickSource(nullptr);
    std::remove(logPath.c_str());
  }

  // The line e4 e5 Nf3 in the table, e4 the best root move of a finished pass.
  void PrepareMainLine() {
    auto walk = std::make_unique<CPosition>();
    // The line is stored through a copy so that `game` stays at the start position the root moves
    // were generated for.
    walk->CopyFrom(*game);
    StoreAndPlay(*walk, "e2e4");
    StoreAndPlay(*walk, "e7e5");
    StoreAndPlay(*walk, "g1f3");
    const CMove e4 = FindLegalMove(*game, "e2e4");
    for (int i = 0; i < root->rootMoveCount; ++i) {
      if (root->rootMoves[i] == e4) root->bestIndex = i;
    }
    root->rootMoveState[0] = ROOT_MOVE_DONE;
    // Iteration 6 prints as depth 7, and bestScore 34 prints as 34 in the thinking line and as
    // +0.34 in the server line.
    root->iteration = 6;
    root->bestScore = 34;
    root->nodes = 975;
    // The window (4, 64) appears in the console and log forms; a score of 70 lies above it.
    root->windowAlpha = 4;
    root->windowBeta = 64;
    root->thinkStartTicks = 0;
    root->movesToGo = 3;
  }

  std::string LogContents() const {
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string logPath;
  std::unique_ptr<CPosition> game;
  std::unique_ptr<CRootSearch> root;
};

TEST_F(ThinkingOutputTest, ConsoleForm) {
  PrepareMainLine();
  root->postThinking = true;
  root->xboardMode = false;
  ::testing::internal::CaptureStdout();
  root->PrintThinking();
  // Console form: four leading blanks here with movesToGo at 3, and the window in parentheses.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "    7 34 1520 975 (4, 64): 1. e4 e5 2. Nf3\n");
  EXPECT_NE(LogContents().find(") 7 34 1520 975 (4, 64): 1. e4 e5 2. Nf3\n"), std::string::npos);
  EXPECT_EQ(root->lastThinkingLine, "tellothers [7] 15.20s. +0.34 1. e4 e5 2. Nf3");
  // The recorded line is the root move and the two table moves.
  ASSERT_EQ(g_lastPv.size(), 3u);
  EXPECT_EQ(g_lastPv[0], FindLegalMove(*game, "e2e4"));
  EXPECT_EQ(g_lastPv[2].From(), Sq("g1"));
}

TEST_F(ThinkingOutputTest, ProtocolForm) {
  PrepareMainLine();
  root->postThinking = true;
  root->xboardMode = true;
  root->computerOpponent = true;
  ::testing::internal::CaptureStdout();
  root->PrintThinking();
  // The protocol form drops the window and starts with a single blank; computerOpponent turns
  // tellothers into tellall.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " 7 34 1520 975 1. e4 e5 2. Nf3\n");
  EXPECT_NE(LogContents().find(") 7 34 1520 975 (4, 64): 1. e4 e5 2. Nf3\n"), std::string::npos);
  EXPECT_EQ(root->lastThinkingLine, "tellall [7] 15.20s. +0.34 1. e4 e5 2. Nf3");
}

TEST_F(ThinkingOutputTest, FailedPassShowsOnlyOnTheConsoleWithThePreviousPv) {
  PrepareMainLine();
  root->postThinking = true;
  root->xboardMode = true;
  root->PrintThinking();  // inside the window: builds the PV text
  // Changed after the PV text is built, so an unchanged lastThinkingLine (still led by tellall,
  // not whisper) shows that the failed pass built no new server line.
  root->tellWord = "whisper";
  const std::string serverLine = root->lastThinkingLine;

  root->bestScore = 70;  // fails high
  ::testing::internal::CaptureStdout();
  root->PrintThinking();
  // In protocol mode the fail-high pass prints nothing, yet its score of 70 still reaches the log.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(LogContents().find(") 7 70 1520 975 (4, 64): 1. e4 e5 2. Nf3\n"), std::string::npos);
  EXPECT_EQ(root->lastThinkingLine, serverLine);

  root->xboardMode = false;
  root->movesToGo = 0;
  ::testing::internal::CaptureStdout();
  root->PrintThinking();
  // With movesToGo at 0 the console line starts with a single blank and still shows the PV from
  // the earlier pass.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " 7 70 1520 975 (4, 64): 1. e4 e5 2. Nf3\n");
}

TEST_F(ThinkingOutputTest, CurrentMoveLine) {
  PrepareMainLine();
  root->xboardMode = true;
  root->PrintThinking();
  const CMove nf3 = FindLegalMove(*game, "g1f3");
  int index = 0;
  while (!(root->rootMoves[index] == nf3)) ++index;
  ::testing::internal::CaptureStdout();
  root->PrintCurrentMove(index);
  // Nf3 is shown as its 1-based place among the 20 moves of the start position, followed by the PV
  // that PrintThinking built.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "7 34 1520 975 (" + IntToString(index + 1) + "/20 Nf3) 1. e4 e5 2. Nf3\n");
}

TEST_F(ThinkingOutputTest, BlackToMoveNumbering) {
  auto walk = std::make_unique<CPosition>();
  walk->CopyFrom(*game);
  walk->MakeMove(FindLegalMove(*walk, "e2e4"));
  game->MakeMove(FindLegalMove(*game, "e2e4"));
  StoreAndPlay(*walk, "e7e5");
  StoreAndPlay(*walk, "g1f3");
  StoreAndPlay(*walk, "b8c6");
  // After one move moveCount is 1, so 1 / 2 + 1 gives move number 1 and Black's move is written as
  // "1. ... e5".
  EXPECT_EQ(root->BuildPvText(game->moveCount / 2 + 1, FindLegalMove(*game, "e7e5")), "1. ... e5 2. Nf3 Nc6");
}

TEST_F(ThinkingOutputTest, PvStopsAtARepeatedPosition) {
  auto walk = std::make_unique<CPosition>();
  walk->CopyFrom(*game);
  StoreAndPlay(*walk, "g1f3");
  StoreAndPlay(*walk, "g8f6");
  StoreAndPlay(*walk, "f3g1");
  StoreAndPlay(*walk, "f6g8");
  const HashKey before = game->hashKey;
  const int count = game->moveCount;
  // The four knight moves return to the start position, whose entry is Nf3 again; the text stops
  // after that repeated Nf3, five moves in all.
  EXPECT_EQ(root->BuildPvText(1, FindLegalMove(*game, "g1f3")), "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3");
  EXPECT_EQ(g_lastPv.size(), 5u);
  // Key and move count unchanged: BuildPvText takes back every move it played.
  EXPECT_EQ(game->hashKey, before);
  EXPECT_EQ(game->moveCount, count);
}

TEST_F(ThinkingOutputTest, PvTextProbesCountInTheStatistics) {
  PrepareMainLine();
  g_transpTable.probes = 0;
  g_transpTable.hits = 0;
  root->BuildPvText(1, FindLegalMove(*game, "e2e4"));
  // Table probes follow e4, e5 and Nf3; the first two find e5 and Nf3 and the third finds nothing,
  // giving 3 probes and 2 hits.
  EXPECT_EQ(g_transpTable.probes, 3);
  EXPECT_EQ(g_transpTable.hits, 2);
}

// A table move is pseudo-legal wherever its key matches, even when it walks
// into check; the line shown and recorded stops before such a move.
TEST_F(ThinkingOutputTest, PvStopsBeforeAMoveIntoCheck) {
  struct Case {
    const char* reply;  // Black's stored answer to Qa8+
    const char* text;
    std::size_t recorded;
  };
  // Kg8 stays on the queen's rank; Kg7 steps off it.
  for (const Case& c : {Case{"g8", "1. Qa8+", 1}, Case{"g7", "1. Qa8+ Kg7", 2}}) {
    SCOPED_TRACE(c.reply);
    // Cleared each time so the reply stored for the previous case cannot answer this one.
    g_transpTable.Clear();
    ASSERT_TRUE(SetFen(*game, "7k/8/8/8/8/8/Q7/6K1 w - - 0 1"));
    auto walk = std::make_unique<CPosition>();
    walk->CopyFrom(*game);
    const CMove check = FindLegalMove(*walk, "a2a8");
    walk->MakeMove(check);
    // Built, not generated: the evasion generator leaves attacked squares out.
    const CMove reply = walk->BuildMove(Sq("h8"), Sq(c.reply), 0);
    ASSERT_TRUE(walk->IsPseudoLegal(reply, true));
    g_transpTable.Store(Lo(walk->hashKey), Hi(walk->hashKey), reply, 0, 1, BOUND_EXACT, false);
    const HashKey before = game->hashKey;
    EXPECT_EQ(root->BuildPvText(1, check), c.text);
    EXPECT_EQ(g_lastPv.size(), c.recorded);
    EXPECT_EQ(game->hashKey, before);
  }
}

TEST(ThinkingNumbers, FixedAndSign) {
  EXPECT_EQ(FormatFixed10(0.0), "      0.00");
  EXPECT_EQ(FormatFixed10(-0.35), "     -0.35");
  EXPECT_EQ(FormatFixed10(12.34), "     12.34");
  EXPECT_EQ(FormatFixed10(9999999.99), "9999999.99");
  // A value too wide for ten characters comes out as ten asterisks.
  EXPECT_EQ(FormatFixed10(10000000.0), "**********");
  EXPECT_EQ(ScoreSign(1), "+");
  // Only positive scores get a sign; a negative number brings its own minus.
  EXPECT_EQ(ScoreSign(0), "");
  EXPECT_EQ(ScoreSign(-35), "");
  // As the server line writes scores.
  for (const auto& [score, text] : {std::pair{0, "0.00"}, std::pair{-35, "-0.35"}, std::pair{1234, "+12.34"}})
    EXPECT_EQ(ScoreSign(score) + TrimLeadingBlanks(FormatFixed10(score / 100.0)), text);
}

TEST(ThinkingNumbers, TellCommand) {
  auto root = std::make_unique<CRootSearch>();
  EXPECT_EQ(root->GetTellCommand(), "tellothers");
  root->computerOpponent = true;
  EXPECT_EQ(root->GetTellCommand(), "tellall");
  root->tellWord = "kibitz";
  // tellWord, once set, wins over the computerOpponent choice.
  EXPECT_EQ(root->GetTellCommand(), "kibitz");
}

}  // namespace
