#include "core/fen.h"

#include <algorithm>

#include "core/bitboard.h"
#include "core/movetext.h"
#include "core/text.h"

int FenLetterToPiece(char letter) {
  switch (letter) {
    case 'P': return PAWN;
    case 'N': return KNIGHT;
    case 'B': return BISHOP;
    case 'R': return ROOK;
    case 'Q': return QUEEN;
    case 'K': return KING;
    case 'p': return -PAWN;
    case 'n': return -KNIGHT;
    case 'b': return -BISHOP;
    case 'r': return -ROOK;
    case 'q': return -QUEEN;
    case 'k': return -KING;
    default: return 0;
  }
}

std::string PieceCellText(int pieceCode) {
  if (pieceCode == 0) return "   ";
  const char letter = PieceCodeLetter(pieceCode);
  if (letter == '?') return " ? ";
  if (pieceCode > 0) return std::string{' ', letter, ' '};
  return std::string{' ', '*', static_cast<char>(letter - 'a' + 'A')};
}

namespace {

// Places the men of the placement field on the cleared position; false for
// any malformed text (see ParseFen). Reading ends with the h1 square.
bool ParsePlacement(const std::string& placement, CPosition& out) {
  int square = 56;  // a8
  bool rankJustCompleted = false;
  bool lastWasDigit = false;
  for (std::size_t i = 0; i < placement.size() && square >= 0; ++i) {
    const char c = placement[i];
    if (c == '/') {
      if (!rankJustCompleted) return false;  // a slash inside a rank
      rankJustCompleted = false;
      lastWasDigit = false;
      continue;
    }
    int width;
    if (c >= '1' && c <= '8') {
      if (lastWasDigit) return false;
      width = c - '0';
      lastWasDigit = true;
    } else {
      const int code = FenLetterToPiece(c);
      if (code == 0) return false;
      out.PutPiece(square, code);
      width = 1;
      lastWasDigit = false;
    }
    if (FileOf(square) + width > 8) return false;  // past the end of the rank
    square += width;
    rankJustCompleted = false;
    if (square % 8 == 0) {
      square -= 16;
      rankJustCompleted = true;
      lastWasDigit = false;  // "8888" describes four empty ranks
    }
  }
  return square < 0;
}

// Men a game can have given a side: at most 16, at most 8 of them pawns,
// and no more men beyond the initial array's queen, two rooks, two bishops
// and two knights than pawns have gone missing to promote. Moves never
// break this, and it bounds every move list (MOST_MOVES_OF_A_SIDE).
bool IsReachableMaterial(const CPosition& position, int colourIndex) {
  const Bitboard men = colourIndex == WHITE_INDEX ? position.whitePieces : position.blackPieces;
  const int pawns = PopCount(position.Pieces(PAWN, colourIndex));
  const auto beyond = [&](int type, int initial) {
    return std::max(PopCount(position.Pieces(type, colourIndex)) - initial, 0);
  };
  const int promoted = beyond(QUEEN, 1) + beyond(ROOK, 2) + beyond(BISHOP, 2) + beyond(KNIGHT, 2);
  return PopCount(men) <= 16 && pawns <= 8 && promoted <= 8 - pawns;
}

// The king and rook a castling right needs are on their home squares.
bool CastlingPiecesAtHome(const CPosition& position, int right) {
  switch (right) {
    case CASTLE_WHITE_KING: return position.board[E1] == KING && position.board[H1] == ROOK;
    case CASTLE_WHITE_QUEEN: return position.board[E1] == KING && position.board[A1] == ROOK;
    case CASTLE_BLACK_KING: return position.board[E8] == -KING && position.board[H8] == -ROOK;
    case CASTLE_BLACK_QUEEN: return position.board[E8] == -KING && position.board[A8] == -ROOK;
    default: return false;
  }
}

// An enemy pawn may have just double-stepped across the file's en passant
// square: it stands in front of the square, and the square and the one it
// came from are empty.
bool EnPassantPossible(const CPosition& position, int file) {
  if (position.sideToMove == WHITE) {
    return position.board[32 + file] == -PAWN && position.board[40 + file] == 0 &&
           position.board[48 + file] == 0;
  }
  return position.board[24 + file] == PAWN && position.board[16 + file] == 0 &&
         position.board[8 + file] == 0;
}

}  // namespace

bool ParseFen(const std::string& placement, const std::string& side, const std::string& castling,
              const std::string& enPassant, CPosition& out) {
  if (placement.empty() || side.empty() || castling.empty() || enPassant.empty()) return false;
  if (enPassant != "-" && (enPassant[0] < 'a' || enPassant[0] > 'h')) return false;

  out.Clear();
  if (!ParsePlacement(placement, out)) return false;

  // Men the rest of the engine cannot cope with.
  constexpr Bitboard FIRST_AND_LAST_RANK = 0xFF000000000000FFull;
  if ((out.pieceBitboards[0] | out.pieceBitboards[1]) & FIRST_AND_LAST_RANK) return false;
  int kings[2] = {0, 0};
  for (int square = 0; square < 64; ++square) {
    if (out.board[square] == KING) ++kings[WHITE_INDEX];
    if (out.board[square] == -KING) ++kings[BLACK_INDEX];
  }
  if (kings[WHITE_INDEX] != 1 || kings[BLACK_INDEX] != 1) return false;
  if (!IsReachableMaterial(out, WHITE_INDEX) || !IsReachableMaterial(out, BLACK_INDEX)) return false;

  out.SetSideToMove(side == "w" ? WHITE : BLACK);
  // The side not to move in check: its king could be taken at once.
  if (out.IsOpponentInCheck()) return false;

  int rights = 0;
  const int letters[4][2] = {{'K', CASTLE_WHITE_KING},
                             {'Q', CASTLE_WHITE_QUEEN},
                             {'k', CASTLE_BLACK_KING},
                             {'q', CASTLE_BLACK_QUEEN}};
  for (const auto& [letter, right] : letters) {
    if (castling.find(static_cast<char>(letter)) != std::string::npos && CastlingPiecesAtHome(out, right)) {
      rights |= right;
    }
  }
  out.SetCastleEpFlags((out.castleEpFlags & 0x0F) | rights);

  int file = -1;
  if (enPassant != "-" && EnPassantPossible(out, enPassant[0] - 'a')) file = enPassant[0] - 'a';
  out.SetEnPassantFile(file);

  out.StartRecord();
  return true;
}

// --- CPosition members ------------------------------------------------------

std::string CPosition::GetFen() const {
  std::string fen = "setboard ";
  for (int rank = 7; rank >= 0; --rank) {
    int emptyRun = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = board[rank * 8 + file];
      if (code == 0) {
        ++emptyRun;
        continue;
      }
      if (emptyRun > 0) fen += IntToString(emptyRun);
      emptyRun = 0;
      fen += PieceCodeLetter(code);
    }
    if (emptyRun > 0) fen += IntToString(emptyRun);
    if (rank > 0) fen += '/';
  }
  fen += sideToMove == WHITE ? " w" : " b";
  fen += ' ';
  if ((castleEpFlags & 0xF0) == 0) {
    fen += '-';
  } else {
    if (castleEpFlags & CASTLE_WHITE_KING) fen += 'K';
    if (castleEpFlags & CASTLE_WHITE_QUEEN) fen += 'Q';
    if (castleEpFlags & CASTLE_BLACK_KING) fen += 'k';
    if (castleEpFlags & CASTLE_BLACK_QUEEN) fen += 'q';
  }
  const int epSquare = GetEnPassantSquare();
  fen += ' ';
  fen += epSquare < 0 ? std::string("-") : SquareName(epSquare);
  fen += " 0 1";
  return fen;
}

namespace {

constexpr const char* DIAGRAM_SEPARATOR = "+---+---+---+---+---+---+---+---+\n";

// Rows from firstRank in rankStep steps, each row's files from firstFile in
// fileStep steps.
std::string Diagram(const int* board, int firstRank, int rankStep, int firstFile, int fileStep) {
  std::string text = DIAGRAM_SEPARATOR;
  for (int row = 0, rank = firstRank; row < 8; ++row, rank += rankStep) {
    for (int column = 0, file = firstFile; column < 8; ++column, file += fileStep) {
      text += '|';
      text += PieceCellText(board[rank * 8 + file]);
    }
    text += "|\n";
    text += DIAGRAM_SEPARATOR;
  }
  return text;
}

}  // namespace

std::string CPosition::DrawBoard() const { return Diagram(board, 7, -1, 0, 1); }

std::string CPosition::DrawBoardFlipped() const { return Diagram(board, 0, 1, 7, -1); }
