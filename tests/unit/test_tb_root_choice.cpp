// The tablebase move at the root: the decision (fastest win, drawing moves
// left to the search, slowest loss), its texts, and the cases where it must
// decide nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/root_search.h"
#include "core/search.h"
#include "tablebase/access.h"
#include "tablebase/probe.h"
#include "tablebase/root_choice.h"
#include "tablebase/setup.h"
#include "tablebase/table_descriptor.h"
#include "tablebase/table_writer.h"
#include "tb_solver.h"
#include "test_files.h"

namespace {

class TablebaseRootChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const tbsolve::CSolvedTable& table : tbtest::SolvedThreeManTables().Tables())
      ASSERT_TRUE(tbsolve::WriteSolvedTable(scratch_.File(""), table, true, false));
    ASSERT_EQ(SetUpTablebasePaths(scratch_.File("")), 3);
    InitTablebaseCache();
    root_ = std::make_unique<CRootSearch>();
    InstallTablebaseHooks(root_->hooks);
    EXPECT_EQ(root_->hooks.chooseTablebaseMove, &ChooseTablebaseMove);
  }
  void TearDown() override {
    CloseTablebaseFiles();
    g_tablebaseMaxMen = 0;
    g_probeTablebaseHook = nullptr;
  }

  // Sets the root up on a position; the GenerateRootMoves answer.
  int Start(const std::string& fen, bool post = false, bool xboard = false) {
    game_ = tbtest::PositionFromFen(fen);
    return Restart(post, xboard);
  }
  int Restart(bool post = false, bool xboard = false) {
    root_->game = game_.get();
    root_->postThinking = post;
    root_->xboardMode = xboard;
    root_->rootMoveCount = 0;
    return root_->GenerateRootMoves();
  }
  // The choice and everything it wrote to standard output.
  CMove Choose(std::string& output) {
    ::testing::internal::CaptureStdout();
    const CMove move = ChooseTablebaseMove(*root_);
    output = ::testing::internal::GetCapturedStdout();
    return move;
  }
  int Probe() {
    int score = 0;
    EXPECT_TRUE(ProbeTablebase(*game_, score)) << game_->GetFen();
    return score;
  }

  ScratchDirectory scratch_;
  std::unique_ptr<CPosition> game_;
  std::unique_ptr<CRootSearch> root_;
};

// Both sides play the tablebase move from a longest king-and-queen mate:
// every white move brings the mate one move nearer, every black move
// holds it off as long as possible, and the mate comes on the tenth move.
TEST_F(TablebaseRootChoice, LongestQueenMateIsPlayedOutMoveByMove) {
  const tbsolve::CSolvedSet& set = tbtest::SolvedThreeManTables();
  game_ = std::make_unique<CPosition>();
  bool found = false;
  for (std::uint32_t s = 0; s < tbsolve::detail::STATE_COUNT && !found; s += 2) {
    int value = 0;
    found = tbsolve::detail::SetUpState(*game_, s, QUEEN) && set.Lookup(*game_, value) &&
            value == tbsolve::WinValue(10);
  }
  ASSERT_TRUE(found);
  std::string output;
  int whiteMoves = 0;
  for (int movesToMate = 10; movesToMate > 0; --movesToMate) {
    ASSERT_EQ(Restart(), 3);
    ASSERT_EQ(Probe(), 20032 - 2 * movesToMate) << game_->GetFen();
    const CMove white = Choose(output);
    ASSERT_FALSE(white.IsNull()) << game_->GetFen();
    EXPECT_EQ(output, "");
    EXPECT_TRUE(root_->probeTablebases);
    game_->MakeMove(white);
    ++whiteMoves;
    ASSERT_EQ(Probe(), -(20032 - 2 * (movesToMate - 1))) << game_->GetFen();
    if (movesToMate == 1) break;
    ASSERT_EQ(Restart(), 3);
    const CMove black = Choose(output);
    ASSERT_FALSE(black.IsNull()) << game_->GetFen();
    game_->MakeMove(black);
  }
  EXPECT_EQ(whiteMoves, 10);
  EXPECT_EQ(Restart(), 1);  // checkmated
}

// The search probes the tables just below the root: a shallow search of a
// mate in 10 sees the exact mate distance and plays a shortest-mate move.
TEST_F(TablebaseRootChoice, SearchReadsTheTablesBelowTheRoot) {
  const tbsolve::CSolvedSet& set = tbtest::SolvedThreeManTables();
  game_ = std::make_unique<CPosition>();
  bool found = false;
  for (std::uint32_t s = 0; s < tbsolve::detail::STATE_COUNT && !found; s += 2) {
    int value = 0;
    found = tbsolve::detail::SetUpState(*game_, s, QUEEN) && set.Lookup(*game_, value) &&
            value == tbsolve::WinValue(10);
  }
  ASSERT_TRUE(found);
  int score = 0;
  const CMove move = SearchFixedIterations(*game_, 3, &score, nullptr);
  EXPECT_EQ(score, 20032 - 2 * 9);
  ASSERT_FALSE(move.IsNull());
  game_->MakeMove(move);
  EXPECT_EQ(Probe(), -(20032 - 2 * 9));
  game_->TakeBack();

  g_tablebaseMaxMen = 0;  // no tables: three plies see no mate
  SearchFixedIterations(*game_, 3, &score, nullptr);
  EXPECT_LT(score, MATE_BOUND);
}

TEST_F(TablebaseRootChoice, TextsOfAWinInConsoleXboardAndIcsMode) {
  std::string output;
  ASSERT_EQ(Start("k7/8/1K6/8/8/8/8/2Q5 w - -", true, false), 3);
  const int moves = root_->rootMoveCount;
  const CMove move = Choose(output);
  EXPECT_EQ(output.rfind("1. Qc8+ Nalimov's moves: Qc8+ (20032), ", 0), 0u) << output;
  EXPECT_NE(output.find(", Qc7 (0), Qf4 (0)\n"), std::string::npos) << output;  // stalemates last
  EXPECT_EQ(std::count(output.begin(), output.end(), '('), moves);
  EXPECT_EQ(output.back(), '\n');
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
  EXPECT_EQ(game_->MoveToSan(move, false), "Qc8");
  EXPECT_EQ(root_->rootMoveCount, moves);
  const std::string consoleText = output;

  ASSERT_EQ(Restart(true, true), 3);
  Choose(output);
  EXPECT_EQ(output, "0 20032 0 0 " + consoleText);

  ASSERT_EQ(Restart(true, true), 3);
  root_->icsMode = true;
  Choose(output);
  EXPECT_EQ(output, "0 20032 0 0 " + consoleText + "tellothers " + consoleText);
  root_->icsMode = false;

  ASSERT_EQ(Restart(false, false), 3);
  Choose(output);
  EXPECT_EQ(output, "");
}

TEST_F(TablebaseRootChoice, DrawingMovesAreLeftToTheSearch) {
  std::string output;
  // In check, the only move takes the queen: a draw without a probe.
  ASSERT_EQ(Start("8/8/8/8/8/8/1Q6/k6K b - -", true), 3);
  EXPECT_TRUE(Choose(output).IsNull());
  EXPECT_EQ(output, "Nalimov's moves: Kxb2 (0)\n");
  EXPECT_EQ(root_->rootMoveCount, 1);
  EXPECT_FALSE(root_->probeTablebases);
  // Taking the queen draws, the king's other move loses: only the capture
  // stays in the list.
  ASSERT_EQ(Start("8/8/8/8/8/8/Q7/1k5K b - -", true), 3);
  ASSERT_EQ(root_->rootMoveCount, 2);
  EXPECT_TRUE(Choose(output).IsNull());
  EXPECT_EQ(output.rfind("Nalimov's moves: Kxa2 (0), Kc1 (-", 0), 0u) << output;
  EXPECT_EQ(root_->rootMoveCount, 1);
  EXPECT_EQ(game_->MoveToSan(root_->rootMoves[0], false), "Kxa2");
  EXPECT_FALSE(root_->probeTablebases);
  // A lone bishop: every move draws, the list stays whole.
  ASSERT_EQ(Start("k7/8/8/8/8/8/8/K1B5 w - -", true), 3);
  const int all = root_->rootMoveCount;
  EXPECT_TRUE(Choose(output).IsNull());
  EXPECT_EQ(root_->rootMoveCount, all);
  // The next decision probes again.
  ASSERT_EQ(Start("k7/8/1K6/8/8/8/8/2Q5 w - -"), 3);
  EXPECT_FALSE(Choose(output).IsNull());
  EXPECT_TRUE(root_->probeTablebases);
}

TEST_F(TablebaseRootChoice, EveryMoveLosesPlaysTheSlowestLoss) {
  std::string output;
  ASSERT_EQ(Start("8/8/8/3k4/8/8/8/KQ6 b - -", true), 3);
  const CMove move = Choose(output);
  ASSERT_FALSE(move.IsNull());
  EXPECT_EQ(move, root_->rootMoves[0]);
  for (int i = 1; i < root_->rootMoveCount; ++i) EXPECT_LE(root_->rootScores[i], root_->rootScores[0]);
  EXPECT_LT(root_->rootScores[0], 0);
  EXPECT_EQ(output.rfind("1. ... " + game_->MoveToSan(move, true) + " Nalimov's moves: ", 0), 0u) << output;
}

TEST_F(TablebaseRootChoice, NoDecisionWithoutMovesTablesOrReadableValues) {
  std::string output;
  // Checkmated: no root move at all. A move left over in the list from an
  // earlier search must not be played or printed.
  ASSERT_EQ(Start("k7/1Q6/1K6/8/8/8/8/8 b - -", true), 1);
  root_->rootMoves[0] = CMove::Make(A8, A7, KING);
  root_->rootScores[0] = 123;
  EXPECT_TRUE(Choose(output).IsNull());
  EXPECT_EQ(output, "");
  // Stalemate.
  ASSERT_EQ(Start("k7/2Q5/1K6/8/8/8/8/8 b - -", true), 2);
  EXPECT_TRUE(Choose(output).IsNull());
  EXPECT_EQ(output, "");
  // Bare kings, and more men than any table found.
  ASSERT_EQ(Start("k7/8/8/8/8/8/8/K7 w - -", true), 3);
  EXPECT_TRUE(Choose(output).IsNull());
  ASSERT_EQ(Start("k7/8/8/8/8/8/8/KQQ5 w - -", true), 3);
  EXPECT_TRUE(Choose(output).IsNull());
  EXPECT_EQ(output, "");
  EXPECT_TRUE(root_->probeTablebases);

  // The file for black to move is gone: probing after a white move fails.
  CloseTablebaseFiles();
  std::filesystem::remove(TableFilePath(scratch_.File(""), "kqk", 1, false));
  ASSERT_EQ(SetUpTablebasePaths(scratch_.File("")), 3);
  ASSERT_EQ(Start("k7/8/1K6/8/8/8/8/2Q5 w - -", true), 3);
  const int moves = root_->rootMoveCount;
  EXPECT_TRUE(Choose(output).IsNull());
  EXPECT_EQ(output, "Error in Nalimov's databases.\n");
  EXPECT_TRUE(root_->probeTablebases);
  EXPECT_EQ(root_->rootMoveCount, moves);
  ASSERT_EQ(Restart(true, true), 3);
  EXPECT_TRUE(Choose(output).IsNull());
  EXPECT_EQ(output, "");
}

// A raw file of the right size full of values no table holds (as random
// bytes are, nearly all of them): nothing of it becomes a score, the root
// decides nothing, and each file is reported once however often it is read,
// by its name with its directory. The one compressed file of a table with
// the same men on both sides serves both sides and is reported once.
TEST_F(TablebaseRootChoice, ImpossibleValuesAreLeftToTheSearch) {
  const std::string logPath = scratch_.File("engine.log");
  g_logFile.Open(logPath);
  const int pieceCounts[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  const CTableDescriptor& kqk = *GetTableDescriptor(GetTableId(pieceCounts));
  ASSERT_EQ(std::string(kqk.name), "kqk");
  std::mt19937 random(20261213);
  for (int side = 0; side < 2; ++side) {
    std::vector<std::int16_t> values(kqk.positions[side]);
    for (std::int16_t& value : values) {
      do value = static_cast<std::int16_t>(random()); while (IsPossibleTableValue(value));
    }
    std::ofstream(TableFilePath(scratch_.File(""), "kqk", side, false), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 2));
  }
  const int queens[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const CTableDescriptor& kqkq = *GetTableDescriptor(GetTableId(queens));
  ASSERT_EQ(std::string(kqkq.name), "kqkq");
  std::vector<std::int16_t> kqkqValues(kqkq.positions[0]);
  for (std::int16_t& value : kqkqValues) {
    do value = static_cast<std::int16_t>(random()); while (IsPossibleTableValue(value) || value == TB_NOT_FOUND);
  }
  ASSERT_TRUE(WriteCompressedTableFile(TableFilePath(scratch_.File(""), "kqkq", 0, true), kqkqValues));
  ASSERT_EQ(SetUpTablebasePaths(scratch_.File("")), 4);

  std::string output;
  for (const char* fen : {"k7/8/1K6/8/8/8/8/2Q5 w - -", "2q5/8/8/8/8/1k6/8/K7 b - -", "k7/8/1K6/8/8/8/8/2Q5 b - -"}) {
    SCOPED_TRACE(fen);
    ASSERT_EQ(Start(fen, true), 3);
    int score = 1234;
    EXPECT_FALSE(ProbeTablebase(*game_, score));
    EXPECT_EQ(score, 1234);
    EXPECT_TRUE(Choose(output).IsNull());
    EXPECT_EQ(output, "Error in Nalimov's databases.\n");
  }
  for (const char* fen : {"k7/8/1K6/8/8/8/8/2Q2q2 w - -", "k7/8/1K6/8/8/8/8/2Q2q2 b - -"}) {
    SCOPED_TRACE(fen);
    game_ = tbtest::PositionFromFen(fen);
    int score = 1234;
    EXPECT_FALSE(ProbeTablebase(*game_, score));
  }
  // Another table of the same directory still serves.
  ASSERT_EQ(Start("k7/8/1K6/8/8/8/8/2R5 w - -"), 3);
  EXPECT_GT(Probe(), 19999);
  g_logFile.Open("");

  std::ifstream log(logPath);
  std::vector<std::string> reports;
  for (std::string line; std::getline(log, line);) {
    if (line.find("holds values no table can hold") != std::string::npos)
      reports.push_back(line.substr(line.find(") ") + 2));
  }
  const std::string tail = " holds values no table can hold; those positions are left to the search.";
  const std::vector<std::string> expected = {
      "The table file " + TableFilePath(scratch_.File(""), "kqk", 0, false) + tail,
      "The table file " + TableFilePath(scratch_.File(""), "kqk", 1, false) + tail,
      "The table file " + TableFilePath(scratch_.File(""), "kqkq", 0, true) + tail,
  };
  EXPECT_EQ(reports, expected);
}

// A raw file cut short after start-up: the root gives up with its error
// line, and the log names the file before it, once however often it fails.
TEST_F(TablebaseRootChoice, FileCutShortIsNamedBeforeTheRootGivesUp) {
  const std::string logPath = scratch_.File("engine.log");
  g_logFile.Open(logPath);
  const std::string path = TableFilePath(scratch_.File(""), "kqk", 1, false);
  std::filesystem::resize_file(path, 100);
  std::string output;
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_EQ(Start("k7/8/1K6/8/8/8/8/2Q5 w - -", true), 3);
    EXPECT_TRUE(Choose(output).IsNull());
    EXPECT_EQ(output, "Error in Nalimov's databases.\n");
  }
  g_logFile.Open("");
  std::ifstream log(logPath);
  std::vector<std::string> texts;
  for (std::string line; std::getline(log, line);) texts.push_back(line.substr(line.find(") ") + 2));
  const std::vector<std::string> expected = {
      "The table file " + path +
          " has been cut short since start-up; the positions past its end are left to the search.",
      "Error in Nalimov's databases.",
      "Error in Nalimov's databases.",
  };
  EXPECT_EQ(texts, expected);
}

// The two ranges the format gives and nothing between or beyond them.
TEST(TablebaseScore, PossibleValuesAreTheMateRangesAndZero) {
  struct Case {
    int value;
    bool possible;
  };
  const Case cases[] = {
      {0, true},       {32766, true},  {32767 - 1000, true},  {32767 - 1001, false}, {1, false},
      {-1, false},     {12000, false}, {-32766, true},        {-32766 + 1000, true}, {-32766 + 1001, false},
      {-32767, false}, {-32768, false}, {TB_NOT_FOUND, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPossibleTableValue(c.value), c.possible) << c.value;
}

}  // namespace
