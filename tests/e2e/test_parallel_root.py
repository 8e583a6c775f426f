"""The parallel root search of release 6.15 with number_of_processors=4:
a few moves of a game, stopping a search with "?" and with "quit", and
(under the thread sanitizer build) no report of a data race."""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, built_releases  # noqa: E402

RELEASE = "6.15"
# Four search threads, no book and no hints, so that every move is searched.
INI = ("log_file=orvex.log\nuse_hints=off\nopening_book=no-such-book.bk\nmax_transp_size=8\n"
       "number_of_processors=4\n")
MIDDLE_GAME = "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
THINKING = re.compile(r"^([.,]*) *\d+ -?\d+ \d+ \d+ ")
SQUARE = "[a-h][1-8]"
MOVE = re.compile(r"^move (%s%s[qrbn]?)" % (SQUARE, SQUARE))
# A hundred seconds for the move: a stop takes well under a second even in a
# thread-sanitizer build on a busy machine, while a search that ignored it
# would run on for the whole allotment.
SLOW_LEVEL = "level 0 50 0"
STOP_BOUND = 30.0


def sanitizer_report(lines):
    text = "\n".join(lines)
    return text if "Sanitizer" in text else ""


@unittest.skipUnless(RELEASE in built_releases(), "orvex-6.15 is not built")
class ParallelRootTest(unittest.TestCase):
    def conversation(self):
        return EngineRun(ini=INI, release=RELEASE)

    def finish(self, process):
        if process.process.poll() is None:
            process.send("quit")
            process.wait(60)
        self.assertEqual(sanitizer_report(process.stderr_lines), "")
        self.assertEqual(process.process.returncode, 0)

    def test_a_game_played_by_four_threads(self):
        with self.conversation() as run, run.start() as engine:
            # Half a second per move on the console, thinking shown.
            engine.send("post")
            engine.send("level 0 1 0")
            engine.send("time 3000")
            engine.send("new")
            moves = []
            marks = ""
            for _ in range(6):
                engine.send("go")
                while True:
                    line = engine.read_line(60)
                    self.assertIsNotNone(line, "no move came")
                    thinking = THINKING.match(line)
                    if thinking:
                        marks += thinking.group(1)
                    found = MOVE.match(line)
                    if found:
                        moves.append(found.group(1))
                        break
            self.assertEqual(len(moves), 6)
            # "," marks a root move finished by an extra thread, "." one by
            # the main thread: both took part.
            self.assertIn(",", marks)
            self.assertIn(".", marks)
            self.finish(engine)
            log = run.read("orvex.log")
            for move in moves:
                self.assertIn("move " + move, log)

    def test_question_mark_stops_the_search_at_once(self):
        with self.conversation() as run, run.start() as engine:
            engine.send("post")
            engine.send(SLOW_LEVEL)
            engine.send(MIDDLE_GAME)
            engine.send("go")
            while not re.match(r"^[.,]* *2 ", engine.read_line(60) or ""):
                pass  # until the second iteration: the search runs
            sent = time.monotonic()
            engine.send("?")
            engine.expect("move ", 60)
            self.assertLess(time.monotonic() - sent, STOP_BOUND)
            self.finish(engine)

    def test_quit_ends_a_running_search(self):
        with self.conversation() as run, run.start() as engine:
            engine.send("post")
            engine.send(SLOW_LEVEL)
            engine.send(MIDDLE_GAME)
            engine.send("go")
            while not re.match(r"^[.,]* *2 ", engine.read_line(60) or ""):
                pass
            sent = time.monotonic()
            engine.send("quit")
            engine.wait(60)
            self.assertLess(time.monotonic() - sent, STOP_BOUND)
            self.assertEqual(sanitizer_report(engine.stderr_lines), "")
            self.assertEqual(engine.process.returncode, 0)

    def test_tool_commands_search_with_the_threads(self):
        # Mates in one and two for test_epd, and a game whose third black
        # move walks into mate for annotate: both searches run on four
        # threads and must still find the mates.
        suite = ('6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n'
                 "k7/8/1K6/8/8/8/7Q/8 w - - bm Qg8+ Qh8+;\n")
        game = ('[Event "e2e"]\n[White "A"]\n[Black "B"]\n[Result "1-0"]\n\n'
                "1.e4 e5 2.Qh5 Nc6 3.Bc4 Nf6 4.Qxf7# 1-0\n")
        run = EngineRun(ini=INI, release=RELEASE, files={"suite.epd": suite, "game.pgn": game})
        with run, run.start() as engine:
            engine.send("post")
            engine.send("test_epd suite.epd 1000 0")
            engine.expect("Unsolved: ", 120)
            self.assertIn("Solved: 2", engine.received)
            engine.send("annotate game.pgn out.txt 300 150")
            engine.expect("Annotate finished.", 120)
            self.finish(engine)
            # "," marks a root move finished by an extra thread.
            marks = "".join(m.group(1) for m in map(THINKING.match, engine.received) if m)
            self.assertIn(",", marks)
            annotated = run.read("out.txt")
            self.assertRegex(annotated, r"(?m)^Played move: 3\. \.\.\. Nf6\?\? \(-\d+\) \(4\. Qxf7[+#]\)$")


if __name__ == "__main__":
    unittest.main()
