"""Searches end when they must and only then: a capture search that
explodes still obeys "?" and "exit", and a flood of input lines ends only
the searches that only a line can end (pondering, analysis), never a tool's
searches, which run their full time while the input waits."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, built_releases  # noqa: E402

INI = "use_hints=off\nhints=0\nopening_book=none.bk\nmax_transp_size=8\ntransp_size=262143\n"

# Sixteen men a side, eight of them promoted queens: every capture search
# below the first move runs for seconds without a stop test of its own.
QUEENS = "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR %s KQkq - 0 1"

# A stop must take effect at once: normally within milliseconds, even in a
# sanitizer build on a loaded machine. The bound is far above that, and far
# below the seconds a capture search without a stop test runs here.
STOP_BOUND = 3.0

# Ten middle-game positions with many legal moves and no mate in sight: no
# search of 300 ms ends early on any machine (the record is empty, so no
# easy move either). What the engine answers does not matter here.
MIDDLEGAMES = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - -",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -",
    "r2q1rk1/ppp2ppp/2npbn2/2b1p3/2B1P3/2PP1N2/PP1N1PPP/R1BQ1RK1 w - -",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
    "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq -",
]
SUITE = "".join("%s bm a3; id \"middle game %d\";\n" % (fen, i) for i, fen in enumerate(MIDDLEGAMES))
SEARCH_MS = 300

# More lines than the line queue of any release holds (1,024 or 1,000).
FLOOD = 1100

WITH_TEST_EPD = [r for r in built_releases() if r != "2.76"]
ANALYZING = [r for r in built_releases() if r in ("8.75", "8.32")]


def check_clean(test, process):
    test.assertEqual(process.wait(60), 0)
    report = "\n".join(process.stderr_lines)
    test.assertNotIn("Sanitizer", report)
    test.assertNotIn("runtime error", report)
    test.assertNotIn("CQueue is full", report)


def send_flood(process):
    process.process.stdin.write("".join("ping %d\n" % i for i in range(FLOOD)).encode())
    process.process.stdin.flush()


def expect_every_pong(test, process):
    for i in range(FLOOD):
        process.expect("pong %d" % i, 120)


class ExplodingCaptureSearchTest(unittest.TestCase):

    def test_stop_line_ends_a_game_search_at_once(self):
        for release in built_releases():
            with self.subTest(release=release), EngineRun(ini=INI, release=release) as engine, \
                    engine.start() as process:
                for line in ["xboard", "setboard " + QUEENS % "b", "level 0 1 0", "time 100", "otim 100", "go"]:
                    process.send(line)
                time.sleep(1.0)
                process.send("?")
                stopped = time.monotonic()
                move = process.expect("move ", 120)
                self.assertLess(time.monotonic() - stopped, STOP_BOUND, move)
                process.send("quit")
                check_clean(self, process)

    def test_exit_ends_an_analysis_at_once(self):
        for release in ANALYZING:
            with self.subTest(release=release), EngineRun(ini=INI, release=release) as engine, \
                    engine.start() as process:
                for line in ["xboard", "setboard " + QUEENS % "b", "analyze"]:
                    process.send(line)
                time.sleep(1.0)
                process.send("exit")
                process.send("ping 1")
                stopped = time.monotonic()
                process.expect("pong 1", 120)
                self.assertLess(time.monotonic() - stopped, STOP_BOUND)
                process.send("quit")
                check_clean(self, process)


class InputFloodTest(unittest.TestCase):

    def test_tool_searches_run_their_full_time_while_lines_wait(self):
        for release in WITH_TEST_EPD:
            with self.subTest(release=release), EngineRun(ini=INI, release=release,
                                                          files={"suite.epd": SUITE}) as engine, \
                    engine.start() as process:
                started = time.monotonic()
                process.send("test_epd suite.epd %d 0" % SEARCH_MS)
                send_flood(process)
                process.expect("Solved: ", 300)
                # Every position searched for its time. The engine's clock
                # counts whole milliseconds, so a search may end up to one
                # short of it; a cut search ends at its first poll.
                self.assertGreaterEqual(time.monotonic() - started, len(MIDDLEGAMES) * (SEARCH_MS - 1) / 1000.0)
                expect_every_pong(self, process)
                process.send("quit")
                check_clean(self, process)

    def test_a_search_only_a_line_can_end_makes_room(self):
        # Pondering and analysis wait for a line; with the queue full the
        # lines wait for them, unless the full queue ends them.
        cases = [("analysis", r, ["xboard", "analyze"]) for r in ANALYZING]
        cases.append(("pondering", "8.75", ["hard", "level 0 0 1", "go"]))
        for name, release, commands in cases:
            with self.subTest(case=name, release=release), EngineRun(ini=INI, release=release) as engine, \
                    engine.start() as process:
                for line in commands:
                    process.send(line)
                if name == "pondering":
                    process.expect_ponder_start(self, 120)
                else:
                    time.sleep(0.5)
                send_flood(process)
                expect_every_pong(self, process)
                process.send("quit")
                check_clean(self, process)


if __name__ == "__main__":
    unittest.main()
