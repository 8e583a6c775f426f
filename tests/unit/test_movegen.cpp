#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board_test_support.h"
#include "core/movegen.h"

namespace {

using board_test::Captures;
using board_test::Evasions;
using board_test::Find;
using board_test::FromFen;
using board_test::LegalOnly;
using board_test::NonCaptures;
using board_test::Play;
using board_test::Texts;
using Strings = std::vector<std::string>;

TEST(MovegenTest, StartPositionOrder) {
  auto p = FromFen(board_test::START_FEN);
  EXPECT_TRUE(Captures(*p).empty());
  EXPECT_EQ(Texts(NonCaptures(*p)),
            (Strings{"h2h3", "h2h4", "g2g3", "g2g4", "f2f3", "f2f4", "e2e3", "e2e4", "d2d3", "d2d4",
                     "c2c3", "c2c4", "b2b3", "b2b4", "a2a3", "a2a4", "g1f3", "g1h3", "b1a3", "b1c3"}));
  Play(*p, "e2e4");
  EXPECT_EQ(Texts(NonCaptures(*p)),
            (Strings{"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6", "d7d5", "e7e6", "e7e5", "f7f6",
                     "f7f5", "g7g6", "g7g5", "h7h6", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"}));
}

TEST(MovegenTest, QuietPieceMovesFollowTheLists) {
  auto p = FromFen("4k3/8/8/8/8/2p5/8/R3K2R w - - 0 1");
  // Rooks from the highest square; a1 goes east first, then north.
  EXPECT_EQ(Texts(NonCaptures(*p)),
            (Strings{"h1g1", "h1f1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", "a1b1", "a1c1",
                     "a1d1", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8", "e1d2", "e1e2", "e1f2",
                     "e1d1", "e1f1"}));
}

TEST(MovegenTest, PromotionsPushesBeforeCaptures) {
  auto p = FromFen("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  const std::vector<CMove> moves = Captures(*p);
  EXPECT_EQ(Texts(moves), (Strings{"b7b8q", "b7b8r", "b7b8n", "b7b8b", "b7a8q", "b7a8r", "b7a8n", "b7a8b"}));
  EXPECT_EQ(moves[4].Captured(), ROOK);
  EXPECT_EQ(moves[4].Promotion(), QUEEN);
  EXPECT_EQ(moves[0].Captured(), 0);
  EXPECT_EQ(moves[3].Promotion(), BISHOP);
  auto black = FromFen("4k3/8/8/8/8/8/6p1/4K2R b - - 0 1");
  EXPECT_EQ(Texts(Captures(*black)), (Strings{"g2g1q", "g2g1r", "g2g1n", "g2g1b", "g2h1q", "g2h1r", "g2h1n", "g2h1b"}));
}

TEST(MovegenTest, EnPassantAmongTheCapturesTowardsTheAFile) {
  auto p = FromFen("4k3/2pp4/8/4P3/8/8/8/4K3 b - - 0 1");
  Play(*p, "d7d5");
  const std::vector<CMove> moves = Captures(*p);
  ASSERT_EQ(Texts(moves), (Strings{"e5d6"}));
  EXPECT_TRUE(moves[0].IsEnPassant());
  EXPECT_EQ(moves[0].Piece(), PAWN);
  EXPECT_EQ(moves[0].Captured(), PAWN);
  // Towards the a-file first, then towards the h-file.
  auto q = FromFen("4k3/8/8/2npn3/3P4/8/8/4K3 w - - 0 1");
  EXPECT_EQ(Texts(Captures(*q)), (Strings{"d4c5", "d4e5"}));
}

TEST(MovegenTest, CapturesByKindThenSquare) {
  // Pawn captures towards the a-file, then towards the h-file, then the
  // pieces; a queen's targets come from one walk over both attack sets.
  auto p = FromFen("4k3/8/8/1r1p4/2P1n3/1N1Q4/8/4K2b w - - 0 1");
  EXPECT_EQ(Texts(Captures(*p)), (Strings{"c4b5", "c4d5", "d3d5", "d3e4"}));
  auto black = FromFen("4k3/8/8/1r1p4/2P1n3/1N1Q4/8/4K2b b - - 0 1");
  EXPECT_EQ(Texts(Captures(*black)), (Strings{"d5c4", "b5b3"}));
}

TEST(MovegenTest, CaptureOfTheKingIsWritten) {
  InitTables();
  auto p = FromFen("4k3/8/8/8/8/8/8/4RK2 b - - 0 1");
  p->MakeMove(CMove::Make(E8, E7, KING));  // stays on the rook's file: illegal
  const std::vector<CMove> moves = Captures(*p);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].Captured(), KING);
  EXPECT_EQ(Texts(moves), (Strings{"e1e7"}));
}

TEST(MovegenTest, CastlingConditions) {
  const struct {
    const char* fen;
    bool kingSide;
    bool queenSide;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", false, true},
      {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", false, true},     // g1 occupied
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false},     // b1 occupied
      {"r3k2r/8/8/8/8/3n4/8/R3K2R w KQkq - 0 1", false, false},   // e1 attacked
      {"r3kr2/8/8/8/8/8/8/R3K2R w KQq - 0 1", false, true},       // f1 attacked
      {"r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1", true, true},       // only g1 attacked: still written
      {"r2rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},        // d1 attacked
      {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},         // b1 attacked does not matter
      {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},         // nor c1, the king's target
  };
  for (const auto& c : cases) {
    auto p = FromFen(c.fen);
    const std::vector<CMove> moves = NonCaptures(*p);
    bool king = false, queen = false;
    for (CMove m : moves) {
      king |= m == WHITE_CASTLE_KING_MOVE;
      queen |= m == WHITE_CASTLE_QUEEN_MOVE;
    }
    EXPECT_EQ(king, c.kingSide) << c.fen;
    EXPECT_EQ(queen, c.queenSide) << c.fen;
    if (c.kingSide && c.queenSide) {
      EXPECT_EQ(moves[0], WHITE_CASTLE_KING_MOVE);
      EXPECT_EQ(moves[1], WHITE_CASTLE_QUEEN_MOVE);
    }
  }
}

TEST(MovegenTest, DoubleCheckGivesOnlyKingMovesOffTheLines) {
  // Rook e8 and bishop b4 both check the king on e1.
  auto p = FromFen("4r1k1/8/8/8/1b6/8/8/4K3 w - - 0 1");
  ASSERT_TRUE(p->IsInCheck());
  const std::vector<CMove> moves = Evasions(*p);
  for (CMove m : moves) EXPECT_EQ(m.Piece(), KING);
  const Strings texts = Texts(moves);
  EXPECT_EQ(texts, (Strings{"e1f2", "e1f1", "e1d1"}));  // d2 on the bishop's line, e2 on the rook's
  // A king step along the checking line away from the slider (f1) is not
  // written, though the king's body hides f1 from the rook now.
  auto q = FromFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
  EXPECT_EQ(Texts(Evasions(*q)), (Strings{"e1f2", "e1e2", "e1d2"}));
}

TEST(MovegenTest, PinnedPiecesDoNotAnswerACheck) {
  // The knight on f3 checks; the bishop on e2 is pinned by the rook on e8.
  auto pinned = FromFen("4r1k1/8/8/8/8/5n2/4B3/4K3 w - - 0 1");
  for (CMove m : Evasions(*pinned)) EXPECT_NE(m.Piece(), BISHOP);
  auto free = FromFen("6k1/8/8/8/8/5n2/4B3/4K3 w - - 0 1");
  const Strings texts = Texts(Evasions(*free));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "e2f3"), texts.end());
}

TEST(MovegenTest, BlockingPushesDoubleStepsFirst) {
  // The rook on a4 checks along the fourth rank: c2-c4 comes before f3-f4.
  auto p = FromFen("6k1/8/8/8/r6K/5P2/2P5/8 w - - 0 1");
  EXPECT_EQ(Texts(Evasions(*p)), (Strings{"h4h5", "h4g5", "h4h3", "h4g3", "c2c4", "f3f4"}));
  auto q = FromFen("6k1/8/8/8/8/r6K/1P1PP3/8 w - - 0 1");
  EXPECT_EQ(Texts(Evasions(*q)), (Strings{"h3h4", "h3g4", "h3h2", "h3g2", "b2a3", "e2e3", "d2d3", "b2b3"}));
}

TEST(MovegenTest, EvasionsCaptureTheCheckerWithPawnsAndEnPassant) {
  auto q = FromFen("4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1");
  ASSERT_TRUE(q->IsInCheck());
  const Strings texts = Texts(Evasions(*q));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "e5d6"), texts.end());  // en passant takes the checker
  EXPECT_NE(std::find(texts.begin(), texts.end(), "e4d5"), texts.end());  // so does the king
}

TEST(MovegenTest, EvasionsEqualTheLegalMovesOfTheFullGenerators) {
  const char* fens[] = {
      "4r1k1/8/8/8/1b6/8/8/4K3 w - - 0 1",
      "4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1",
      "4k3/8/8/3pP3/2K5/8/8/8 w - d6 0 1",
      "r3k2r/p1ppqpb1/bn1Npnp1/3P4/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
      "4k3/8/8/8/8/8/3b4/R3K1nr w Q - 0 1",
      "3k4/3P4/8/8/8/8/8/R3K2r w Q - 0 1",
      "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 0 1",
  };
  for (const char* fen : fens) {
    auto p = FromFen(fen);
    ASSERT_TRUE(p->IsInCheck()) << fen;
    std::vector<CMove> all = Captures(*p);
    const std::vector<CMove> quiet = NonCaptures(*p);
    all.insert(all.end(), quiet.begin(), quiet.end());
    Strings full = Texts(LegalOnly(*p, all));
    Strings evasions = Texts(LegalOnly(*p, Evasions(*p)));
    std::sort(full.begin(), full.end());
    std::sort(evasions.begin(), evasions.end());
    EXPECT_EQ(evasions, full) << fen;
  }
}

TEST(MovegenTest, PseudoLegalityOfStoredMoves) {
  auto p = FromFen("r3k2r/8/8/3pP3/8/8/6b1/R3K2R w KQkq d6 0 1");
  const CMove ep = CMove::Make(E5, D6, PAWN, PAWN, 0, MOVE_EN_PASSANT);
  EXPECT_TRUE(p->IsPseudoLegal(ep, false));
  EXPECT_FALSE(p->IsPseudoLegal(CMove::Make(E5, F6, PAWN, PAWN, 0, MOVE_EN_PASSANT), false));
  EXPECT_TRUE(p->IsPseudoLegal(WHITE_CASTLE_QUEEN_MOVE, false));
  EXPECT_FALSE(p->IsPseudoLegal(WHITE_CASTLE_QUEEN_MOVE, true));   // in check: never
  EXPECT_FALSE(p->IsPseudoLegal(WHITE_CASTLE_KING_MOVE, false));   // f1 attacked by the g2 bishop
  EXPECT_FALSE(p->IsPseudoLegal(BLACK_CASTLE_KING_MOVE, false));   // not black's turn
  EXPECT_FALSE(p->IsPseudoLegal(CMove(), false));
  EXPECT_TRUE(p->IsPseudoLegal(CMove::Make(A1, A7, ROOK), false));
  EXPECT_FALSE(p->IsPseudoLegal(CMove::Make(A1, A8, ROOK), false));          // a capture, coded quiet
  EXPECT_TRUE(p->IsPseudoLegal(CMove::Make(A1, A8, ROOK, ROOK), false));
  EXPECT_FALSE(p->IsPseudoLegal(CMove::Make(A1, A8, ROOK, QUEEN), false));   // the victim type differs
  EXPECT_FALSE(p->IsPseudoLegal(CMove::Make(E1, D1, QUEEN), false));         // the mover type differs
  EXPECT_TRUE(p->IsPseudoLegal(CMove::Make(H1, H8, ROOK, ROOK), false));
  auto blocked = FromFen("r3k2r/8/8/3pP3/8/7N/6b1/R3K2R w KQkq d6 0 1");
  EXPECT_FALSE(blocked->IsPseudoLegal(CMove::Make(H1, H8, ROOK, ROOK), false));  // path now blocked
  auto kings = FromFen("6k1/8/8/8/8/8/8/4K2R b - - 0 1");
  kings->MakeMove(CMove::Make(G8, H8, KING));  // illegal: into the rook's file
  EXPECT_FALSE(kings->IsPseudoLegal(CMove::Make(H1, H8, ROOK, KING), false));  // never a king capture
  auto pawns = FromFen("4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1");
  EXPECT_FALSE(pawns->IsPseudoLegal(CMove::Make(E2, E4, PAWN), false));  // passes over e3
  // Geometry is not checked: a rook "jumping" like a knight is accepted.
  EXPECT_TRUE(p->IsPseudoLegal(CMove::Make(A1, B3, ROOK), false));
}

TEST(MovegenTest, RemoveIllegalMovesKeepsTheOrderAndCountsNodes) {
  auto p = FromFen("4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1");
  CMove moves[MOVE_LIST_SIZE] = {CMove::Make(E2, E3, ROOK), CMove::Make(E2, D2, ROOK), CMove::Make(E2, F2, ROOK),
                                 CMove::Make(E1, D1, KING), CMove::Make(E1, F1, KING)};
  int nodes = 7;
  const int count = RemoveIllegalMoves(*p, moves, 5, nodes);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(moves[0], CMove::Make(E2, E3, ROOK));
  EXPECT_EQ(moves[1], CMove::Make(E1, D1, KING));
  EXPECT_EQ(moves[2], CMove::Make(E1, F1, KING));
  EXPECT_EQ(nodes, 12);
}

// 218 legal moves, far beyond the nominal 128-move lists: every list has
// room for MOVE_LIST_SIZE, and the generators stay within it.
TEST(MovegenTest, MostMovesOfAnyPositionFitTheLists) {
  static_assert(MAX_MOVES < 218 && MOVE_LIST_SIZE >= 218);
  auto p = FromFen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  CMove moves[MOVE_LIST_SIZE];
  const int captures = GENERATE_CAPTURES(*p, moves);
  const int total = captures + GENERATE_NON_CAPTURES(*p, moves + captures);
  ASSERT_LE(total, MOVE_LIST_SIZE);
  int nodes = 0;
  EXPECT_EQ(RemoveIllegalMoves(*p, moves, total, nodes), 218);
  EXPECT_EQ(nodes, total);
}

}  // namespace
