"""The search statistics after an engine move: releases 2.76 to 5.22 add the
leaves, the evaluations and the lazy-evaluation cut-off ratio to the lines of
the later releases, on the console and in the log."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, built_releases  # noqa: E402

INI = "log_file=orvex.log\nuse_hints=off\nopening_book=no-such-book.bk\nmax_transp_size=8\n"

# A quiet middle-game position: the engine searches it for a while.
SEARCHED = "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
# White has exactly one legal move (b4-b5): it is played without a search.
ONE_REPLY = "setboard 7k/8/8/8/1P6/8/2q5/K7 w - - 0 1"

LAZY_LABELS = ["Number of nodes = ", "Number of leaves = ", "Number of evaluations = ",
               "Transp hit ratio = ", "Pawns hit ratio = ", "Lazy Eval Cutoff ratio = "]
LATER_LABELS = ["Number of nodes = ", "Transp hit ratio = ", "Pawns hit ratio = "]
ALL_LABELS = tuple(LAZY_LABELS)


def statistics(lines):
    """{label: number} of the statistics lines, in order of appearance."""
    found = []
    for line in lines:
        for label in ALL_LABELS:
            if line.startswith(label):
                found.append((label, int(line[len(label):])))
    return found


def log_texts(text):
    """The texts of the log's records (board diagrams span lines)."""
    texts = []
    for line in text.splitlines():
        match = re.match(r"^[RIO]: \(-?\d+\) (.*)$", line) or re.match(r"^[IO]:(.*)$", line)
        if match:
            texts.append(match.group(1))
    return texts


def engine_move(release, setup, console=True):
    """Output lines up to the engine's move, and the log texts after "quit"."""
    with EngineRun(ini=INI, release=release) as run:
        with run.start() as process:
            if not console:
                process.send("xboard")
            process.send("post")
            # A minute for the game, so about two seconds for the move: an
            # empty clock gives 20 ms, which a busy machine may spend before
            # the first iteration ends, leaving no leaves to count.
            process.send("level 0 1 0")
            process.send(setup)
            process.send("go")
            process.expect("move ", timeout=120)
            lines = list(process.received)
            process.send("quit")
            process.wait(30)
            stderr = "\n".join(process.stderr_lines)
            if "Sanitizer" in stderr:
                raise AssertionError("sanitizer report:\n" + stderr)
        log = log_texts(run.read("orvex.log"))
    return lines, log


class LazyStatisticsTest(unittest.TestCase):
    def require(self, release):
        if release not in built_releases():
            self.skipTest("orvex-%s is not built" % release)

    def test_release_522_reports_leaves_evaluations_and_the_cutoff_ratio(self):
        self.require("5.22")
        lines, log = engine_move("5.22", SEARCHED)
        found = statistics(lines)
        self.assertEqual([label for label, _ in found], LAZY_LABELS, lines)
        values = dict(found)
        self.assertGreater(values["Number of leaves = "], 0)
        self.assertGreaterEqual(values["Number of evaluations = "], values["Number of leaves = "])
        self.assertGreaterEqual(values["Number of nodes = "], values["Number of evaluations = "])
        self.assertTrue(0 <= values["Lazy Eval Cutoff ratio = "] <= 100, found)
        # The same six lines reach the log.
        self.assertEqual(statistics(log), found)

    def test_a_move_without_search_shows_no_evaluations(self):
        for release in ("5.22", "2.76"):
            with self.subTest(release):
                self.require(release)
                lines, _ = engine_move(release, ONE_REPLY)
                values = dict(statistics(lines))
                self.assertEqual(values.get("Number of evaluations = "), 0, lines)
                self.assertEqual(values.get("Lazy Eval Cutoff ratio = "), -1, lines)

    def test_release_615_reports_three_lines(self):
        self.require("6.15")
        lines, log = engine_move("6.15", SEARCHED)
        self.assertEqual([label for label, _ in statistics(lines)], LATER_LABELS, lines)
        self.assertFalse([t for t in log if re.match(r"(Number of (leaves|evaluations)|Lazy Eval)", t)])

    def test_xboard_mode_writes_the_statistics_to_the_log_only(self):
        self.require("5.22")
        lines, log = engine_move("5.22", SEARCHED, console=False)
        self.assertEqual(statistics(lines), [])
        self.assertEqual([label for label, _ in statistics(log)], LAZY_LABELS)


if __name__ == "__main__":
    unittest.main()
