"""Game rules in which the earlier releases differ from the later ones: the
clock update after the engine's move (2.76 adds no increment), the move-time
report (from 7.51 on only) and a repetition at the root early in a game
(2.76 takes it as a plain draw)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, built_releases  # noqa: E402

# No book and no built-in hints, so that "go" searches.
INI = "use_hints=off\nopening_book=no-such-book.bk\nmax_transp_size=8\n"

# White's only legal move is a3-a4 (the queen on c2 takes every square of the
# king on a1): the engine answers at once.
ONE_REPLY = "setboard k7/8/8/8/8/P7/2q5/K7 w - - 0 1"


def check_sanitizers(stderr):
    if "Sanitizer" in stderr:
        raise AssertionError("sanitizer report:\n" + stderr)


class ReleaseGameRulesTest(unittest.TestCase):
    def require(self, release):
        if release not in built_releases():
            self.skipTest("orvex-%s is not built" % release)

    def test_clock_after_a_move_with_increment_and_the_move_time_report(self):
        # (release, clock after the move, whether "Move time = " is printed)
        cases = [("8.75", "5min. 2s.", True), ("8.32", "5min. 2s.", True), ("7.51", "5min. 2s.", True),
                 ("6.15", "5min. 2s.", False), ("5.22", "5min. 2s.", False), ("5.0", "5min. 2s.", False),
                 ("4.7", "5min. 2s.", False), ("2.76", "5min. 0s.", False)]
        for release, clock, reports_move_time in cases:
            if release not in built_releases():
                continue
            with self.subTest(release):
                with EngineRun(ini=INI, release=release) as run:
                    result = run.run("level 0 5 2\n%s\ngo\n" % ONE_REPLY)
                check_sanitizers(result.stderr)
                lines = result.lines
                self.assertIn("move a3a4", [" ".join(l.split()[:2]) for l in lines], lines)
                self.assertIn("On my clock is: " + clock, lines)
                self.assertEqual(any(l.startswith("Move time = ") for l in lines), reports_move_time, lines)
                # The other reports after the move stay in every release.
                self.assertTrue(any(l.startswith("Predicted answer = ") for l in lines), lines)

    def test_repetition_at_the_root_early_in_a_game(self):
        # Black can return to the position after 1. Nf3 Nf6 with g8-f6 at
        # half-move 5. 4.7 counts that as 75 centipawns lost and plays
        # another move; 2.76 scores it as a draw, the best it has.
        for release, expected in (("2.76", "move g8f6"), ("4.7", None)):
            self.require(release)
            with self.subTest(release):
                with EngineRun(ini=INI, release=release) as run:
                    with run.start() as process:
                        for line in ("level 0 1 0", "new", "force", "g1f3", "g8f6", "f3g1", "f6g8",
                                     "g1f3", "go"):
                            process.send(line)
                        move = " ".join(process.expect("move ", timeout=120).split()[:2])
                        process.send("quit")
                        process.wait(30)
                        check_sanitizers("\n".join(process.stderr_lines))
                if expected:
                    self.assertEqual(move, expected)
                else:
                    self.assertNotEqual(move, "move g8f6")


if __name__ == "__main__":
    unittest.main()
