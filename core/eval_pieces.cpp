// Development, king safety and the knight, bishop and rook terms. Each term
// is white-view; the piece terms also add their men's proximity weights to
// the enemy king into kingAttackWeight ([0] White's, [1] Black's).
#include <algorithm>

#include "core/attacks.h"
#include "core/bitboard.h"
#include "core/eval.h"
#include "core/position.h"
#include "core/tables.h"
#include "releases/r6_15/eval_old.h"

namespace {

// One side's development penalty, as a positive number, read through a
// mirror: `flip` is 0 for White and 56 for Black (square s ^ flip), `sign`
// turns a white piece type into that side's piece code.
int DevelopmentPenalty(const int* board, int flip, int sign) {
  // Every square is read through the mirror, so the rules below are written from White's side
  // only. For Black, with flip 56 and sign -1, at(C2, PAWN) tests c7 for the code -PAWN.
  const auto at = [&](int square, int type) { return board[square ^ flip] == sign * type; };
  const auto empty = [&](int square) { return board[square ^ flip] == 0; };
  int penalty = 0;
  // A knight on c3 with pawns on c2 and d4 but none on e4 costs 6.
  if (at(C2, PAWN) && at(D4, PAWN) && !at(E4, PAWN) && at(C3, KNIGHT)) penalty += 6;
  // A queen away from d1, or no queen at all, costs 12.
  if (!at(D1, QUEEN)) penalty += 12;
  // From release 8.32 a d2 pawn with the c1 bishop at home costs 20, or 32 when d3 is not empty;
  // before that release it costs 12 or 24.
  if (at(D2, PAWN) && at(C1, BISHOP)) penalty += BLOCKED_CENTRE_PENALTY + (empty(D3) ? 0 : 12);
  if (at(E2, PAWN) && at(F1, BISHOP)) penalty += BLOCKED_CENTRE_PENALTY + (empty(E3) ? 0 : 12);
  // This is charged on top of the two lines above. With both centre pawns and both bishops at home
  // and d3 and e3 empty, the total is 3 × 20 = 60 from release 8.32.
  if (at(D2, PAWN) && at(E2, PAWN)) penalty += BLOCKED_CENTRE_PENALTY;
  // A pawn on d3 with the bishop on f1 or e2 costs 12, and so does a pawn on e3 with the bishop on
  // c1 or d2.
  if (at(D3, PAWN) && (at(F1, BISHOP) || at(E2, BISHOP))) penalty += 12;
  if (at(E3, PAWN) && (at(C1, BISHOP) || at(D2, BISHOP))) penalty += 12;
  // A king stepped aside without castling shuts its rook in.
  if ((at(F1, KING) && (at(G1, ROOK) || at(H1, ROOK) || at(H2, ROOK))) ||
      (at(G1, KING) && (at(H1, ROOK) || at(H2, ROOK))) || (at(H1, KING) && at(H2, ROOK)))
    penalty += 30;
  // This is the queen-side form of the rule above, with the same 30.
  if ((at(A1, KING) && at(A2, ROOK)) || (at(B1, KING) && (at(A1, ROOK) || at(A2, ROOK))) ||
      (at(C1, KING) && (at(A1, ROOK) || at(B1, ROOK) || at(A2, ROOK))))
    penalty += 30;
  // The result is never negative; EvaluateDevelopment turns the two sides' penalties into a
  // white-view difference.
  return penalty;
}

// Nearest man on a ray: the first two rays of each kind step towards lower
// squares, the last two towards higher ones.
inline int NearestOnRay(Bitboard menOnRay, int direction) {
  // The partner lambdas in EvaluateRooks return before they would pass an empty ray, so the set
  // here always holds at least one man.
  return direction < 2 ? HighestSquare(menOnRay) : LowestSquare(menOnRay);
}

// Number of sliders of one colour (bishops and queens on the diagonals,
// rooks and queens on the straight lines) that reach `square`, batteries
// included. Most squares see no slider of that colour on any of their lines.
int CountSliders(const CPosition& pos, int square, int colourIndex) {
  // Queens enter both sets, but a queen lies on at most one line through the square, so it is
  // counted at most once.
  const Bitboard queens = pos.Pieces(QUEEN, colourIndex);
  const Bitboard diagonal = pos.Pieces(BISHOP, colourIndex) | queens;
  const Bitboard straight = pos.Pieces(ROOK, colourIndex) | queens;
  return PopCount(SlidersReaching(square, g_bishopLines[square], diagonal, pos.occupied)) +
         PopCount(SlidersReaching(square, g_rookLines[square], straight, pos.occupied));
}

// Sum over the squares next to `king` of max(0, attackers - defenders).
// `attackerIndex` is the colour index of the attacking side.
int CountKingAttacks(const CPosition& pos, int king, int attackerIndex) {
  // Kings count neither as attackers nor as defenders; only pawns, knights and sliders enter the
  // sums.
  const int defenderIndex = 1 - attackerIndex;
  const Bitboard attackingPawns = pos.Pieces(PAWN, attackerIndex);
  const Bitboard attackingKnights = pos.Pieces(KNIGHT, attackerIndex);
  const Bitboard defendingPawns = pos.Pieces(PAWN, defenderIndex);
  const Bitboard defendingKnights = pos.Pieces(KNIGHT, defenderIndex);
  // A white pawn attacks s from g_whitePawnAttackers[s], a black one from
  // g_blackPawnAttackers[s].
  const Bitboard* attackerPawnSources = attackerIndex == WHITE_INDEX ? g_whitePawnAttackers : g_blackPawnAttackers;
  const Bitboard* defenderPawnSources = attackerIndex == WHITE_INDEX ? g_blackPawnAttackers : g_whitePawnAttackers;

  int total = 0;
  // The loop walks the up to eight squares next to the king.
  for (Bitboard squares = g_kingAttacks[king]; squares != 0; squares &= squares - 1) {
    const int s = LowestSquare(squares);
    const int attackers = PopCount(attackerPawnSources[s] & attackingPawns) +
                          PopCount(g_knightAttacks[s] & attackingKnights) +
                          CountSliders(pos, s, attackerIndex);
    // A square with no attacker adds nothing, so its defenders are never counted.
    if (attackers == 0) continue;
    // Defenders are counted cheapest first, and counting stops once they match the attackers. Only
    // the excess is summed, so the result equals a full count. Example: 3 attackers against 1
    // defending pawn, no knight and one slider add 3 - 2 = 1.
    int defenders = PopCount(defenderPawnSources[s] & defendingPawns);
    if (defenders < attackers) defenders += PopCount(g_knightAttacks[s] & defendingKnights);
    if (defenders < attackers)
      defenders += CountSliders(pos, s, defenderIndex);
    if (defenders < attackers) total += attackers - defenders;
  }
  return total;
}

}  // namespace

int CPosition::EvaluateDevelopment() const {
  // Black's penalty minus White's, so a positive result favours White.
  return DevelopmentPenalty(board, 56, -1) - DevelopmentPenalty(board, 0, 1);
}

// Attacks on the white king are counted for Black's men, which are the attacking side.
int CPosition::CountWhiteKingAttacks() const { return CountKingAttacks(*this, kingSquare[WHITE_INDEX], BLACK_INDEX); }

int CPosition::CountBlackKingAttacks() const { return CountKingAttacks(*this, kingSquare[BLACK_INDEX], WHITE_INDEX); }

// The white king's part, white-view, before the test against the enemy queen.
int CPosition::EvaluateWhiteKingSafety() const {
  const int king = kingSquare[WHITE_INDEX];
  const Bitboard whitePawns = Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = Pieces(PAWN, BLACK_INDEX);
  const Bitboard blackMajors = Pieces(ROOK, BLACK_INDEX) | Pieces(QUEEN, BLACK_INDEX);
  int w = 0;
  // This applies only when Black has two or more rooks and queens together. It costs 30 with no
  // white pawn ahead of the king on its file, or else 7 when no black pawn is there either.
  if (PopCount(blackMajors) >= 2) {
    if ((g_whiteFrontFile[king] & whitePawns) == 0)
      w = -30;
    else if ((g_whiteFrontFile[king] & blackPawns) == 0)
      w = -7;
  }
  // Up to two white pawns next to the king earn 10 each, and the danger comes from the excess
  // count. Example: two pawns and an attack count of 4 give 20 - 40 = -20.
  w += 10 * std::min(2, PopCount(g_kingAttacks[king] & whitePawns)) - KingDanger(CountWhiteKingAttacks());
  if (FileOf(king) == 3 || FileOf(king) == 4) w -= 10;
  const Bitboard shelter = g_kingAttacks[king] & RANK_2_BB;
  // A king on its first rank costs 12 when every rank-2 square next to it holds a white pawn and
  // Black has a rook or queen.
  if (RankOf(king) == 0 && blackMajors != 0 && (shelter & ~whitePawns) == 0) w -= 12;

  // White men have positive codes, so PAWN matches white pawns only.
  const auto pawnOn = [&](int square) { return board[square] == PAWN; };
  // On g1 the shelter needs pawns on f2, on g2 or g3 and on h2 or h3, with h1 empty. It earns 30
  // with the pawn on g2 and 15 with it on g3. The b1 case is the same on the queen side.
  if (king == G1) {
    if (pawnOn(F2) && (pawnOn(G2) || pawnOn(G3)) && (pawnOn(H2) || pawnOn(H3)) && board[H1] == 0)
      w += pawnOn(G2) ? 30 : 15;
  } else if (king == H1) {
    // On h1, and on a1 below, only the g2 (b2) pawn and h2/h3 (a2/a3) are needed, for 15.
    if (pawnOn(G2) && (pawnOn(H2) || pawnOn(H3))) w += 15;
  } else if (king == B1) {
    if (pawnOn(C2) && (pawnOn(B2) || pawnOn(B3)) && (pawnOn(A2) || pawnOn(A3)) && board[A1] == 0)
      w += pawnOn(B2) ? 30 : 15;
  } else if (king == A1) {
    if (pawnOn(B2) && (pawnOn(A2) || pawnOn(A3))) w += 15;
  }
  return w;
}

// The black king's part, white-view, before the test against the enemy queen.
int CPosition::EvaluateBlackKingSafety() const {
  // Black's mirror of EvaluateWhiteKingSafety with every sign turned, so a weak black king makes b
  // positive.
  const int king = kingSquare[BLACK_INDEX];
  const Bitboard whitePawns = Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = Pieces(PAWN, BLACK_INDEX);
  const Bitboard whiteMajors = Pieces(ROOK, WHITE_INDEX) | Pieces(QUEEN, WHITE_INDEX);
  int b = 0;
  if (PopCount(whiteMajors) >= 2) {
    if ((g_blackFrontFile[king] & blackPawns) == 0)
      b = 30;
    else if ((g_blackFrontFile[king] & whitePawns) == 0)
      b = 7;
  }
  b += KingDanger(CountBlackKingAttacks()) - 10 * std::min(2, PopCount(g_kingAttacks[king] & blackPawns));
  if (FileOf(king) == 3 || FileOf(king) == 4) b += 10;
  const Bitboard shelter = g_kingAttacks[king] & RANK_7_BB;
  if (RankOf(king) == 7 && whiteMajors != 0 && (shelter & ~blackPawns) == 0) b += 12;

  const auto pawnOn = [&](int square) { return board[square] == -PAWN; };
  if (king == G8) {
    if (pawnOn(F7) && (pawnOn(G7) || pawnOn(G6)) && (pawnOn(H7) || pawnOn(H6)) && board[H8] == 0)
      b -= pawnOn(G7) ? 30 : 15;
  } else if (king == H8) {
    if (pawnOn(G7) && (pawnOn(H7) || pawnOn(H6))) b -= 15;
  } else if (king == B8) {
    if (pawnOn(C7) && (pawnOn(B7) || pawnOn(B6)) && (pawnOn(A7) || pawnOn(A6)) && board[A8] == 0)
      b -= pawnOn(B7) ? 30 : 15;
  } else if (king == A8) {
    if (pawnOn(B7) && (pawnOn(A7) || pawnOn(A6))) b -= 15;
  }
  return b;
}

int CPosition::EvaluateKingSafety([[maybe_unused]] int ply) {
  // The old evaluation is returned whole; the queen test below is never applied to it.
  if constexpr (HAS_OLD_EVALUATION) return EvaluateOldKingSafety(*this, ply);
  int w = EvaluateWhiteKingSafety();
  int b = EvaluateBlackKingSafety();
  // One-sided on purpose: the second test sees the black part after the
  // first test has charged it.
  if (w < 35 && Pieces(QUEEN, BLACK_INDEX) != 0) b -= 30;
  // Example with both queens on the board: w = 20 and b = -10. The first test makes b = -40, which
  // now fails b > -35, so w stays 20 and the sum is -20.
  if (b > -35 && Pieces(QUEEN, WHITE_INDEX) != 0) w += 30;
  return w + b;
}

// kingAttackWeight is only added to here, never reset.
int CPosition::EvaluateKnights() {
  int s = 0;
  const int whiteKing = kingSquare[WHITE_INDEX];
  const int blackKing = kingSquare[BLACK_INDEX];
  const Bitboard whitePawns = Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = Pieces(PAWN, BLACK_INDEX);
  const Bitboard whiteKnights = Pieces(KNIGHT, WHITE_INDEX);
  const Bitboard blackKnights = Pieces(KNIGHT, BLACK_INDEX);
  const Bitboard whiteBishops = Pieces(BISHOP, WHITE_INDEX);
  const Bitboard blackBishops = Pieces(BISHOP, BLACK_INDEX);

  for (Bitboard knights = whiteKnights; knights != 0; knights &= knights - 1) {
    const int n = LowestSquare(knights);
    kingAttackWeight[WHITE_INDEX] += MINOR_DISTANCE_WEIGHT[g_distance[n][blackKing]];
    // One point for each square the knight attacks that holds no white man.
    s += PopCount(g_knightAttacks[n] & ~whitePieces);
    const int v = KNIGHT_OUTPOST[WHITE_INDEX][n];
    // An outpost counts only on a non-zero table square with no black pawn in g_whitePassedSpan
    // and no white pawn ahead on the file.
    if (v != 0 && (g_whitePassedSpan[n] & blackPawns) == 0 && (g_whiteFrontFile[n] & whitePawns) == 0) {
      s += v;
      const Bitboard defenders = g_whitePawnAttackers[n] & whitePawns;
      if (defenders != 0) {
        const Bitboard colour = SQUARE_COLOUR[n] == LIGHT ? LIGHT_SQUARES : DARK_SQUARES;
        const bool noChallenger = blackKnights == 0 && (blackBishops & colour) == 0;
        // A pawn-defended outpost is paid again: in full with two defenders, or when Black has no
        // knight and no bishop on the knight's square colour; otherwise half. Example: a knight on
        // d6 (12) with one defender while Black has a knight scores 12 + 6 = 18.
        s += PopCount(defenders) == 2 || noChallenger ? v : v >> 1;
      }
    }
  }
  for (Bitboard knights = blackKnights; knights != 0; knights &= knights - 1) {
    const int n = LowestSquare(knights);
    kingAttackWeight[BLACK_INDEX] += MINOR_DISTANCE_WEIGHT[g_distance[n][whiteKing]];
    s -= PopCount(g_knightAttacks[n] & ~blackPieces);
    const int v = KNIGHT_OUTPOST[BLACK_INDEX][n];
    if (v != 0 && (g_blackPassedSpan[n] & whitePawns) == 0 && (g_blackFrontFile[n] & blackPawns) == 0) {
      s -= v;
      const Bitboard defenders = g_blackPawnAttackers[n] & blackPawns;
      if (defenders != 0) {
        const Bitboard colour = SQUARE_COLOUR[n] == LIGHT ? LIGHT_SQUARES : DARK_SQUARES;
        const bool noChallenger = whiteKnights == 0 && (whiteBishops & colour) == 0;
        s -= PopCount(defenders) == 2 || noChallenger ? v : v >> 1;
      }
    }
  }
  return s;
}

int CPosition::EvaluateBishops() {
  if constexpr (HAS_OLD_EVALUATION) return EvaluateOldBishops(*this);
  int s = 0;
  const int whiteKing = kingSquare[WHITE_INDEX];
  const int blackKing = kingSquare[BLACK_INDEX];
  const Bitboard whitePawns = Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = Pieces(PAWN, BLACK_INDEX);
  const Bitboard allPawns = whitePawns | blackPawns;
  const Bitboard whiteBishops = Pieces(BISHOP, WHITE_INDEX);
  const Bitboard blackBishops = Pieces(BISHOP, BLACK_INDEX);
  // This needs pawns of either colour on files a to c and on files f to h; only the lone-bishop
  // bonus uses it.
  const bool pawnsOnBothWings = (allPawns & FILES_A_TO_C_BB) != 0 && (allPawns & FILES_F_TO_H_BB) != 0;

  if (whiteBishops != 0) {
    for (Bitboard bishops = whiteBishops; bishops != 0; bishops &= bishops - 1) {
      const int b = LowestSquare(bishops);
      kingAttackWeight[WHITE_INDEX] += MINOR_DISTANCE_WEIGHT[g_distance[b][blackKing]];
      // This counts the squares next to the bishop, a king's step away, that hold no white man, at
      // 4 each.
      s += 4 * PopCount(g_kingAttacks[b] & ~whitePieces);
      // Outside low material, the test needs the king on or next to g2, a white pawn on g3 and
      // none on g2. A bishop on g2, or with nothing between it and g2, then earns 10. b2 is tried
      // only when the g2 test fails.
      if (lowMaterial == 0) {
        if (g_distance[whiteKing][G2] <= 1 && board[G3] == PAWN && board[G2] != PAWN) {
          if (b == G2 || (g_between[b][G2] & occupied) == 0) s += 10;
        } else if (g_distance[whiteKing][B2] <= 1 && board[B3] == PAWN && board[B2] != PAWN) {
          if (b == B2 || (g_between[b][B2] & occupied) == 0) s += 10;
        }
      }
    }
    // Exactly two bishops earn 20 with at most 8 pawns on the board, else 10. Any other count
    // takes the branch below.
    if (PopCount(whiteBishops) == 2) {
      s += PopCount(allPawns) <= 8 ? 20 : 10;
    } else {
      // Each own pawn on the chosen colour costs 4. Example: a light-squared bishop with 3 white
      // pawns on light squares gives -12.
      if ((whiteBishops & LIGHT_SQUARES) != 0)
        s -= 4 * PopCount(whitePawns & LIGHT_SQUARES);
      else
        s -= 4 * PopCount(whitePawns & DARK_SQUARES);
      // A further 30 is added when White's pieceUnits are at most 6, Black has no bishop, and
      // pawns stand on both wings.
      if (pieceUnits[WHITE_INDEX] <= 6 && blackBishops == 0 && pawnsOnBothWings) s += 30;
    }
  }

  if (blackBishops != 0) {
    for (Bitboard bishops = blackBishops; bishops != 0; bishops &= bishops - 1) {
      const int b = LowestSquare(bishops);
      kingAttackWeight[BLACK_INDEX] += MINOR_DISTANCE_WEIGHT[g_distance[b][whiteKing]];
      s -= 4 * PopCount(g_kingAttacks[b] & ~blackPieces);
      // Black's test on g7 and b7 with a pawn on g6 or b6, mirroring White's.
      if (lowMaterial == 0) {
        if (g_distance[blackKing][G7] <= 1 && board[G6] == -PAWN && board[G7] != -PAWN) {
          if (b == G7 || (g_between[b][G7] & occupied) == 0) s -= 10;
        } else if (g_distance[blackKing][B7] <= 1 && board[B6] == -PAWN && board[B7] != -PAWN) {
          if (b == B7 || (g_between[b][B7] & occupied) == 0) s -= 10;
        }
      }
    }
    if (PopCount(blackBishops) == 2) {
      s -= PopCount(allPawns) <= 8 ? 20 : 10;
    } else {
      // The board mirror of White's order: with bishops on both colours (after
      // an under-promotion) the mirror of the light squares is looked at first.
      if ((blackBishops & DARK_SQUARES) != 0)
        s += 4 * PopCount(blackPawns & DARK_SQUARES);
      else
        s += 4 * PopCount(blackPawns & LIGHT_SQUARES);
      if (pieceUnits[BLACK_INDEX] <= 6 && whiteBishops == 0 && pawnsOnBothWings) s -= 30;
    }
  }
  return s;
}

int CPosition::EvaluateRooks() {
  if constexpr (HAS_OLD_EVALUATION) return EvaluateOldRooks(*this);
  int s = 0;
  const int whiteKing = kingSquare[WHITE_INDEX];
  const int blackKing = kingSquare[BLACK_INDEX];
  const Bitboard whitePawns = Pieces(PAWN, WHITE_INDEX);
  const Bitboard blackPawns = Pieces(PAWN, BLACK_INDEX);

  for (Bitboard rooks = Pieces(ROOK, WHITE_INDEX); rooks != 0; rooks &= rooks - 1) {
    const int r = LowestSquare(rooks);
    const int f = FileOf(r);
    // With a white pawn in g_whiteSpanAndSides of the rook, x is 7 and the file weight is 0.
    // Otherwise x is the file distance to the black king, and the larger weight is added. Example:
    // a rook on f1 with the black king on g8 gets a file weight of 3 and a distance weight of 0,
    // so 3 is added.
    const int x = (g_whiteSpanAndSides[r] & whitePawns) != 0 ? 7 : g_fileDistance[r][blackKing];
    kingAttackWeight[WHITE_INDEX] += std::max(ROOK_FILE_WEIGHT[x], ROOK_DISTANCE_WEIGHT[g_distance[r][blackKing]]);
    // The rook earns 12 on a file with no pawns and 5 on one with only black pawns.
    if ((g_fileMask[f] & (whitePawns | blackPawns)) == 0)
      s += 12;
    else if ((g_fileMask[f] & whitePawns) == 0)
      s += 5;
    // A board edge counts as blocked, and the file tests keep r - 1 and r + 1 from wrapping onto
    // the next rank. Example: a rook on a1 with a white knight on b1 costs 30.
    const bool leftFree = f > 0 && (whitePieces & g_squareMask[r - 1]) == 0;
    const bool rightFree = f < 7 && (whitePieces & g_squareMask[r + 1]) == 0;
    if (!leftFree && !rightFree) s -= 30;
    if (lowMaterial != 0) {
      // The lowest passer above the rook is the nearest one; the rook earns 40 when nothing stands
      // between them.
      const Bitboard passersAbove = passedPawns[WHITE_INDEX] & g_whiteFrontFile[r];
      if (passersAbove != 0 && (g_between[r][LowestSquare(passersAbove)] & occupied) == 0) s += 40;
    }
    // A rook on rank index 6 earns 30 when the black king is on rank 8 or a black pawn is on rank
    // 7. It earns SEVENTH_RANK_PARTNER_BONUS (0 before 8.32) more when the nearest man on ray 1 or
    // ray 2 is a white rook or queen.
    if (RankOf(r) == 6 && (RankOf(blackKing) == 7 || (blackPawns & RANK_7_BB) != 0)) {
      s += 30;
      const auto partner = [&](Bitboard men, int direction) {
        if (men == 0) return false;
        const int code = board[NearestOnRay(men, direction)];
        return code == ROOK || code == QUEEN;
      };
      if (partner(g_rookRays[r][1] & occupied, 1) || partner(g_rookRays[r][2] & occupied, 2))
        s += SEVENTH_RANK_PARTNER_BONUS;
    }
  }

  for (Bitboard rooks = Pieces(ROOK, BLACK_INDEX); rooks != 0; rooks &= rooks - 1) {
    const int r = LowestSquare(rooks);
    const int f = FileOf(r);
    const int x = (g_blackSpanAndSides[r] & blackPawns) != 0 ? 7 : g_fileDistance[r][whiteKing];
    kingAttackWeight[BLACK_INDEX] += std::max(ROOK_FILE_WEIGHT[x], ROOK_DISTANCE_WEIGHT[g_distance[r][whiteKing]]);
    if ((g_fileMask[f] & (whitePawns | blackPawns)) == 0)
      s -= 12;
    else if ((g_fileMask[f] & blackPawns) == 0)
      s -= 5;
    const bool leftFree = f > 0 && (blackPieces & g_squareMask[r - 1]) == 0;
    const bool rightFree = f < 7 && (blackPieces & g_squareMask[r + 1]) == 0;
    if (!leftFree && !rightFree) s += 30;
    if (lowMaterial != 0) {
      const Bitboard passersBelow = passedPawns[BLACK_INDEX] & g_blackFrontFile[r];
      // Black's rook sits above its passer, so the highest passer below it is the nearest one.
      if (passersBelow != 0 && (g_between[r][HighestSquare(passersBelow)] & occupied) == 0) s -= 40;
    }
    // Rank index 1 is Black's seventh; the test mirrors White's, with the white king on rank 1 or
    // a white pawn on rank 2.
    if (RankOf(r) == 1 && (RankOf(whiteKing) == 0 || (whitePawns & RANK_2_BB) != 0)) {
      s -= 30;
      const auto partner = [&](Bitboard men, int direction) {
        if (men == 0) return false;
        const int code = board[NearestOnRay(men, direction)];
        return code == -ROOK || code == -QUEEN;
      };
      if (partner(g_rookRays[r][1] & occupied, 1) || partner(g_rookRays[r][2] & occupied, 2))
        s -= SEVENTH_RANK_PARTNER_BONUS;
    }
  }
  return s;
}
