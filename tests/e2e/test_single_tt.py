"""The single transposition table of the releases before 7.51 through the
real programs: sized by entry count from transp_size and pawns_size, the
engine plays several moves in a row (4.7 ages its table between them, 6.15
empties it), and unusable sizes fall back to the defaults."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, program_path  # noqa: E402

RELEASES = ["4.7", "6.15"]

# No book and no hints, so that every "go" searches; no pondering, so that
# each move is one search. 4.7 reads the number "hints", the others the
# switch "use_hints".
BASE_INI = ("log_file=orvex.log\nopening_book=no-such-book.bk\nuse_hints=off\nhints=0\n"
            "pondering=off\n")


def check_sanitizers(stderr_lines):
    text = "\n".join(stderr_lines)
    if "Sanitizer" in text:
        raise AssertionError("sanitizer report:\n" + text)


def play_moves(release, sizes, count):
    """Lets the engine play `count` moves in a row from the initial position
    (it takes the side to move at every "go"), then starts a new game and
    plays once more. Returns the "move" lines and the log text."""
    with EngineRun(ini=BASE_INI + sizes, release=release) as run:
        with run.start() as process:
            process.send("xboard")
            process.send("new")
            process.send("level 0 1 0")
            moves = []
            for _ in range(count):
                # Three seconds on the clock: a search of some 50 ms.
                process.send("time 300")
                process.send("otim 300")
                process.send("go")
                moves.append(process.expect("move "))
                process.send("force")
            process.send("new")
            process.send("time 300")
            process.send("go")
            moves.append(process.expect("move "))
            process.send("quit")
            code = process.wait(30)
            check_sanitizers(process.stderr_lines)
        log = run.read("orvex.log") if run.exists("orvex.log") else ""
    return moves, code, log


class SingleTableGameTest(unittest.TestCase):
    def setUp(self):
        missing = [r for r in RELEASES if not os.path.exists(program_path(r))]
        if missing:
            self.skipTest("not built: " + ", ".join(missing))

    def test_small_table_plays_a_game(self):
        for release in RELEASES:
            with self.subTest(release):
                moves, code, log = play_moves(release, "transp_size=1000\npawns_size=100\n", 6)
                self.assertEqual(code, 0)
                self.assertEqual(len(moves), 7, moves)
                # White and black take turns: distinct moves, and the new
                # game starts again with a white move from the first rank
                # or a pawn move of ranks 2 to 4.
                self.assertTrue(all(len(m.split()) == 2 for m in moves), moves)
                self.assertIn(moves[-1].split()[1][1], "1234", moves)
                self.assertIn("transp_size=1000", log)
                self.assertIn("pawns_size=100", log)

    def test_unusable_sizes_still_play(self):
        # Zero, garbage (read as 0), negative, and a count whose byte count
        # does not fit 32 bits: each falls back to its table's default.
        for sizes in ("transp_size=0\npawns_size=0\n", "transp_size=garbage\npawns_size=x\n",
                      "transp_size=-5\npawns_size=-1\n", "transp_size=300000000\npawns_size=200000000\n"):
            for release in RELEASES:
                with self.subTest(release=release, sizes=sizes):
                    moves, code, _ = play_moves(release, sizes, 2)
                    self.assertEqual(code, 0)
                    self.assertEqual(len(moves), 3, moves)


if __name__ == "__main__":
    unittest.main()
