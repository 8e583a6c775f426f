// CPosition: the board as a mailbox with bitboards, incremental Zobrist keys
// and material sums, plus the game record that the repetition tests walk.
//
// Operations trust their inputs: a move handed to MakeMove must be a move of
// the side to move, as the generators or BuildMove + IsPseudoLegal produce.
// Every reader uses the fields directly; the invariants are listed at each.
//
// The member functions are grouped by concept; each group is implemented in
// the source file named above it.
#pragma once

#include <cstdint>
#include <string>

#include "core/move.h"
#include "core/release.h"
#include "core/types.h"

class CPosition {
 public:
  // --- Fields (order as the rest of the engine expects) -------------------
  int board[64];                // PieceCode per square
  HashKey hashKey;              // pieces ^ side (white) ^ flagsKey[0] ^ flagsKey[castleEpFlags]
  HashKey pawnKey;              // pawns of both colours only
  Bitboard pieceBitboards[10];  // WP, BP, WN, BN, WB, BB, WR, BR, WQ, BQ (no king boards)
  Bitboard whitePieces;         // white men, king included
  Bitboard blackPieces;
  Bitboard occupied;
  int kingSquare[2];   // [0] white, [1] black; -1 when absent
  int material[2];     // P 100, N 300, B 300, R 500, Q 900, K 20000
  int pstSum[2];       // piece-square sums of pawns to queens
  int minorCount[2];   // knights + bishops
  int majorWeight[2];  // rooks + 2 x queens
  int pieceUnits[2];   // N 3, B 3, R 5, Q 9
  int castleEpFlags;   // castling rights in bits 4-7, EP_AVAILABLE and file
  std::uint8_t sideToMove;  // WHITE or BLACK

  // Evaluation scratch, meaningful only during and right after Evaluate.
  Bitboard passedPawns[2];
  int lowMaterial;
  int winChances;
  int kingAttackWeight[2];

  int moveCount;        // half-moves recorded = index of the current key
  int contemptHorizon;  // 80 after SetStartPosition, 0 after Clear/CopyFrom

  // Game record; the arrays have room for the search's plies on top of
  // MAX_GAME_PLIES (see core/release.h).
  HashKey keyHistory[HISTORY_SIZE];
  CMove moveHistory[HISTORY_SIZE];
  int flagsHistory[HISTORY_SIZE];

  // Bitboard index of a man: pieceBitboards[BitboardIndex(type, colourIndex)].
  static constexpr int BitboardIndex(int type, int colourIndex) { return (type - 1) * 2 + colourIndex; }
  Bitboard Pieces(int type, int colourIndex) const { return pieceBitboards[BitboardIndex(type, colourIndex)]; }

  // --- position.cpp: set-up, make/unmake, history --------------------------
  void Clear();
  void SetStartPosition();
  void SetSideToMove(std::uint8_t side);
  void SetEnPassantFile(int file);  // -1 = none
  int GetEnPassantSquare() const;   // -1 = none
  void SetCastleEpFlags(int flags);
  int MakeMove(CMove move);  // returns castleEpFlags before the move
  void UnmakeMove(CMove move, int savedFlags);
  void MakeNullMove();       // records move 0, as the search does inline
  void MovePiece(int from, int to);
  void RemovePiece(int square);
  void PutPiece(int square, PieceCode code);
  void TakeBack();
  void TakeBackNullMove(int savedFlags);
  bool IsRepetition() const;
  void CopyFrom(const CPosition& source);
  int GetGameMoves(CMove* out) const;
  // True once the game record holds MAX_GAME_PLIES half-moves: the driver
  // refuses further moves then, so the search always has its room.
  bool IsHistoryFull() const { return moveCount >= MAX_GAME_PLIES; }
  // The record starts at the present position: nothing behind it to take
  // back or to repeat, and no contempt (a set-up, a side flip).
  void StartRecord() {
    moveCount = 0;
    keyHistory[0] = hashKey;
    contemptHorizon = 0;
  }

  // --- attacks.cpp: attack, check and pin tests ----------------------------
  bool IsSquareAttacked(int square, int bySide) const;
  bool IsInCheck() const;
  bool IsOpponentInCheck() const;
  bool IsPinned(int square) const;
  bool IsPinnedForMove(int square, int target) const;

  // --- movegen.cpp: evasions and stored-move legality ----------------------
  int GenerateEvasions(CMove* moves) const;
  bool IsPseudoLegal(CMove move, bool inCheck) const;

  // --- movetext.cpp: SAN and move building ---------------------------------
  std::string MoveToSan(CMove move, bool appendCheck);
  std::string MoveToNumberedSan(CMove move);
  int FindOtherMover(int pieceType, int fromSquare, int toSquare) const;
  CMove BuildMove(int fromSquare, int toSquare, int promotionType) const;

  // --- fen.cpp: FEN text and diagrams --------------------------------------
  std::string GetFen() const;  // "setboard " + FEN
  std::string DrawBoard() const;
  std::string DrawBoardFlipped() const;

  // --- eval.cpp, eval_pawns.cpp, eval_pieces.cpp: static evaluation --------
  // Evaluate scores for the side to move; every other term is white-view.
  // Only bit 0 of ply is read (ply -1 from outside the search is odd).
  // EvaluatePawns fills passedPawns and must precede EvaluatePassedPawns and
  // EvaluateRooks; the piece terms add to kingAttackWeight.
  int Evaluate(int alpha, int beta, int ply);
  int GetWinChances() const;
  int EvaluateKingPlacement() const;
  int EvaluateLoneKing() const;
  int EvaluatePawns();
  int EvaluatePassedPawns();
  int EvaluateDevelopment() const;
  // Both kings' parts and the test against the enemy queens; ply is read
  // only by the earlier releases' form of the term.
  int EvaluateKingSafety(int ply);
  int EvaluateWhiteKingSafety() const;  // the white king's part alone
  int EvaluateBlackKingSafety() const;  // the black king's part alone
  int CountWhiteKingAttacks() const;
  int CountBlackKingAttacks() const;
  int EvaluateKnights();
  int EvaluateBishops();
  int EvaluateRooks();
  // Terms of the earlier releases only (releases/r6_15, releases/r5_22).
  int EvaluateMobilityTerm() const;
  int EvaluateKingZoneTerm() const;
  int EvaluatePawnPatternTerm() const;

  // --- see.cpp: static exchange ---------------------------------------------
  int StaticExchange(int from, int to) const;

  // --- search.cpp: king-threat test of the null move, hash-line walk -------
  bool IsWhiteKingThreatened() const;
  bool IsBlackKingThreatened() const;
  bool HashLineRepeats(int transpIndex);
};

// MakeMove and UnmakeMove, the square-attack and check tests: inline.
#include "core/position_update.h"
#include "core/square_attacks.h"
