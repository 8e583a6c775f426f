// Probing positions: the score conversion, the en passant square handed to
// the index functions, the directory list, and the scores of real positions
// read back from written tables, which must agree with the scores of their
// successors and with the same position in swapped colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/movegen.h"
#include "tablebase/access.h"
#include "tablebase/probe.h"
#include "tb_solver.h"
#include "test_files.h"

namespace {

TEST(TablebaseScore, ConversionOfStoredValues) {
  struct Case {
    int value, score875, score832;
  };
  const Case cases[] = {
      {32766, 20030, 20038},   // mate in 1
      {32765, 20028, 20036},   // mate in 2
      {32757, 20012, 20020},   // mate in 10
      {1, -45500, -45492},     // the formula holds over the whole range
      {0, 0, 0},
      {-1, 45498, 45490},
      {-32765, -20030, -20038},  // mated in 1
      {-32766, -20032, -20040},  // checkmated
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertTablebaseValue(c.value, 875), c.score875) << c.value;
    EXPECT_EQ(ConvertTablebaseValue(c.value, 832), c.score832) << c.value;
    EXPECT_EQ(ConvertTablebaseValue(c.value, 276), c.score832) << c.value;
  }
  static_assert(ConvertTablebaseValue(32766) == (RELEASE >= 875 ? 20030 : 20038));
  // Mate in n and mated in n moves score as opposites.
  for (int moves = 1; moves < 100; ++moves)
    EXPECT_EQ(ConvertTablebaseValue(tbsolve::WinValue(moves)), -ConvertTablebaseValue(tbsolve::LossValue(moves)));
}

TEST(TablebaseScore, EnPassantSquareOnlyWithACapturerBeside) {
  struct Case {
    const char* fen;
    int square;
  };
  const Case cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", D6},
      {"4k3/8/8/2Pp4/8/8/8/4K3 w - d6", D6},
      {"4k3/8/8/3p4/8/8/4P3/4K3 w - d6", -1},
      {"4k3/8/8/P6p/8/8/8/4K3 w - h6", -1},  // no wrap from the a-file to the h-file
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", D3},
      {"4k3/8/8/8/p6P/8/8/4K3 b - h3", -1},
      {"4k3/8/8/8/6Pp/8/8/4K3 b - g3", G3},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - -", -1},
  };
  for (const Case& c : cases) {
    auto position = tbtest::PositionFromFen(c.fen);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(TablebaseEnPassantSquare(*position), c.square) << c.fen;
  }
}

class TablebaseProbeFiles : public ::testing::TestWithParam<bool> {
 protected:
  ScratchDirectory scratch_;
};

// The colour-swapped, rank-mirrored copy of a position.
void MirrorInto(const CPosition& source, CPosition& out) {
  out.Clear();
  for (int s = 0; s < 64; ++s)
    if (source.board[s] != 0) out.PutPiece(s ^ 56, -source.board[s]);
  out.SetSideToMove(source.sideToMove == WHITE ? BLACK : WHITE);
}

int SuccessorScore(CPosition& position) {
  if (PopCount(position.occupied) == 2) return 0;
  int score = 0;
  EXPECT_TRUE(ProbeTablebase(position, score)) << position.GetFen();
  return score;
}

// Sampled positions of every solved table: the probed score is the best of
// the negated successor scores, and equals the mirrored position's score.
TEST_P(TablebaseProbeFiles, ScoresAgreeWithSuccessorsAndMirrors) {
  const bool compressed = GetParam();
  tbtest::CRegisteredTables tables(scratch_.File(""), !compressed, compressed);
  ASSERT_EQ(tables.Men(), 3);
  auto position = std::make_unique<CPosition>();
  auto mirror = std::make_unique<CPosition>();
  CMove moves[MOVE_LIST_SIZE];
  int checked = 0;
  for (const tbsolve::CSolvedTable& table : tbtest::SolvedThreeManTables().Tables()) {
    const int type = tbsolve::detail::PieceTypeOfLetter(table.name[1]);
    for (std::uint32_t state = 0; state < tbsolve::detail::STATE_COUNT; state += 23) {
      if (!tbsolve::detail::SetUpState(*position, state, type)) continue;
      int score = 0;
      ASSERT_TRUE(ProbeTablebase(*position, score)) << position->GetFen();
      MirrorInto(*position, *mirror);
      int mirrored = 0;
      ASSERT_TRUE(ProbeTablebase(*mirror, mirrored)) << mirror->GetFen();
      ASSERT_EQ(mirrored, score) << position->GetFen();

      int count = 0;
      if (position->IsInCheck()) {
        count = position->GenerateEvasions(moves);
      } else {
        count = GENERATE_CAPTURES(*position, moves);
        count += GENERATE_NON_CAPTURES(*position, moves + count);
      }
      int best = -INFINITE_SCORE;
      for (int i = 0; i < count; ++i) {
        const int saved = position->MakeMove(moves[i]);
        if (!position->IsOpponentInCheck()) best = std::max(best, -SuccessorScore(*position));
        position->UnmakeMove(moves[i], saved);
      }
      if (best == -INFINITE_SCORE) {
        best = position->IsInCheck() ? ConvertTablebaseValue(tbsolve::LossValue(0)) : 0;
      } else if (best > 0) {
        best -= 2;  // the win is one move further off than its successor's loss
      }
      ASSERT_EQ(score, best) << position->GetFen();
      ++checked;
    }
  }
  EXPECT_GT(checked, 50000);
}

INSTANTIATE_TEST_SUITE_P(RawAndCompressed, TablebaseProbeFiles, ::testing::Bool());

TEST(TablebaseProbe, NoTableOrNoFileGivesNoScore) {
  ScratchDirectory scratch;
  tbtest::CRegisteredTables tables(scratch.File(""), true, false);
  const char* fens[] = {
      "4k3/8/8/8/8/8/8/4K3 w - -",        // bare kings
      "4k3/8/8/8/8/8/8/Q3K2Q w - -",      // kqqk: no file here
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "4k3/8/8/8/8/8/8/QQQQKQ2 b - -",    // more than three queens: no table at all
  };
  for (const char* fen : fens) {
    auto position = tbtest::PositionFromFen(fen);
    ASSERT_NE(position, nullptr);
    int score = 4321;
    EXPECT_FALSE(ProbeTablebase(*position, score)) << fen;
    EXPECT_EQ(score, 4321) << fen;
  }
  // A table found but a side missing.
  std::filesystem::remove(TableFilePath(scratch.File(""), "kqk", 1, false));
  InitTablebaseFiles(scratch.File(""));
  int score = 0;
  EXPECT_TRUE(ProbeTablebase(*tbtest::PositionFromFen("k7/8/1K6/8/8/8/8/2Q5 w - -"), score));
  EXPECT_EQ(score, 20030);
  EXPECT_FALSE(ProbeTablebase(*tbtest::PositionFromFen("k7/8/1K6/8/8/8/8/2Q5 b - -"), score));
  // Black to move with the queen: the swapped table's white side.
  EXPECT_TRUE(ProbeTablebase(*tbtest::PositionFromFen("2q5/8/8/8/8/1k6/8/K7 b - -"), score));
  EXPECT_EQ(score, 20030);
  int raw = 0;
  EXPECT_FALSE(ProbeTableScore(1, 0, true, raw));
}

TEST(TablebaseProbe, OverlongDirectoryListKeepsTheWholeDirectoriesThatFit) {
  ScratchDirectory scratch;
  for (const tbsolve::CSolvedTable& table : tbtest::SolvedThreeManTables().Tables())
    ASSERT_TRUE(tbsolve::WriteSolvedTable(scratch.File(""), table, true, false));
  const std::string dir = scratch.File("");
  const std::string filler(TB_PATH_BUFFER_SIZE, 'x');
  EXPECT_EQ(RegisterTablebaseDirectories(dir + ";" + filler), 3);
  EXPECT_EQ(RegisterTablebaseDirectories(filler + ";" + dir), 0);
  // The directory ends exactly at the last character that fits.
  std::string exact(TB_PATH_BUFFER_SIZE - 1 - dir.size(), ';');
  exact.append(dir).append(";nothing");
  ASSERT_EQ(exact[TB_PATH_BUFFER_SIZE - 1], ';');
  EXPECT_EQ(RegisterTablebaseDirectories(exact), 3);
  // A directory cut by the limit is dropped, not shortened.
  std::string cut(TB_PATH_BUFFER_SIZE - dir.size(), ';');
  cut.append(dir);
  EXPECT_EQ(RegisterTablebaseDirectories(cut), 0);
  CloseTablebaseFiles();
}

}  // namespace
