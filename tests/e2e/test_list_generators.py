"""test_generators in the releases with the list-based generators (4.7 to
7.51): the board of their own test position, then eight timed runs in a
fixed order, then the end line; on standard output and in the log."""

import concurrent.futures
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, built_releases, parse_log  # noqa: E402

LABELS = [
    "GenerateCaptures",
    "GenerateNonCaptures",
    "GenerateCaptures/GenerateNonCaptures",
    "GenerateAllMovesVarnel",
    "GenerateCapturesVarnel",
    "GenerateNonCapturesVarnel",
    "GenerateCapturesVarnel/GenerateNonCapturesVarnel",
    "GenerateCaptures/GenerateNonCapturesVarnel",
]

# The newest and the oldest release with these generators.
RELEASES = [r for r in ("7.51", "4.7") if r in built_releases()]

# White's first rank of the test position: knight b1, rooks d1 and f1, king g1.
FIRST_RANK = "|   | N |   | R |   | R | K |   |"


def run_test_generators(release):
    """Standard output lines and logged output texts of one run."""
    with EngineRun(ini="log_file=orvex.log\n", release=release) as engine:
        # Eight runs of ten million generations each: about five minutes in a
        # sanitizer build on a busy machine. The limit only catches a hang.
        result = engine.run("xboard\ntest_generators\nquit\n", timeout=1500)
        if "Sanitizer" in result.stderr:
            raise AssertionError("sanitizer report:\n" + result.stderr)
        log = [record.text for record in parse_log(engine.read("orvex.log")) if record.kind == "O"]
        return result.lines, log


class ListGeneratorTestCommand(unittest.TestCase):

    def test_eight_runs_in_order(self):
        if not RELEASES:
            self.skipTest("no release with the list-based generators was built")
        # The releases run side by side: each run takes a while.
        with concurrent.futures.ThreadPoolExecutor(len(RELEASES)) as pool:
            outputs = dict(zip(RELEASES, pool.map(run_test_generators, RELEASES)))
        for release, (lines, log) in outputs.items():
            with self.subTest(release=release):
                start = lines.index("Test of move generators:")
                # The test position's board comes first, whatever the mode,
                # with white at the bottom; no caption and no setboard line.
                self.assertIn(FIRST_RANK, lines[:start])
                self.assertNotIn("The famous test position is:", lines)
                self.assertFalse(any(line.startswith("setboard") for line in lines))
                runs = lines[start + 1:start + 1 + len(LABELS)]
                self.assertEqual(len(runs), len(LABELS))
                for label, line in zip(LABELS, runs):
                    self.assertRegex(line, "^" + re.escape(label + ", 10mln. generations: ") + r"\d+msec\.$")
                self.assertEqual(lines[start + 1 + len(LABELS)], "End of the test")
                # The log has every text but the board.
                logged = log[log.index("Test of move generators"):]
                self.assertEqual(logged[1:1 + len(LABELS)], runs)
                self.assertEqual(logged[1 + len(LABELS)], "End of the test")
                self.assertNotIn(FIRST_RANK, log)


if __name__ == "__main__":
    unittest.main()
