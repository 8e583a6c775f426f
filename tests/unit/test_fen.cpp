/*
 * Checks the FEN reader and the board text output against fixed records. Known positions must come
 * back unchanged from GetFen, and a parsed record must carry the same keys and state as the same
 * position reached by play. Lenient variants must come out in a stated normal form, and malformed
 * records must be refused without touching a running game. Every test parses through Parse, which
 * gives ParseFen exactly four fields, so move counters are never read and GetFen always writes " 0
 * 1".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fen.h"
#include "core/tables.h"
#include "core/text.h"

namespace {

class FenTest : public ::testing::Test {
 protected:
  // InitTables runs once for the suite, before any position is set up or moved.
  static void SetUpTestSuite() { InitTables(); }

  // Sets `out` up from a FEN text of at least four fields.
  static bool Parse(const std::string& fen, CPosition& out) {
    std::vector<std::string> fields;
    SplitIntoWords(fen, ' ', fields);
    // resize cuts a longer record down to four fields and pads a shorter one with empty fields, so
    // ParseFen always gets four strings and the missing-field cases below reach it as empty text.
    fields.resize(4);
    return ParseFen(fields[0], fields[1], fields[2], fields[3], out);
  }
};

TEST_F(FenTest, KnownPositionsRoundTrip) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
  };
  for (const char* fen : fens) {
    CPosition position;
    ASSERT_TRUE(Parse(fen, position)) << fen;
    // The "setboard " prefix and the fixed " 0 1" come from GetFen whatever the record held, since
    // the counters are not parsed.
    EXPECT_EQ(position.GetFen(), std::string("setboard ") + fen + " 0 1");
    EXPECT_EQ(position.moveCount, 0);
    // A freshly set-up position must start its key history with its own key and a zero move count,
    // so its first history entry is the position itself.
    EXPECT_EQ(position.keyHistory[0], position.hashKey);
    EXPECT_EQ(position.contemptHorizon, 0);
  }
}

TEST_F(FenTest, SetUpMatchesPlayedPositionKeyForKey) {
  CPosition played;
  played.SetStartPosition();
  CPosition parsed;
  ASSERT_TRUE(Parse("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", parsed));
  EXPECT_EQ(parsed.hashKey, played.hashKey);
  EXPECT_EQ(parsed.pawnKey, played.pawnKey);
  // The exact flag values are pinned for both records, so a change in how castling rights or the
  // en passant square are stored shows up here.
  EXPECT_EQ(parsed.castleEpFlags, 0xF0);

  played.MakeMove(CMove::Make(E2, E4, PAWN));
  EXPECT_EQ(played.GetFen(), "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  // Parsing the record GetFen wrote after e2-e4 must give the same hash key, material, square
  // tables and occupancy as playing the move, the e3 en passant right included.
  ASSERT_TRUE(Parse("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", parsed));
  EXPECT_EQ(parsed.castleEpFlags, 0xFC);
  EXPECT_EQ(parsed.hashKey, played.hashKey);
  EXPECT_EQ(parsed.material[0], played.material[0]);
  EXPECT_EQ(parsed.pstSum[0], played.pstSum[0]);
  EXPECT_EQ(parsed.occupied, played.occupied);
}

TEST_F(FenTest, AcceptedVariants) {
  const struct {
    const char* fen;
    const char* written;  // GetFen without "setboard " and " 0 1"
  } cases[] = {
      // Slashes may be left out.
      {"rnbqkbnrpppppppp8888PPPPPPPPRNBQKBNR w KQkq -",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      // Reading ends with h1: what follows is not read.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq -",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      // Only exactly "w" is white.
      {"4k3/8/8/8/8/8/8/4K3 W - -", "4k3/8/8/8/8/8/8/4K3 b - -"},
      {"4k3/8/8/8/8/8/8/4K3 white - -", "4k3/8/8/8/8/8/8/4K3 b - -"},
      // Castling letters anywhere, in any order, other characters ignored.
      {"r3k2r/8/8/8/8/8/8/R3K2R w qx-kQK -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w abc -", "r3k2r/8/8/8/8/8/8/R3K2R w - -"},
      // A right without its king and rook at home is dropped.
      {"r3k3/8/8/8/8/8/8/R4K1R w KQkq -", "r3k3/8/8/8/8/8/8/R4K1R w q -"},
      {"4k2r/8/8/8/8/8/8/1R2K2R b KQkq -", "4k2r/8/8/8/8/8/8/1R2K2R b Kk -"},
      // En passant: the file from the field, the rank from the side to move.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d3", "4k3/8/8/3pP3/8/8/8/4K3 w - d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d", "4k3/8/8/3pP3/8/8/8/4K3 w - d6"},
      // No pawn can just have passed the square: the right is dropped.
      {"4k3/8/8/4P3/8/8/8/4K3 w - d6", "4k3/8/8/4P3/8/8/8/4K3 w - -"},
      {"4k3/3p4/8/3pP3/8/8/8/4K3 w - d6", "4k3/3p4/8/3pP3/8/8/8/4K3 w - -"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"},
      // The side to move may be in check.
      {"4k3/8/8/8/8/8/8/4R1K1 b - -", "4k3/8/8/8/8/8/8/4R1K1 b - -"},
  };
  // Each accepted variant is compared with its normal form, so the cases also pin down what is
  // dropped silently rather than refused.
  for (const auto& c : cases) {
    CPosition position;
    ASSERT_TRUE(Parse(c.fen, position)) << c.fen;
    EXPECT_EQ(position.GetFen(), std::string("setboard ") + c.written + " 0 1") << c.fen;
  }
}

TEST_F(FenTest, MalformedRecordsAreRefusedAndLeaveTheGameAlone) {
  const char* bad[] = {
      // Placement: short ranks, too many squares, bad characters.
      "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -",
      "9/rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "ppppppppp/rnbqkbnr/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "71/rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "rn7/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN2 w KQkq -",
      "rnbqkbnr/pppppppp/4/4/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "/rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "rnbqkbnr//pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq -",
      "rnbqkbnr/pppppppp/8/8/0/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ KBNR w KQkq -",
      // Missing fields.
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
      "",
      // En passant field that is no file letter.
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z3",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq E3",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq 3",
      // Pawns on the first or last rank.
      "4k2P/8/8/8/8/8/8/4K3 w - -",
      "4k3/8/8/8/8/8/8/p3K3 b - -",
      // Not exactly one king per side.
      "8/8/8/8/8/8/8/8 w - -",
      "4k3/8/8/8/8/8/8/8 w - -",
      "8/8/8/8/8/8/8/4K3 w - -",
      "4k3/8/8/8/8/8/8/3KK3 w - -",
      "3kk3/8/8/8/8/8/8/4K3 b - -",
      // The side not to move in check.
      "4k3/8/8/8/8/8/8/4R1K1 w - -",
      "4k3/8/8/8/8/8/3p4/4K3 b - -",
  };
  // The game is moved off the start position first, so a wrongly accepted record that reset it
  // would show in the FEN, the key or the move count of 1 checked at the end.
  CPosition game;
  game.SetStartPosition();
  game.MakeMove(CMove::Make(G1, F3, KNIGHT));
  const std::string before = game.GetFen();
  const HashKey keyBefore = game.hashKey;
  for (const char* fen : bad) {
    CPosition parsed;
    const bool accepted = Parse(fen, parsed);
    EXPECT_FALSE(accepted) << fen;
    // Copying only on acceptance means any bad record that slips through also changes the game and
    // fails the three checks after the loop.
    if (accepted) game.CopyFrom(parsed);  // what the setboard handler does
  }
  EXPECT_EQ(game.GetFen(), before);
  EXPECT_EQ(game.hashKey, keyBefore);
  EXPECT_EQ(game.moveCount, 1);
}

TEST_F(FenTest, LettersAndCells) {
  const std::string letters = "PNBRQKpnbrqk";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const int code = FenLetterToPiece(letters[i]);
    // White letters map to 1 through 6 and black ones to their negatives: for 'p' at index 6 the
    // expected code is -(6-5) = -1, and for 'k' at index 11 it is -6.
    EXPECT_EQ(code, i < 6 ? static_cast<int>(i) + 1 : -static_cast<int>(i - 5));
  }
  // Any character that is not a piece letter, digits and separators included, gives 0.
  for (char c : std::string("xX1/ -")) EXPECT_EQ(FenLetterToPiece(c), 0);
  EXPECT_EQ(PieceCellText(0), "   ");
  EXPECT_EQ(PieceCellText(1), " P ");
  EXPECT_EQ(PieceCellText(6), " K ");
  EXPECT_EQ(PieceCellText(-1), " *P");
  EXPECT_EQ(PieceCellText(-5), " *Q");
  // Codes beyond the six piece kinds, on either side, print as " ? ".
  EXPECT_EQ(PieceCellText(7), " ? ");
  EXPECT_EQ(PieceCellText(-7), " ? ");
}

TEST_F(FenTest, DiagramsOfTheInitialArray) {
  CPosition position;
  position.SetStartPosition();
  // Every row of the diagram, border or cells, is 34 characters long: eight cells of four, the
  // closing bar and the newline.
  const std::string line = "+---+---+---+---+---+---+---+---+\n";
  const std::string expected =
      line + "| *R| *N| *B| *Q| *K| *B| *N| *R|\n" + line +
      "| *P| *P| *P| *P| *P| *P| *P| *P|\n" + line +
      "|   |   |   |   |   |   |   |   |\n" + line + "|   |   |   |   |   |   |   |   |\n" + line +
      "|   |   |   |   |   |   |   |   |\n" + line + "|   |   |   |   |   |   |   |   |\n" + line +
      "| P | P | P | P | P | P | P | P |\n" + line + "| R | N | B | Q | K | B | N | R |\n" + line;
  // The drawing starts at rank 8, and black pieces are marked with '*'.
  EXPECT_EQ(position.DrawBoard(), expected);

  position.MakeMove(CMove::Make(G1, F3, KNIGHT));
  // The flipped diagram starts at rank 1 and reads each rank from the h-file to the a-file.
  const std::string flipped = position.DrawBoardFlipped();
  // h1 first: the rook, then g1 now empty, then the bishop on f1.
  EXPECT_EQ(flipped.substr(line.size(), 34), "| R |   | B | K | Q | B | N | R |\n");
  // The offset skips three borders and the rows of ranks 1 and 2, which lands on rank 3, where the
  // knight on f3 sits in the third cell counted from h.
  EXPECT_EQ(flipped.substr(3 * line.size() + 2 * 34, 34), "|   |   | N |   |   |   |   |   |\n");
  // Nine borders and eight rank rows, the same size as the unflipped drawing.
  EXPECT_EQ(flipped.size(), 9 * line.size() + 8 * 34);
}

}  // namespace
