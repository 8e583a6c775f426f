/*
 * Tests the text forms of moves: square and piece letters, coordinate text, the validity check on
 * move codes, building a move from two squares, looking up a legal move from coordinate or SAN
 * text, and writing SAN with disambiguation, check marks and move numbers. The fixture reads
 * positions from FEN and filters generated moves down to the legal ones by playing each and
 * testing the mover's king. It also replays two whole games from SAN. In every replayed position
 * exactly one legal move must print as the token, and FindSanMove must return that same move, so
 * SAN output and SAN parsing are checked against each other.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "core/tables.h"
#include "core/text.h"

namespace {

class MoveTextTest : public ::testing::Test {
 protected:
  // Run once for the whole suite, before any test reads a FEN or generates moves.
  static void SetUpTestSuite() { InitTables(); }

  // Only the first four FEN fields reach ParseFen. A failed parse is reported against the FEN
  // text, but the position is still returned.
  static CPosition FromFen(const std::string& fen) {
    std::vector<std::string> fields;
    SplitIntoWords(fen, ' ', fields);
    // Cuts off the halfmove and fullmove counters when present and pads a shorter FEN with empty
    // fields, so both forms reach ParseFen in the same shape.
    fields.resize(4);
    CPosition position;
    EXPECT_TRUE(ParseFen(fields[0], fields[1], fields[2], fields[3], position)) << fen;
    return position;
  }

  // Every legal move of the side to move.
  static std::vector<CMove> LegalMoves(CPosition& position) {
    // Captures and then non-captures are written back to back into this one array, hence room for
    // two lists.
    CMove moves[2 * MOVE_LIST_SIZE];
    int count;
    // In check only the evasion generator runs. Otherwise captures come first and non-captures are
    // appended after them at moves + count.
    if (position.IsInCheck()) {
      count = position.GenerateEvasions(moves);
    } else {
      count = GENERATE_CAPTURES(position, moves);
      count += GENERATE_NON_CAPTURES(position, moves + count);
    }
    std::vector<CMove> legal;
    for (int i = 0; i < count; ++i) {
      // MakeMove switches the side to move, so IsOpponentInCheck asks whether the mover left its
      // own king attacked. The value returned here is what UnmakeMove needs to restore the
      // position, so the caller gets it back unchanged.
      const int saved = position.MakeMove(moves[i]);
      if (!position.IsOpponentInCheck()) legal.push_back(moves[i]);
      position.UnmakeMove(moves[i], saved);
    }
    return legal;
  }

  // SAN with check mark of the legal move given in coordinates.
  static std::string San(CPosition& position, const std::string& coordinates) {
    const CMove move = FindLegalMove(position, coordinates);
    // On a failed lookup the test is marked failed and an empty string is returned, so the
    // caller's comparison fails as well instead of printing a null move.
    EXPECT_TRUE(move) << coordinates << " in " << position.GetFen();
    // true asks MoveToSan for the check mark.
    return move ? position.MoveToSan(move, true) : std::string();
  }

  // Replays a game from its SAN: each token must be the SAN (mate written
  // as check) of exactly one legal move.
  static void Replay(const std::string& moves) {
    CPosition position;
    position.SetStartPosition();
    std::istringstream in(moves);
    std::string token;
    while (in >> token) {
      // Tokens such as "12." carry the move number; only tokens without a dot are moves.
      if (token.find('.') != std::string::npos) continue;  // move number
      std::string expected = token;
      // MoveToSan writes mate as check, so the '#' of the last move is compared as '+'.
      // FindSanMove below still gets the token with its '#'.
      if (expected.back() == '#') expected.back() = '+';
      // Every legal move that prints as the token is counted, rather than stopping at the first.
      // This proves the SAN is unambiguous: two matches would mean a missing file or rank.
      int matches = 0;
      CMove played;
      for (CMove move : LegalMoves(position)) {
        if (position.MoveToSan(move, true) == expected) {
          ++matches;
          played = move;
        }
      }
      // ASSERT ends the replay at the first bad token, since every later position would be wrong.
      ASSERT_EQ(matches, 1) << token << " in " << position.GetFen();
      EXPECT_EQ(FindSanMove(position, token), played) << token;
      position.MakeMove(played);
    }
    // Both games end in mate.
    EXPECT_TRUE(position.IsInCheck());
    EXPECT_TRUE(LegalMoves(position).empty());
  }
};

// Piece types index the letter strings. Type 1 prints no SAN letter but 'P' as a signed code, and
// promotion letters exist only for types 2 to 5. Signed codes map white to upper case and black to
// lower case: code -2 reads codes[4], 'n', while 7 and -7 fall outside and give '?'.
TEST_F(MoveTextTest, NamesAndLetters) {
  EXPECT_EQ(SquareName(0), "a1");
  EXPECT_EQ(SquareName(63), "h8");
  EXPECT_EQ(SquareName(E4), "e4");
  const std::string pieces = "??NBRQK?";
  const std::string promotions = "??NBRQ??";
  const std::string lower = "??nbrq??";
  for (int type = 0; type < 8; ++type) {
    EXPECT_EQ(PieceLetter(type), pieces[type]) << type;
    EXPECT_EQ(PromotionLetter(type), promotions[type]) << type;
    EXPECT_EQ(PromotionLetterLower(type), lower[type]) << type;
  }
  const std::string codes = "kqrbnp?PNBRQK";
  for (int code = -6; code <= 6; ++code) EXPECT_EQ(PieceCodeLetter(code), codes[code + 6]) << code;
  EXPECT_EQ(PieceCodeLetter(7), '?');
  EXPECT_EQ(PieceCodeLetter(-7), '?');
}

TEST_F(MoveTextTest, CoordinateTextForm) {
  // Accepted text is two lowercase squares, optionally followed by one of n, b, r or q.
  for (const char* text : {"e2e4", "h7h8n", "a1h8", "e7e8q", "b2b1r", "c7c8b"}) {
    EXPECT_TRUE(IsCoordinateMoveText(text)) << text;
  }
  // Refused: upper case, a king letter, a separator, a missing or extra character, rank 0 or 9,
  // file i, and the empty string.
  for (const char* text : {"e2e4Q", "e2e", "e9e4", "i2i4", "e2e4k", "e2e4qq", "", "e0e1", "E2E4", "e2-e4"}) {
    EXPECT_FALSE(IsCoordinateMoveText(text)) << text;
  }
  EXPECT_EQ(MoveToCoordinates(CMove::Make(E2, E4, PAWN)), "e2e4");
  EXPECT_EQ(MoveToCoordinates(CMove::Make(A2, A1, PAWN, 0, KNIGHT)), "a2a1n");
  EXPECT_EQ(MoveToCoordinates(CMove::Make(E7, E8, PAWN, 0, QUEEN)), "e7e8q");
  // A promotion type with no letter prints as '?', so the text still has five characters.
  EXPECT_EQ(MoveToCoordinates(CMove::Make(E7, E8, PAWN, 0, PAWN)), "e7e8?");
  EXPECT_EQ(MoveToCoordinates(CMove::Make(E7, E8, PAWN, 0, KING)), "e7e8?");
  EXPECT_EQ(MoveToCoordinates(WHITE_CASTLE_KING_MOVE), "e1g1");
  EXPECT_EQ(MoveToCoordinates(BLACK_CASTLE_QUEEN_MOVE), "e8c8");
  // En passant, like castling above, prints only the from- and to-squares.
  EXPECT_EQ(MoveToCoordinates(CMove::Make(E5, D6, PAWN, PAWN, 0, MOVE_EN_PASSANT)), "e5d6");
}

// IsValidMoveCode judges the coding alone, not the board. A king taking a king from e2 passes. The
// null move, a piece or captured type of 7, a promotion to pawn or king, and two special flags set
// together all fail.
TEST_F(MoveTextTest, MoveCodeConsistency) {
  EXPECT_TRUE(IsValidMoveCode(CMove::Make(E2, E4, PAWN)));
  EXPECT_TRUE(IsValidMoveCode(CMove::Make(E7, F8, PAWN, ROOK, QUEEN)));
  EXPECT_TRUE(IsValidMoveCode(WHITE_CASTLE_QUEEN_MOVE));
  EXPECT_TRUE(IsValidMoveCode(CMove::Make(E2, E4, KING, KING)));
  EXPECT_FALSE(IsValidMoveCode(CMove()));
  EXPECT_FALSE(IsValidMoveCode(CMove::Make(E2, E4, 7)));
  EXPECT_FALSE(IsValidMoveCode(CMove::Make(E2, E4, PAWN, 7)));
  EXPECT_FALSE(IsValidMoveCode(CMove::Make(E7, E8, PAWN, 0, PAWN)));
  EXPECT_FALSE(IsValidMoveCode(CMove::Make(E7, E8, PAWN, 0, KING)));
  EXPECT_FALSE(IsValidMoveCode(CMove::Make(E1, G1, KING, 0, 0, MOVE_CASTLE_KING | MOVE_CASTLE_QUEEN)));
  EXPECT_FALSE(IsValidMoveCode(CMove::Make(E5, D6, PAWN, PAWN, 0, MOVE_EN_PASSANT | MOVE_CASTLE_KING)));
}

TEST_F(MoveTextTest, BuildMoveTrustsIsPseudoLegalForTheRest) {
  CPosition position = FromFen("4k3/8/8/4P3/8/8/8/R3K2R w - -");
  // Castling codes whether or not the right is there.
  EXPECT_EQ(position.BuildMove(E1, G1, 0), WHITE_CASTLE_KING_MOVE);
  EXPECT_EQ(position.BuildMove(E1, C1, 0), WHITE_CASTLE_QUEEN_MOVE);
  EXPECT_FALSE(position.IsPseudoLegal(WHITE_CASTLE_KING_MOVE, false));
  // A diagonal pawn step to an empty square is en passant, refused later.
  const CMove enPassant = position.BuildMove(E5, D6, 0);
  EXPECT_EQ(enPassant, CMove::Make(E5, D6, PAWN, PAWN, 0, MOVE_EN_PASSANT));
  EXPECT_FALSE(position.IsPseudoLegal(enPassant, false));
  EXPECT_EQ(position.BuildMove(A1, A8, 0), CMove::Make(A1, A8, ROOK));
  // Whatever stands on the to-square is recorded as captured, here the black king.
  EXPECT_EQ(position.BuildMove(E1, E8, 0), CMove::Make(E1, E8, KING, KING));
  EXPECT_EQ(position.BuildMove(D4, D5, 0), CMove());             // empty from-square
  EXPECT_EQ(position.BuildMove(D4, D5, QUEEN), CMove::Make(D4, D5, PAWN, 0, QUEEN));
  // Squares off the board give the null move.
  EXPECT_EQ(position.BuildMove(-1, 70, 0), CMove());
  EXPECT_EQ(ParseCoordinateMove(position, "e5e6"), CMove::Make(E5, E6, PAWN));
  EXPECT_EQ(ParseCoordinateMove(position, "e5e"), CMove());  // not coordinate text
  // a5 + 7 is h5, no diagonal step: an ordinary (impossible) pawn move,
  // which only the legal-move lookup refuses.
  CPosition wrap = FromFen("4k3/8/8/P7/8/8/8/4K3 w - -");
  EXPECT_EQ(wrap.BuildMove(A5, H5, 0), CMove::Make(A5, H5, PAWN));
  EXPECT_EQ(FindLegalMove(wrap, "a5h5"), CMove());
}

TEST_F(MoveTextTest, FindLegalMoveRefusesWhatCannotBePlayed) {
  CPosition start;
  start.SetStartPosition();
  EXPECT_EQ(FindLegalMove(start, "e2e4"), CMove::Make(E2, E4, PAWN));
  EXPECT_EQ(FindLegalMove(start, "g1f3"), CMove::Make(G1, F3, KNIGHT));
  // Moves that cannot be made in the start position, text not in coordinate form, and a promotion
  // letter on a plain move all give the null move.
  for (const char* text : {"e2e5", "e1g1", "e7e5", "d1d3", "g1g3", "e2e4q", "E2E4", "", "e2"}) {
    EXPECT_EQ(FindLegalMove(start, text), CMove()) << text;
  }
  // In check only evasions; a pinned man stays; promotions need the letter.
  CPosition position = FromFen("4k3/1P2r3/8/8/8/8/4N3/r3K2R w K -");
  EXPECT_EQ(FindLegalMove(position, "e1g1"), CMove());  // in check by the a1 rook
  EXPECT_EQ(FindLegalMove(position, "b7b8q"), CMove());
  EXPECT_EQ(FindLegalMove(position, "e1e2"), CMove());
  EXPECT_EQ(FindLegalMove(position, "e2c1"), CMove());  // blocks, but pinned
  // Only a king step off the first rank escapes.
  EXPECT_EQ(FindLegalMove(position, "e1d2"), CMove::Make(E1, D2, KING));
  CPosition promotion = FromFen("4k3/1P6/8/8/8/8/4N3/4K3 w - -");
  // Without a promotion letter the pawn push matches no legal move.
  EXPECT_EQ(FindLegalMove(promotion, "b7b8"), CMove());
  EXPECT_EQ(FindLegalMove(promotion, "b7b8n"), CMove::Make(B7, B8, PAWN, 0, KNIGHT));
  CPosition pinned = FromFen("4k3/4r3/8/8/8/8/4N3/4K3 w - -");
  EXPECT_EQ(FindLegalMove(pinned, "e2c3"), CMove());
  // A lookup must leave the position as it was, judged by its FEN.
  const std::string fen = pinned.GetFen();
  FindLegalMove(pinned, "e1d1");
  EXPECT_EQ(pinned.GetFen(), fen);
}

// Each case gives the move in coordinates and the SAN expected. The file is added when it tells
// the movers apart, else the rank; with three queens reaching e1 the whole from-square is added. A
// man that cannot legally reach the target does not count.
TEST_F(MoveTextTest, PieceMovesAndDisambiguation) {
  const struct {
    const char* fen;
    const char* coordinates;
    const char* san;
  } cases[] = {
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "f3d2", "Nfd2"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", "R1a3"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a5a3", "R5a3"},
      {"1k6/8/8/8/8/8/4K3/R6R w - -", "a1d1", "Rad1"},
      {"1k6/8/8/8/8/8/4K3/R6R w - -", "h1f1", "Rhf1"},
      // Three queens reach e1: the full square.
      {"6k1/8/8/4Q3/7Q/8/7K/Q7 w - -", "h4e1", "Qh4e1"},
      {"6k1/8/8/4Q3/7Q/8/7K/Q3r3 w - -", "h4e1", "Qh4xe1"},
      {"6k1/8/8/4Q3/7Q/8/7K/Q3r3 w - -", "e5e1", "Qe5xe1"},
      // The other knight is pinned and cannot go there.
      {"7k/8/8/4b3/8/2N5/8/K5N1 w - -", "g1e2", "Ne2"},
      // The other rook is pinned off the line to the target.
      {"4r2k/8/8/8/8/8/R3R3/4K3 w - -", "a2d2", "Rd2"},
      // The pinned rook can go to the target along its pin line, away from
      // or towards its king: the move needs its file either way.
      {"4r2k/8/8/R7/8/8/4R3/4K3 w - -", "a5e5", "Rae5"},
      {"4r2k/8/8/R7/8/8/4R3/4K3 w - -", "e2e5", "Ree5"},
      {"4r2k/8/8/8/4R3/8/R7/4K3 w - -", "a2e2", "Rae2"},
      {"4r2k/8/8/8/4R3/8/R7/4K3 w - -", "e4e2", "Ree2"},
      // Pawns, kings, castling, check and mate.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6"},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8n", "bxa8=N"},
      {"8/4P3/8/8/k7/8/8/4K3 w - -", "e7e8q", "e8=Q+"},
      {"8/4P3/8/8/k7/8/8/4K3 w - -", "e7e8n", "e8=N"},
      {"4k3/8/8/8/8/8/5p2/4K3 w - -", "e1f2", "Kxf2"},
      {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O+"},
      {"r3k3/8/8/8/8/8/8/7K b q -", "e8c8", "O-O-O"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8", "Ra8+"},
  };
  for (const auto& c : cases) {
    CPosition position = FromFen(c.fen);
    const std::string before = position.GetFen();
    const HashKey key = position.hashKey;
    // Producing the SAN must leave the position as it was, both its FEN and its incremental hash
    // key.
    EXPECT_EQ(San(position, c.coordinates), c.san) << c.fen << " " << c.coordinates;
    EXPECT_EQ(position.GetFen(), before);
    EXPECT_EQ(position.hashKey, key);
  }
}

// The check mark is added only when asked for. FindSanMove accepts the mating move written with
// '#', '+' or no mark, and refuses an off-board square, a bare mark and coordinate text.
TEST_F(MoveTextTest, CheckMarkOnlyOnRequestAndSanLookup) {
  CPosition position = FromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  const CMove mate = FindLegalMove(position, "a1a8");
  EXPECT_EQ(position.MoveToSan(mate, false), "Ra8");
  EXPECT_EQ(FindSanMove(position, "Ra8#"), mate);
  EXPECT_EQ(FindSanMove(position, "Ra8+"), mate);
  EXPECT_EQ(FindSanMove(position, "Ra8"), mate);
  EXPECT_EQ(FindSanMove(position, "Ra9"), CMove());
  EXPECT_EQ(FindSanMove(position, "+"), CMove());
  EXPECT_NE(FindSanMove(position, "Rb1"), CMove());
  EXPECT_EQ(FindSanMove(position, "Rb1"), FindLegalMove(position, "a1b1"));
  EXPECT_EQ(FindSanMove(position, "a1b1"), CMove());
}

// A white move is written with its number and a black move with the same number followed by "...",
// check mark included.
TEST_F(MoveTextTest, NumberedSan) {
  CPosition position;
  position.SetStartPosition();
  const CMove e4 = CMove::Make(E2, E4, PAWN);
  EXPECT_EQ(position.MoveToNumberedSan(e4), "1. e4");
  position.MakeMove(e4);
  EXPECT_EQ(position.MoveToNumberedSan(CMove::Make(E7, E5, PAWN)), "1. ... e5");
  CPosition blackToMove = FromFen("r3k3/8/8/8/8/8/8/R5K1 b - -");
  EXPECT_EQ(blackToMove.MoveToNumberedSan(FindLegalMove(blackToMove, "a8a1")), "1. ... Rxa1+");
}

// The game needs queenside castling and knight disambiguation by file (Nbd7, while the f6 knight
// also reaches d7), and ends with a mate given as '#'.
TEST_F(MoveTextTest, ReplaysTheOperaGame) {
  Replay(
      "1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7 "
      "8. Nc3 c6 9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7 "
      "14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8#");
}

// The game has captures with check such as Qxa1+, a king walk after an early check, and a final
// mate given as '#'.
TEST_F(MoveTextTest, ReplaysTheImmortalGame) {
  Replay(
      "1. e4 e5 2. f4 exf4 3. Bc4 Qh4+ 4. Kf1 b5 5. Bxb5 Nf6 6. Nf3 Qh6 7. d3 Nh5 "
      "8. Nh4 Qg5 9. Nf5 c6 10. g4 Nf6 11. Rg1 cxb5 12. h4 Qg6 13. h5 Qg5 14. Qf3 Ng8 "
      "15. Bxf4 Qf6 16. Nc3 Bc5 17. Nd5 Qxb2 18. Bd6 Bxg1 19. e5 Qxa1+ 20. Ke2 Na6 "
      "21. Nxg7+ Kd8 22. Qf6+ Nxf6 23. Be7#");
}

}  // namespace
