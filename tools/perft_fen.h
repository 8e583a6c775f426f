// Strict FEN reader for the perft tool and the board tests. Unlike the
// engine's "setboard" it refuses anything that could not come from a legal
// game as far as the generators care: both kings, no pawn on the first or
// eighth rank, castling rights backed by king and rook on their squares, an
// en passant square behind an enemy pawn, and the side not to move out of
// check (a position where the king could be taken has no move tree).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/position.h"

namespace perft {

inline bool IsNumber(const std::string& text) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Sets `out` from a FEN of four or six fields. On failure returns false with
// a reason in `error`; `out` is then unspecified.
inline bool ReadFen(const std::string& fen, CPosition& out, std::string& error) {
  std::istringstream stream(fen);
  std::vector<std::string> fields;
  for (std::string field; stream >> field;) fields.push_back(field);
  if (fields.size() != 4 && fields.size() != 6) {
    error = "a FEN has four or six fields, found " + std::to_string(fields.size());
    return false;
  }
  if (fields.size() == 6 && (!IsNumber(fields[4]) || !IsNumber(fields[5]))) {
    error = "half-move clock and move number must be numbers";
    return false;
  }

  out.Clear();
  int rank = 7, file = 0;
  for (char c : fields[0]) {
    if (c == '/') {
      if (file != 8 || rank == 0) {
        error = "rank " + std::to_string(rank + 1) + " does not hold eight squares";
        return false;
      }
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) {
        error = "rank " + std::to_string(rank + 1) + " holds more than eight squares";
        return false;
      }
    } else if (const PieceCode code = FenLetterToPiece(c); code != 0) {
      if (file >= 8) {
        error = "rank " + std::to_string(rank + 1) + " holds more than eight squares";
        return false;
      }
      if ((code == PAWN || code == -PAWN) && (rank == 0 || rank == 7)) {
        error = "a pawn stands on the first or eighth rank";
        return false;
      }
      if ((code == KING || code == -KING) && out.kingSquare[code > 0 ? WHITE_INDEX : BLACK_INDEX] >= 0) {
        error = "more than one king of a colour";
        return false;
      }
      out.PutPiece(rank * 8 + file, code);
      ++file;
    } else {
      error = std::string("unexpected character '") + c + "' in the placement";
      return false;
    }
  }
  if (rank != 0 || file != 8) {
    error = "the placement does not describe eight ranks of eight squares";
    return false;
  }
  if (out.kingSquare[WHITE_INDEX] < 0 || out.kingSquare[BLACK_INDEX] < 0) {
    error = "each side needs a king";
    return false;
  }

  if (fields[1] != "w" && fields[1] != "b") {
    error = "the side to move must be w or b";
    return false;
  }
  out.SetSideToMove(fields[1] == "w" ? WHITE : BLACK);

  int rights = 0;
  if (fields[2] != "-") {
    for (char c : fields[2]) {
      int right = 0, king = 0, rook = 0;
      PieceCode colour = 1;
      switch (c) {
        case 'K': right = CASTLE_WHITE_KING; king = E1; rook = H1; break;
        case 'Q': right = CASTLE_WHITE_QUEEN; king = E1; rook = A1; break;
        case 'k': right = CASTLE_BLACK_KING; king = E8; rook = H8; colour = -1; break;
        case 'q': right = CASTLE_BLACK_QUEEN; king = E8; rook = A8; colour = -1; break;
        default:
          error = std::string("unexpected character '") + c + "' in the castling rights";
          return false;
      }
      if (rights & right) {
        error = "a castling right is given twice";
        return false;
      }
      if (out.board[king] != colour * KING || out.board[rook] != colour * ROOK) {
        error = std::string("castling right '") + c + "' without king and rook on their squares";
        return false;
      }
      rights |= right;
    }
  }
  out.SetCastleEpFlags(rights);

  if (fields[3] != "-") {
    const std::string& ep = fields[3];
    const bool white = out.sideToMove == WHITE;
    if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || ep[1] != (white ? '6' : '3')) {
      error = "bad en passant square '" + ep + "'";
      return false;
    }
    const int target = (ep[0] - 'a') + (ep[1] - '1') * 8;
    const int pawn = white ? target - 8 : target + 8;
    const int origin = white ? target + 8 : target - 8;
    if (out.board[target] != 0 || out.board[origin] != 0 || out.board[pawn] != (white ? -PAWN : PAWN)) {
      error = "en passant square '" + ep + "' does not follow a double step";
      return false;
    }
    out.SetEnPassantFile(ep[0] - 'a');
  }

  if (out.IsOpponentInCheck()) {
    error = "the side not to move is in check";
    return false;
  }
  out.moveCount = 0;
  out.keyHistory[0] = out.hashKey;
  return true;
}

}  // namespace perft
