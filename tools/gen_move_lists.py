#!/usr/bin/env python3
"""Writes core/move_lists.cpp: the constant king, knight and ray lists.

The quiet-move generator walks these lists in their stored order, and the
search's move ordering depends on that order, so the lists are fixed data.
Each list ends with -1; a square's ray table ends with a ray starting -1.

Usage: python3 tools/gen_move_lists.py > core/move_lists.cpp
"""

FILES = "abcdefgh"


def sq(name):
    return FILES.index(name[0]) + 8 * (int(name[1]) - 1)


def on_board_step(s, d, limit):
    t = s + d
    if t < 0 or t > 63:
        return None
    if max(abs((t & 7) - (s & 7)), abs((t >> 3) - (s >> 3))) > limit:
        return None
    return t


def king_targets(s):
    out = []
    for d in (7, 8, 9, -1, 1, -9, -8, -7):
        t = on_board_step(s, d, 1)
        if t is not None:
            out.append(t)
    return out


KNIGHT_EXCEPTIONS = {
    "b3": "a5 c5 d4 d2 c1 a1", "b4": "a6 c6 d5 d3 c2 a2", "b5": "a7 c7 d6 d4 c3 a3",
    "b6": "a8 c8 d7 d5 c4 a4", "b7": "d8 d6 c5 a5", "g7": "h5 f5 e6 e8", "b8": "a6 c6 d7",
    "c8": "a7 b6 d6 e7", "d8": "b7 c6 e6 f7", "e8": "c7 d6 f6 g7", "f8": "d7 e6 g6 h7",
    "g8": "e7 f6 h6",
}


def knight_targets(s):
    for name, targets in KNIGHT_EXCEPTIONS.items():
        if sq(name) == s:
            return [sq(t) for t in targets.split()]
    out = []
    for d in (-17, -10, 6, 15, 17, 10, -6, -15):
        t = on_board_step(s, d, 2)
        if t is not None:
            out.append(t)
    return out


def ray(s, d):
    out = []
    while True:
        t = on_board_step(s, d, 1)
        if t is None:
            return out
        out.append(t)
        s = t


ROOK_STEP = {"N": 8, "S": -8, "E": 1, "W": -1}
BISHOP_STEP = {"NE": 9, "NW": 7, "SE": -7, "SW": -9}


def rook_order(s):
    rank, file = s >> 3, s & 7
    pair = ["E", "W"] if file <= 3 else ["W", "E"]
    if rank == 0:
        return pair + ["N"]
    if rank <= 5:
        return ["N"] + pair + ["S"]
    if rank == 6:
        return pair + ["N", "S"]
    return pair + ["S"]


# Per-square diagonal ray order, eighth rank first, files a to h.
BISHOP_ORDER_TEXT = """
SE | SW SE | SW SE | SW SE | SW SE | SW SE | SW SE | SW
NE SE | NW NE SW SE | NE NW SE SW | NW NE SW SE | NW NE SW SE | NW NE SE SW | NW NE SE SW | NW SW
NE SE | NE NW SE SW | NE NW SE SW | NW NE SW SE | NW NE SW SE | NW NE SW SE | NW NE SW SE | NW SW
NE SE | NE SE NW SW | NE SE NW SW | NE NW SE SW | NW NE SW SE | NW NE SW SE | NW NE SW SE | NW SW
NE SE | NE SE NW SW | NE NW SE SW | NE NW SE SW | NW NE SW SE | NW NE SW SE | NW SW NE SE | NW SW
NE SE | NE NW SE SW | NE NW SE SW | NE NW SE SW | NW NE SE SW | NW NE SE SW | NW NE SW SE | NW SW
NE SE | NE NW SE SW | NE NW SE SW | NE NW SE SW | NW NE SW SE | NW NE SW SE | NW NE SW SE | NW SW
NE | NE NW | NE NW | NE NW | NW NE | NW NE | NW NE | NW
"""


def bishop_orders():
    rows = [r for r in BISHOP_ORDER_TEXT.strip().splitlines()]
    assert len(rows) == 8
    orders = {}
    for i, r in enumerate(rows):
        cells = [c.split() for c in r.split("|")]
        assert len(cells) == 8
        for f, cell in enumerate(cells):
            orders[(7 - i) * 8 + f] = cell
    return orders


def ray_table(s, order, steps):
    rays = []
    for name in order:
        r = ray(s, steps[name])
        if r:
            rays.append(r)
    # Every non-empty ray of the square must be named exactly once.
    assert sorted(map(tuple, rays)) == sorted(tuple(ray(s, d)) for d in steps.values() if ray(s, d))
    return rays


def fmt_list(values, width):
    values = values + [-1] * (width - len(values))
    return "{" + ", ".join("%2d" % v for v in values) + "}"


def main():
    out = []
    out.append("// Constant target and ray lists read by the quiet-move generators. Written")
    out.append("// by tools/gen_move_lists.py; the order inside each list is part of the")
    out.append("// engine's move order. Do not edit by hand.")
    out.append('#include "core/tables.h"')
    out.append("")
    for name, fn in (("g_kingTargets", king_targets), ("g_knightTargets", knight_targets)):
        out.append("const int %s[64][9] = {" % name)
        for s in range(64):
            out.append("    %s,  // %s" % (fmt_list(fn(s), 9), FILES[s & 7] + str((s >> 3) + 1)))
        out.append("};")
        out.append("")
    border = bishop_orders()
    for name, order_fn, steps in (("g_rookRayLists", rook_order, ROOK_STEP),
                                  ("g_bishopRayLists", lambda s: border[s], BISHOP_STEP)):
        out.append("const int %s[64][5][9] = {" % name)
        for s in range(64):
            rays = ray_table(s, order_fn(s), steps)
            rays = rays + [[]] * (5 - len(rays))
            out.append("    {  // %s" % (FILES[s & 7] + str((s >> 3) + 1)))
            for r in rays:
                out.append("        %s," % fmt_list(r, 9))
            out.append("    },")
        out.append("};")
        out.append("")
    print("\n".join(out).rstrip())


if __name__ == "__main__":
    main()
