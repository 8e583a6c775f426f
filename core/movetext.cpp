/*
 * Converts between moves and text: square names, piece letters, coordinate text such as e2e4 in
 * both directions, and SAN. ParseCoordinateMove goes through CPosition::BuildMove, which builds a
 * move from squares without testing legality. FindLegalMove and FindSanMove instead generate the
 * side's moves and return the first legal one whose written text equals the input, so the
 * generator's fixed order decides among equal texts. MoveToSan asks FindOtherMover whether a piece
 * move needs disambiguation, and it makes and unmakes the move when a check mark is wanted, so the
 * position is left as it was.
 */
#include "core/movetext.h"

#include "core/attacks.h"
#include "core/bitboard.h"
#include "core/movegen.h"
#include "core/tables.h"
#include "core/text.h"

std::string SquareName(int square) {
  // The square index is rank * 8 + file, as ParseCoordinateMove builds it: 12 gives file 4 and
  // rank 1, which is "e2".
  return std::string{static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

char PieceLetter(int pieceType) {
  switch (pieceType) {
    case KNIGHT: return 'N';
    case BISHOP: return 'B';
    case ROOK: return 'R';
    case QUEEN: return 'Q';
    case KING: return 'K';
    default: return '?';
  }
}

// A king is no promotion piece, so it gets '?' here; a pawn already gets '?' from PieceLetter.
char PromotionLetter(int pieceType) { return pieceType == KING ? '?' : PieceLetter(pieceType); }

char PromotionLetterLower(int pieceType) {
  const char letter = PromotionLetter(pieceType);
  // Shifts the upper-case letter to lower case, so QUEEN gives 'q'; '?' passes through unchanged.
  return letter == '?' ? '?' : static_cast<char>(letter - 'A' + 'a');
}

char PieceCodeLetter(int pieceCode) {
  static constexpr char WHITE_LETTERS[] = "PNBRQK";
  static constexpr char BLACK_LETTERS[] = "pnbrqk";
  // Positive codes are white and negative codes black, with one letter per absolute value: 1 gives
  // 'P' and -6 gives 'k'; 0 and anything beyond 6 give '?'.
  if (pieceCode >= 1 && pieceCode <= 6) return WHITE_LETTERS[pieceCode - 1];
  if (pieceCode <= -1 && pieceCode >= -6) return BLACK_LETTERS[-pieceCode - 1];
  return '?';
}

std::string MoveToCoordinates(CMove move) {
  std::string text = SquareName(move.From());
  text += SquareName(move.To());
  if (move.Promotion() != 0) text += PromotionLetterLower(move.Promotion());
  return text;
}

bool IsCoordinateMoveText(const std::string& text) {
  if (text.size() != 4 && text.size() != 5) return false;
  const auto isFile = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto isRank = [](char c) { return c >= '1' && c <= '8'; };
  if (!isFile(text[0]) || !isRank(text[1]) || !isFile(text[2]) || !isRank(text[3])) return false;
  if (text.size() == 5) {
    const char p = text[4];
    // Only the four lower-case promotion letters pass, so "e7e8Q" and "e7e8k" are rejected.
    return p == 'q' || p == 'r' || p == 'b' || p == 'n';
  }
  return true;
}

CMove ParseCoordinateMove(const CPosition& position, const std::string& text) {
  // Squares from any other text would fall outside the board.
  if (!IsCoordinateMoveText(text)) return CMove();
  // Rank times eight plus file: "e2" gives 1 * 8 + 4 = 12.
  const int from = (text[1] - '1') * 8 + (text[0] - 'a');
  const int to = (text[3] - '1') * 8 + (text[2] - 'a');
  int promotion = 0;
  if (text.size() == 5) {
    switch (text[4]) {
      case 'b': promotion = BISHOP; break;
      case 'n': promotion = KNIGHT; break;
      case 'q': promotion = QUEEN; break;
      case 'r': promotion = ROOK; break;
      default: break;
    }
  }
  // BuildMove checks the move's shape, not its legality, so the move returned may still be illegal
  // in the position.
  return position.BuildMove(from, to, promotion);
}

bool IsValidMoveCode(CMove move) {
  const int piece = move.Piece();
  const int promotion = move.Promotion();
  if (piece < PAWN || piece > KING) return false;
  if (move.Captured() > KING) return false;
  if (promotion != 0 && (promotion < KNIGHT || promotion > QUEEN)) return false;
  const int specialFlags = (move.IsEnPassant() ? 1 : 0) + (move.IsCastleKing() ? 1 : 0) +
                           (move.IsCastleQueen() ? 1 : 0);
  // Counting the flags rejects a code that claims, for example, to be both en passant and
  // castling.
  return specialFlags <= 1;
}

namespace {

int CapturesThenNonCaptures(const CPosition& position, CMove* moves) {
  const int captures = GENERATE_CAPTURES(position, moves);
  // Non-captures are written directly after the captures, so every capture comes before any quiet
  // move and the count is the sum of both.
  return captures + GENERATE_NON_CAPTURES(position, moves + captures);
}

// Calls visit(move) for every legal move of the side to move until it
// returns true; returns that move, or 0. `generate` builds the list when
// the side to move is not in check.
template <class Visit>
CMove FirstLegalMove(CPosition& position, Visit visit, MoveGenerator generate = CapturesThenNonCaptures) {
  // The list is twice the usual size, leaving room for a pair of generators that each fill up to
  // MOVE_LIST_SIZE moves.
  CMove moves[2 * MOVE_LIST_SIZE];
  // In check, evasions replace `generate`; otherwise the caller's generator sets the order, and
  // the first match in that order wins.
  const int count = position.IsInCheck() ? position.GenerateEvasions(moves) : generate(position, moves);
  for (int i = 0; i < count; ++i) {
    const CMove move = moves[i];
    // Taking the king only shows that the position before it was illegal;
    // it is never a move of a game.
    if (move.Captured() == KING) continue;
    if (LeavesKingSafe(position, move) && visit(move)) return move;
  }
  return CMove();
}

}  // namespace

CMove FindLegalMove(CPosition& position, const std::string& text) {
  // Rejecting malformed text first avoids generating and testing every move.
  if (!IsCoordinateMoveText(text)) return CMove();
  // A promotion only matches with its letter, because MoveToCoordinates writes the letter for
  // every promotion.
  return FirstLegalMove(position, [&](CMove move) { return MoveToCoordinates(move) == text; });
}

CMove FindSanMove(CPosition& position, const std::string& san) {
  return FindSanMove(position, san, CapturesThenNonCaptures);
}

CMove FindSanMove(CPosition& position, const std::string& san, MoveGenerator generate) {
  std::string wanted = san;
  while (!wanted.empty() && (wanted.back() == '+' || wanted.back() == '#')) wanted.pop_back();
  // Text made only of marks, such as "+", names no move.
  if (wanted.empty()) return CMove();
  return FirstLegalMove(
      position, [&](CMove move) { return position.MoveToSan(move, false) == wanted; }, generate);
}

// --- CPosition members ------------------------------------------------------

std::string CPosition::MoveToSan(CMove move, bool appendCheck) {
  const int from = move.From();
  const int to = move.To();
  const bool capture = move.Captured() != 0;
  std::string text;

  if (move.IsCastleKing()) {
    text.append("O-O");
  } else if (move.IsCastleQueen()) {
    text.append("O-O-O");
  } else if (move.Piece() == PAWN) {
    // A pawn capture, en passant included, starts with the pawn's own file: a pawn on e4 taking on
    // d5 gives "exd5".
    if (capture) {
      text += static_cast<char>('a' + FileOf(from));
      text += 'x';
    }
    text += SquareName(to);
    if (move.Promotion() != 0) {
      text += '=';
      text += PromotionLetter(move.Promotion());
    }
  } else if (move.Piece() == KING) {
    text += 'K';
    if (capture) text += 'x';
    text += SquareName(to);
  } else {
    text += PieceLetter(move.Piece());
    // FindOtherMover returns -1 when no other piece of this type reaches `to`, that piece's square
    // when exactly one does, and minus the count when two or more do.
    const int other = FindOtherMover(move.Piece(), from, to);
    // With two or more rivals the full from-square is written, as in "Qd1f3".
    if (other < -1) {
      text += SquareName(from);  // two or more others: the full square
    } else if (other >= 0 && !IsPinnedForMove(other, to)) {
      text += FileOf(other) != FileOf(from) ? static_cast<char>('a' + FileOf(from))
                                            : static_cast<char>('1' + RankOf(from));
    }
    if (capture) text += 'x';
    text += SquareName(to);
  }

  if (appendCheck) {
    // A mate is marked like any other check.
    const int saved = MakeMove(move);
    if (IsInCheck()) text += '+';
    UnmakeMove(move, saved);
  }
  return text;
}

std::string CPosition::MoveToNumberedSan(CMove move) {
  // moveCount counts plies, so plies 0 and 1 give move 1 and ply 2 gives move 2.
  const int number = moveCount / 2 + 1;
  std::string text = IntToString(number);
  // A move by black gets an ellipsis, as in "1. ... e5".
  text += sideToMove == WHITE ? ". " : ". ... ";
  text += MoveToSan(move, true);
  return text;
}

int CPosition::FindOtherMover(int pieceType, int fromSquare, int toSquare) const {
  const int colour = ColourIndexOf(sideToMove);
  Bitboard attackers = 0;
  switch (pieceType) {
    case KNIGHT: attackers = g_knightAttacks[toSquare]; break;
    case BISHOP: attackers = BishopAttacks(toSquare, occupied); break;
    case ROOK: attackers = RookAttacks(toSquare, occupied); break;
    case QUEEN: attackers = BishopAttacks(toSquare, occupied) | RookAttacks(toSquare, occupied); break;
    default: return -1;
  }
  // The attack set is cast from the target square, which finds every same-type piece of the
  // mover's colour that reaches it; the moving piece itself is masked out.
  const Bitboard others = attackers & Pieces(pieceType, colour) & ~g_squareMask[fromSquare];
  const int count = PopCount(others);
  if (count == 0) return -1;
  if (count == 1) return LowestSquare(others);
  // Counts of two or more come back negated (-2, -3 and so on), so they can't be mistaken for -1
  // or for a square.
  return -count;
}

CMove CPosition::BuildMove(int fromSquare, int toSquare, int promotionType) const {
  // Out-of-range squares or promotion types give the null move before the board is read.
  if (fromSquare < 0 || fromSquare > 63 || toSquare < 0 || toSquare > 63) return CMove();
  if (promotionType < 0 || promotionType > KING) return CMove();
  // Castling is recognised by the king's two-square step from its home.
  if (sideToMove == WHITE && fromSquare == E1 && board[E1] == KING) {
    if (toSquare == G1) return WHITE_CASTLE_KING_MOVE;
    if (toSquare == C1) return WHITE_CASTLE_QUEEN_MOVE;
  }
  if (sideToMove == BLACK && fromSquare == E8 && board[E8] == -KING) {
    if (toSquare == G8) return BLACK_CASTLE_KING_MOVE;
    if (toSquare == C8) return BLACK_CASTLE_QUEEN_MOVE;
  }
  // A pawn's diagonal step onto an empty square can only be en passant;
  // whether the square is the en passant target is IsPseudoLegal's test.
  const int ownPawn = sideToMove == WHITE ? PAWN : -PAWN;
  if (board[fromSquare] == ownPawn && board[toSquare] == 0) {
    const int step = toSquare - fromSquare;
    const bool forward = sideToMove == WHITE ? (step == 7 || step == 9) : (step == -7 || step == -9);
    // For example, a pawn on a2 (8) plus 7 lands on h2 (15); the file difference is 7, so the step
    // is refused.
    const bool diagonal = forward && (FileOf(fromSquare) - FileOf(toSquare) == 1 || FileOf(toSquare) - FileOf(fromSquare) == 1);  // no wrap a/h
    // The captured type is PAWN, so SAN writes this move as a capture.
    if (diagonal) return CMove::Make(fromSquare, toSquare, PAWN, PAWN, 0, MOVE_EN_PASSANT);
  }
  const int captured = board[toSquare] < 0 ? -board[toSquare] : board[toSquare];
  const int fromCode = board[fromSquare];
  // A promotion is always built as a pawn move, whatever code the from-square holds.
  const int piece = promotionType != 0 ? PAWN : (fromCode < 0 ? -fromCode : fromCode);
  const CMove move = CMove::Make(fromSquare, toSquare, piece, captured, promotionType);
  // An empty from-square gives piece 0, which IsValidMoveCode refuses, so the result is the null
  // move.
  return IsValidMoveCode(move) ? move : CMove();
}
