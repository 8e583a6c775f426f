// What a table index function sees of a position: one side's men.
//
// A view answers with the position's white men and king when whiteSide is
// set, with the black ones otherwise. The probe builds two views so that a
// table stored with colours exchanged reads the position's black men as the
// table's white side. A view refers to the position rather than copying it;
// the index functions only read through it, so they stay pure.
#pragma once

#include <cstdint>

#include "core/bitboard.h"
#include "core/position.h"
#include "core/types.h"

struct CProbeView {
  const CPosition* position;
  std::uint8_t whiteSide;  // 1: the position's white men, 0: the black ones
};

CProbeView MakeProbeView(const CPosition& position, bool whiteSide);

// Bitboard of the view's men of a type, PAWN..QUEEN; any other type (kings
// are read through the king squares) gives the empty set.
inline Bitboard GetPieceBitboard(int type, const CProbeView& view) {
  if (type < PAWN || type > QUEEN) return 0;
  return view.position->Pieces(type, view.whiteSide ? WHITE_INDEX : BLACK_INDEX);
}

inline int ViewKingSquare(const CProbeView& view) {
  return view.position->kingSquare[view.whiteSide ? WHITE_INDEX : BLACK_INDEX];
}

// Lowest, second-lowest and third-lowest square of the view's men of a
// type. Callers only ask for as many men as their table guarantees.
inline int ViewFirstSquare(const CProbeView& view, int type) {
  return LowestSquare(GetPieceBitboard(type, view));
}

inline int GetSecondPieceSquare(int type, const CProbeView& view) {
  const Bitboard men = GetPieceBitboard(type, view);
  return LowestSquare(men & (men - 1));
}

inline int GetThirdPieceSquare(const CProbeView& view, int type) {
  Bitboard men = GetPieceBitboard(type, view);
  men &= men - 1;
  men &= men - 1;
  return LowestSquare(men);
}
