/*
 * Tests CPosition's bookkeeping: the start position's key and counters, Clear, and the en passant
 * and castling flags in castleEpFlags. It also covers castling moving king and rook, exact unmake
 * of each move kind, repetition, null moves with TakeBack, CopyFrom, and record room for a search
 * copy. ExpectConsistent follows each change. Undone positions are compared with SamePosition
 * against a copy taken before.
 */
#include <gtest/gtest.h>

#include <memory>

#include "board_test_support.h"
#include "core/position.h"
#include "core/tables.h"

namespace {

using board_test::ExpectConsistent;
using board_test::Find;
using board_test::FromFen;
using board_test::Play;
using board_test::SamePosition;

std::unique_ptr<CPosition> Start() {
  // Tables are built before the position is set up.
  InitTables();
  auto position = std::make_unique<CPosition>();
  position->SetStartPosition();
  return position;
}

TEST(PositionTest, StartPosition) {
  auto p = Start();
  EXPECT_EQ(p->hashKey, 0x3A66BC2D53AF7EEFULL);  // the key books and hints are built on
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(p->material[c], 23900);
    EXPECT_EQ(p->minorCount[c], 4);
    EXPECT_EQ(p->majorWeight[c], 4);
    EXPECT_EQ(p->pieceUnits[c], 31);
  }
  EXPECT_EQ(p->pstSum[0], p->pstSum[1]);
  EXPECT_EQ(p->castleEpFlags, 0xF0);
  EXPECT_EQ(p->sideToMove, WHITE);
  EXPECT_EQ(p->contemptHorizon, 80);
  EXPECT_EQ(p->moveCount, 0);
  // The record holds the current key at index moveCount, here 0.
  EXPECT_EQ(p->keyHistory[0], p->hashKey);
  EXPECT_EQ(p->kingSquare[0], E1);
  EXPECT_EQ(p->kingSquare[1], E8);
  ExpectConsistent(*p);
  // The same position read from FEN has the same key.
  EXPECT_EQ(FromFen(board_test::START_FEN)->hashKey, p->hashKey);
}

TEST(PositionTest, ClearLeavesEmptyBoardWithSideKeyOnly) {
  auto p = Start();
  p->MakeMove(Find(*p, "e2e4"));
  // Clear after a move must also reset the record: move count, contempt horizon and keys return to
  // the empty state, with only the side key left in the hash.
  p->Clear();
  EXPECT_EQ(p->hashKey, g_sideKey);
  EXPECT_EQ(p->occupied, 0u);
  EXPECT_EQ(p->kingSquare[0], -1);
  EXPECT_EQ(p->castleEpFlags, 0);
  EXPECT_EQ(p->moveCount, 0);
  EXPECT_EQ(p->contemptHorizon, 0);
  EXPECT_EQ(p->keyHistory[0], g_sideKey);
}

TEST(PositionTest, DoubleStepSetsEnPassantUntilTheReply) {
  auto p = Start();
  const int saved = p->MakeMove(Find(*p, "e2e4"));
  // MakeMove returns the flags from before the move, the start value 0xF0. The double step changes
  // them to 0xFC, and the reply brings back 0xF0.
  EXPECT_EQ(saved, 0xF0);
  EXPECT_EQ(p->castleEpFlags, 0xFC);
  EXPECT_EQ(p->GetEnPassantSquare(), E3);
  ExpectConsistent(*p);
  p->MakeMove(Find(*p, "g8f6"));
  EXPECT_EQ(p->castleEpFlags, 0xF0);
  EXPECT_EQ(p->GetEnPassantSquare(), -1);
  ExpectConsistent(*p);
  // The right is set on every double step, even with no pawn to take it.
  p->MakeMove(Find(*p, "a2a4"));
  EXPECT_EQ(p->GetEnPassantSquare(), A3);
}

TEST(PositionTest, CastlingRightsFollowKingsAndRooks) {
  const struct {
    const char* fen;
    const char* moves;
    int flags;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", 0x30},          // king move: both white rights
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2", 0x70},          // rook leaving h1: K only
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 0xA0},          // takes the a8 rook: Q and q
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", 0xC0},          // black O-O
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 0xC0},          // black O-O-O
      {"r3k2r/6P1/8/8/8/8/8/4K3 w kq - 0 1", "g7h8q", 0x10},           // promotion taking h8
      {"r3k3/6P1/8/8/8/8/8/4K3 w q - 0 1", "g7g8n", 0x10},             // promotion push
  };
  for (const auto& c : cases) {
    auto p = FromFen(c.fen);
    Play(*p, c.moves);
    EXPECT_EQ(p->castleEpFlags, c.flags) << c.fen << " " << c.moves;
    ExpectConsistent(*p);
  }
}

TEST(PositionTest, CastlingMovesBothMen) {
  auto p = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  Play(*p, "e1g1 e8c8");
  EXPECT_EQ(p->board[G1], KING);
  EXPECT_EQ(p->board[F1], ROOK);
  EXPECT_EQ(p->board[H1], 0);
  EXPECT_EQ(p->board[C8], -KING);
  EXPECT_EQ(p->board[D8], -ROOK);
  EXPECT_EQ(p->board[A8], 0);
  ExpectConsistent(*p);
}

TEST(PositionTest, EveryKindOfMoveUnmakesBitForBit) {
  const struct {
    const char* fen;
    const char* moves;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e8c8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1 e8g8"},
      {"r3k2r/6P1/8/8/8/8/1p6/4K3 w kq - 0 1", "g7h8q e8d7 h8h1 b2b1n"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5"},
  };
  for (const auto& c : cases) {
    auto p = FromFen(c.fen);
    auto original = std::make_unique<CPosition>();
    original->CopyFrom(*p);
    // Room for sixteen moves per case; the longest case plays six.
    CMove played[16];
    int saved[16];
    int n = 0;
    std::string word;
    const std::string text = c.moves;
    // Runs one past the end so the last word, which has no space after it, is also played.
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != ' ') {
        word += text[i];
        continue;
      }
      played[n] = Find(*p, word);
      saved[n] = p->MakeMove(played[n]);
      ExpectConsistent(*p);
      ++n;
      word.clear();
    }
    // Unmaking in reverse order, each move with its own saved flags, must return the copy taken
    // before the first move.
    while (n > 0) {
      --n;
      p->UnmakeMove(played[n], saved[n]);
      ExpectConsistent(*p);
    }
    EXPECT_TRUE(SamePosition(*p, *original)) << c.fen;
  }
}

TEST(PositionTest, RepetitionSinceTheLastIrreversibleMove) {
  auto p = Start();
  // After three moves the black knight still stands on f6, so no earlier position recurs. f6g8
  // then brings back the start position with white to move.
  Play(*p, "g1f3 g8f6 f3g1");
  EXPECT_FALSE(p->IsRepetition());
  Play(*p, "f6g8");
  EXPECT_TRUE(p->IsRepetition());
  // A pawn move cuts the walk; after it the positions may recur again.
  Play(*p, "e2e3");
  EXPECT_FALSE(p->IsRepetition());
  // These four knight moves bring back the position after e2e3, black to move.
  Play(*p, "g8f6 g1f3 f6g8 f3g1");
  EXPECT_TRUE(p->IsRepetition());
  Play(*p, "e7e5 g1f3 b8c6 f3e5");  // a capture
  EXPECT_FALSE(p->IsRepetition());
  // A null move in the record ends the walk too.
  p->MakeNullMove();
  EXPECT_FALSE(p->IsRepetition());
}

TEST(PositionTest, NullMoveRecordAndTakeBack) {
  auto p = Start();
  Play(*p, "e2e4");
  auto before = std::make_unique<CPosition>();
  before->CopyFrom(*p);
  // The null move passes the turn back to white and clears the en passant flag. The record keeps a
  // null entry and the flags 0xFC from before it, which TakeBack restores.
  p->MakeNullMove();
  EXPECT_EQ(p->sideToMove, WHITE);
  EXPECT_EQ(p->castleEpFlags, 0xF0);
  EXPECT_EQ(p->moveCount, 2);
  EXPECT_TRUE(p->moveHistory[1].IsNull());
  EXPECT_EQ(p->flagsHistory[1], 0xFC);
  ExpectConsistent(*p);
  p->TakeBack();
  EXPECT_EQ(p->sideToMove, BLACK);
  EXPECT_EQ(p->GetEnPassantSquare(), E3);
  EXPECT_TRUE(SamePosition(*p, *before));
  p->TakeBack();
  p->TakeBack();  // nothing left: ignored
  EXPECT_TRUE(SamePosition(*p, *Start()));
}

TEST(PositionTest, CopyFromCopiesTheUsedRecordAndDropsContempt) {
  auto p = Start();
  Play(*p, "g1f3 g8f6 f3g1 f6g8 e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
  ASSERT_EQ(p->moveCount, 10);
  auto copy = std::make_unique<CPosition>();
  copy->keyHistory[11] = 0x1234;
  copy->CopyFrom(*p);
  // CopyFrom sets the contempt horizon to zero, whatever the source holds.
  EXPECT_EQ(copy->contemptHorizon, 0);
  EXPECT_TRUE(SamePosition(*copy, *p));
  EXPECT_EQ(copy->keyHistory[10], p->hashKey);
  EXPECT_EQ(copy->keyHistory[11], 0x1234u);  // only moveCount + 1 keys are copied
  CMove moves[HISTORY_SIZE];
  // GetGameMoves fills the array with the recorded moves and returns their count, 10.
  EXPECT_EQ(copy->GetGameMoves(moves), 10);
  EXPECT_EQ(moves[9], p->moveHistory[9]);
}

// A game may fill its record to MAX_GAME_PLIES; the search then still has
// room for its plies, each with a null move, on its copy.
TEST(PositionTest, FullGameRecordLeavesRoomForTheSearch) {
  auto p = Start();
  const char* shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  int i = 0;
  while (!p->IsHistoryFull()) Play(*p, shuffle[i++ % 4]);
  EXPECT_EQ(p->moveCount, MAX_GAME_PLIES);
  auto search = std::make_unique<CPosition>();
  search->CopyFrom(*p);
  // Each step passes white's turn, then black moves: two records a step.
  const char* replies[2] = {"g8f6", "f6g8"};
  // 2 * MAX_PLY steps add 4 * MAX_PLY records on top of MAX_GAME_PLIES, and the count must stay
  // below HISTORY_SIZE throughout.
  for (int ply = 0; ply < 2 * MAX_PLY; ++ply) {
    search->MakeNullMove();
    Play(*search, replies[ply % 2]);
    ASSERT_LT(search->moveCount, HISTORY_SIZE);
  }
  ExpectConsistent(*search);
  while (search->moveCount > p->moveCount) search->TakeBack();
  EXPECT_TRUE(SamePosition(*search, *p));
}

TEST(PositionTest, PieceOperationsOnEmptySquaresOnlyStoreZero) {
  auto p = Start();
  const HashKey key = p->hashKey;
  // e4 and e5 are empty in the start position. Removing from, moving between and putting zero on
  // them must change neither the hash key nor the consistency of the state.
  p->RemovePiece(E4);
  p->MovePiece(E5, E4);
  p->PutPiece(E4, 0);
  EXPECT_EQ(p->hashKey, key);
  ExpectConsistent(*p);
}

}  // namespace
