#!/usr/bin/env python3
"""Writes core/zobrist.cpp: the engine's fixed Zobrist key table.

The keys are drawn from splitmix64 with the seed below, in this order:
g_pieceKey rows 0..11 (black pawn..king, then white pawn..king), squares
a1..h8 within a row, then g_flagsKey[0..255], then g_sideKey. Three values
are then pinned (side key, flags key 0, white king on e1) and
g_flagsKey[0xF0] is solved so that the initial array gets the start key
0x3A66BC2D53AF7EEF that the opening books and built-in hints carry.

Usage: python3 tools/gen_zobrist.py > core/zobrist.cpp
"""

SEED = 0x4F52564558000001  # "ORVEX" followed by 1
MASK = (1 << 64) - 1

SIDE_KEY = 0x6D621BD45C4B2BC3
FLAGS_KEY_0 = 0x2136025BD2111512
WHITE_KING_E1 = 0x6993EBC8CF13151B
START_KEY = 0x3A66BC2D53AF7EEF
START_FLAGS = 0xF0


def splitmix64(state):
    while True:
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        yield z ^ (z >> 31)


def row(code):
    return code - 1 + 6 if code > 0 else -code - 1


def main():
    gen = splitmix64(SEED)
    piece = [[next(gen) for _ in range(64)] for _ in range(12)]
    flags = [next(gen) for _ in range(256)]
    side = next(gen)

    side = SIDE_KEY
    flags[0] = FLAGS_KEY_0
    piece[row(6)][4] = WHITE_KING_E1

    back = [4, 2, 3, 5, 6, 3, 2, 4]
    key = 0
    for f in range(8):
        key ^= piece[row(back[f])][f] ^ piece[row(1)][8 + f]
        key ^= piece[row(-1)][48 + f] ^ piece[row(-back[f])][56 + f]
    key ^= side ^ flags[0]
    flags[START_FLAGS] = key ^ START_KEY

    values = [v for r in piece for v in r] + flags + [side]
    assert len(set(values)) == len(values) and 0 not in values

    out = []
    out.append("// Zobrist keys: fixed values shared by every release, so that an opening")
    out.append("// book built by one release serves all of them. Written by")
    out.append("// tools/gen_zobrist.py (splitmix64, seed 0x%016X, with the side key," % SEED)
    out.append("// flags key 0 and the white king on e1 pinned, and flags key 0xF0 solved so")
    out.append("// that the initial array has key 0x%016X). Do not edit by hand." % START_KEY)
    out.append('#include "core/tables.h"')
    out.append("")
    out.append("// Rows 0-5 black pawn..king, 6-11 white pawn..king; columns a1..h8.")
    out.append("HashKey g_pieceKey[12][64] = {")
    for r in piece:
        out.append("    {")
        for i in range(0, 64, 4):
            out.append("        " + " ".join("0x%016XULL," % v for v in r[i:i + 4]))
        out.append("    },")
    out.append("};")
    out.append("")
    out.append("HashKey g_flagsKey[256] = {")
    for i in range(0, 256, 4):
        out.append("    " + " ".join("0x%016XULL," % v for v in flags[i:i + 4]))
    out.append("};")
    out.append("")
    out.append("HashKey g_sideKey = 0x%016XULL;" % side)
    print("\n".join(out))


if __name__ == "__main__":
    main()
