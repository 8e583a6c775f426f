/*
 * The view holds the position's address, so the position must outlive it.
 */
#include "tablebase/probe_view.h"

CProbeView MakeProbeView(const CPosition& position, bool whiteSide) {
  return CProbeView{&position, static_cast<std::uint8_t>(whiteSide ? 1 : 0)};
}
