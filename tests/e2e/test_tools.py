"""The tool commands through the real program: save_game, annotate,
test_generators and test_epd."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, built_releases, failing_read_environment, find_tool  # noqa: E402

WORK_FILES = ("game1.txt", "game2.txt", "game3.txt")

# A game with every kind of PGN markup, in which black's third move walks
# into mate at once.
BLUNDER_GAME = """[Event "Tools test"]
[Site "Here"]
[White "A"]
[Black "B"]
[Result "1-0"]

1.e4 e5 {the open game} 2.Qh5 $2 (2.Nf3 Nc6 (2...d6) 3.Bb5) Nc6
3.Bc4 Nf6 $4 {a blunder} 4.Qxf7# 1-0
"""

# Mates in one (a single move and a list with check marks), a mate in two,
# an "am" line, a line the engine fails, and two lines that are no test.
EPD_SUITE = [
    ('6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id "back rank";', "Success"),
    ("k7/8/1K6/8/8/8/7Q/8 w - - bm Qg8+ Qh8+;", "Success"),
    ('7k/8/8/8/8/8/R7/1R4K1 w - - bm Ra7 Rb7; id "ladder";', "Success"),
    ("6k1/5ppp/8/8/8/8/8/R5K1 w - - am Kg2;", "Success"),
    ('6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Kg2; id "Ra8";', "Failure"),
    ("6k1/5ppp/8 w bm Ra8#;", "Wrong"),
    ("6k1/5ppp/8/8/8/8/8/R5K1 w - - id Ra8", "Wrong"),
]


def run(engine, text, timeout=60):
    """One-shot run; a sanitizer build's report on standard error fails it."""
    result = engine.run(text, timeout=timeout)
    if "Sanitizer" in result.stderr:
        raise AssertionError("sanitizer report:\n" + result.stderr)
    return result


def finish(process):
    """Sends quit to a conversation and checks a clean end."""
    process.send("quit")
    code = process.wait()
    report = "\n".join(process.stderr_lines)
    if code != 0:
        raise AssertionError("exit code %s, standard error:\n%s" % (code, report))
    if "Sanitizer" in report:
        raise AssertionError("sanitizer report:\n" + report)


def pgn_tags(text):
    return dict(re.findall(r'^\[(\w+) "([^"]*)"\]$', text, re.M))


def pgn_moves(text):
    """Move text words without move numbers and the result token."""
    body = text.split("\n\n", 1)[1]
    words = body.split()
    return [w for w in words if not re.match(r"^\d+\.(\.\.)?$", w)]


class SaveGameTest(unittest.TestCase):

    def test_game_from_the_initial_array(self):
        with EngineRun() as engine:
            result = run(engine, "force\nlevel 0 5 0\ne2e4\ne7e5\ng1f3\nb8c6\nsave_game game.pgn\nquit\n")
            self.assertIn("The PGN file has been created.", result.lines)
            text = engine.read("game.pgn")
            self.assertEqual(os.listdir(engine.directory), ["game.pgn"])
        tags = pgn_tags(text)
        self.assertEqual(list(tags)[:8], ["Event", "Site", "Date", "Round", "White", "Black", "Result",
                                          "TimeControl"])
        self.assertRegex(tags["Date"], r"^\d{4}\.\d\d\.\d\d$")
        self.assertEqual((tags["White"], tags["Black"]), ("NN", "Orvex 8.75"))
        self.assertEqual(tags["Result"], "*")
        self.assertEqual(tags["TimeControl"], "300")
        self.assertNotIn("FEN", tags)
        self.assertTrue(text.endswith("\n\n1. e4 e5 2. Nf3 Nc6 *\n"), text)

    def test_game_after_setboard_keeps_its_start(self):
        with EngineRun() as engine:
            result = run(engine, "level 0 5 3\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\n"
                                "e8d7\ne2e4\nd7e6\nsave_game game.pgn\nquit\n")
            self.assertIn("The PGN file has been created.", result.lines)
            text = engine.read("game.pgn")
        tags = pgn_tags(text)
        self.assertEqual(tags["SetUp"], "1")
        self.assertEqual(tags["FEN"], "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1")
        self.assertEqual(tags["TimeControl"], "300+3")
        self.assertEqual(tags["Result"], "*")
        self.assertEqual(pgn_moves(text), ["Kd7", "e4", "Ke6", "*"])
        self.assertIn("1... Kd7 2. e4 Ke6 *", text)

    def test_finished_game_carries_its_result(self):
        with EngineRun() as engine:
            run(engine, "force\nf2f3\ne7e5\ng2g4\nd8h4\nsave_game mate.pgn\nquit\n")
            text = engine.read("mate.pgn")
        self.assertEqual(pgn_tags(text)["Result"], "0-1")
        self.assertTrue(text.endswith("2. g4 Qh4+ 0-1\n") or text.endswith("2. g4 Qh4# 0-1\n"), text)

    def test_long_game_is_broken_into_lines(self):
        # Knights out and back: 60 moves of legal play.
        cycle = ["g1f3", "g8f6", "f3g1", "f6g8"]
        moves = "\n".join(cycle * 30)
        with EngineRun() as engine:
            run(engine, "force\n" + moves + "\nsave_game long.pgn\nquit\n")
            text = engine.read("long.pgn")
        body = text.split("\n\n", 1)[1].splitlines()
        self.assertGreater(len(body), 5)
        for line in body:
            self.assertLessEqual(len(line), 80, line)
        # The knights repeat the start position over and over.
        self.assertEqual(pgn_tags(text)["Result"], "1/2-1/2")
        self.assertEqual(pgn_moves(text)[-1], "1/2-1/2")
        self.assertEqual(len(pgn_moves(text)), 121)

    def test_unwritable_target_is_an_error_and_changes_nothing(self):
        with EngineRun() as engine:
            os.mkdir(engine.path("folder"))
            engine.write("good.pgn", "keep me\n")
            result = run(engine, "e2e4\nsave_game missing/x.pgn\nsave_game folder\nquit\n")
            self.assertIn("Error while creating the file missing/x.pgn.", result.lines)
            self.assertIn("Error while creating the file folder.", result.lines)
            self.assertNotIn("The PGN file has been created.", result.lines)
            self.assertTrue(os.path.isdir(engine.path("folder")))
            self.assertEqual(sorted(os.listdir(engine.directory)), ["folder", "good.pgn"])
            self.assertEqual(engine.read("good.pgn"), "keep me\n")

    @unittest.skipUnless(shutil.which("pgn-extract"), "pgn-extract is not installed")
    def test_pgn_extract_reads_the_files(self):
        with EngineRun() as engine:
            run(engine, "force\ne2e4\nd7d5\ne4d5\ng8f6\nsave_game a.pgn\n"
                       "setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\ne8d7\ne2e4\nsave_game b.pgn\nquit\n")
            for name in ("a.pgn", "b.pgn"):
                with self.subTest(name=name):
                    done = subprocess.run(["pgn-extract", "-s", "-Wuci", engine.path(name)],
                                          capture_output=True, text=True, timeout=60)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(done.stderr.strip(), "")


class AnnotateTest(unittest.TestCase):

    def annotate(self, engine, arguments, end_lines=("Annotate finished.", "Error", "Wrong move",
                                                     "The input file")):
        """Runs one annotate command to its end; quit only follows then, as it
        would stop the searches."""
        with engine.start() as process:
            process.send("xboard")
            process.send("annotate " + arguments)
            while True:
                line = process.read_line(timeout=120)
                if line is None:
                    self.fail("output ended:\n" + "\n".join(process.received))
                if line.startswith(end_lines):
                    break
            finish(process)
            return line

    def assertNoWorkFiles(self, engine):
        for directory in (engine.directory, tempfile.gettempdir()):
            for name in WORK_FILES:
                self.assertEqual(glob.glob(os.path.join(directory, name)), [], directory)

    def test_blunder_is_marked_with_a_better_move(self):
        with EngineRun(files={"game.pgn": BLUNDER_GAME}) as engine:
            self.assertEqual(self.annotate(engine, "game.pgn out.txt 300 150"), "Annotate finished.")
            report = engine.read("out.txt")
            self.assertNoWorkFiles(engine)
            self.assertEqual(sorted(os.listdir(engine.directory)), ["game.pgn", "out.txt"])
        lines = report.splitlines()
        played = [i for i, line in enumerate(lines) if line.startswith("Played move: 3. ... Nf6")]
        self.assertEqual(len(played), 1, report)
        i = played[0]
        self.assertRegex(lines[i], r"^Played move: 3\. \.\.\. Nf6\?\? \(-\d+\) \(4\. Qxf7[+#]\)$")
        self.assertRegex(lines[i - 1], r"^Best move: 3\. \.\.\. (?!Nf6)\S+.* \(-?\d+\)$")
        self.assertEqual(lines[i - 2], "setboard r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 1")
        self.assertTrue(lines[i - 3].startswith("+---+"))

    def test_digit_castling_is_read(self):
        game = "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 Nf6 5. d3 0-0 *\n"
        with EngineRun(files={"game.pgn": game}) as engine:
            self.assertEqual(self.annotate(engine, "game.pgn out.txt 20 30000"), "Annotate finished.")
            self.assertEqual(engine.read("out.txt"), "")

    def test_input_errors_write_nothing(self):
        cases = [
            ("two games", "1. e4 e5 *\n\n1. d4 d5 *\n", "The input file should have exactly one line."),
            ("no game", "[Event \"x\"]\n", "The input file should have exactly one line."),
            ("illegal move", "1. e4 e5 2. Ke3 *\n", "Wrong move: Ke3"),
            ("marked move", "1. e4! e5 *\n", "Wrong move: e4!"),
        ]
        for name, game, message in cases:
            with self.subTest(name), EngineRun(files={"game.pgn": game}) as engine:
                self.assertEqual(self.annotate(engine, "game.pgn out.txt 20 0"), message)
                self.assertFalse(engine.exists("out.txt"))
                self.assertNoWorkFiles(engine)

    def test_missing_input_and_unwritable_output_are_errors(self):
        with EngineRun(files={"game.pgn": "1. e4 *\n"}) as engine:
            self.assertEqual(self.annotate(engine, "none.pgn out.txt 20 0"),
                             "Error while opening the file none.pgn.")
            self.assertEqual(self.annotate(engine, "game.pgn missing/out.txt 20 0"),
                             "Error while creating the file missing/out.txt.")
            self.assertEqual(sorted(os.listdir(engine.directory)), ["game.pgn"])


def self_played_game(plies, opening):
    """PGN of a game 8.75 plays against itself after `opening`, a move at a
    time on a short clock, saved by save_game; a mate or stalemate ends it
    sooner."""
    ini = "use_hints=off\nopening_book=no-such-book.bk\nmax_transp_size=8\n"
    with EngineRun(ini=ini) as engine:
        with engine.start() as process:
            for line in ["xboard", "new", "force", "level 0 1 0"] + opening:
                process.send(line)
            for _ in range(plies):
                process.send("time 300")
                process.send("go")
                while True:
                    line = process.read_line(timeout=120)
                    if line is None:
                        raise AssertionError("output ended:\n" + "\n".join(process.received[-20:]))
                    if line.startswith("move "):
                        break
                    # Only a mate or stalemate ends the game; after a draw
                    # the engine plays on, which makes the game no shorter.
                    if line.endswith(("mates}", "{Stalemate}")):
                        break
                if not line.startswith("move "):
                    break
            process.send("save_game game.pgn")
            process.expect("The PGN file has been created.", 60)
            finish(process)
        return engine.read("game.pgn")


def annotation_lines(report):
    """(FEN, SAN moves) of every line an annotation shows: the best line
    from the position before the game move, and the game move with the
    reply line after it."""
    def moves(text):
        return [w.rstrip("?") for w in text.split() if not re.match(r"^(\d+\.|\.\.\.)$", w)]

    lines = []
    fen = None
    for line in report.splitlines():
        if line.startswith("setboard "):
            fen = line[len("setboard "):]
        elif line.startswith("Best move: "):
            best = re.match(r"^Best move: (.*) \(-?\d+\)$", line)
            lines.append((fen, moves(best.group(1))))
        elif line.startswith("Played move: "):
            played = re.match(r"^Played move: (.*?) \(-?\d+\) \((.*)\)$", line)
            lines.append((fen, moves(played.group(1)) + moves(played.group(2))))
    return lines


class AnnotatedLinesAreLegalTest(unittest.TestCase):
    """Every line an annotation prints is a line of legal moves, checked
    move by move by an outside referee. The lines follow the transposition
    table, whose moves are only pseudo-legal where their keys match; short
    searches leave the most such moves behind."""

    OPENINGS = [
        ["e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3", "a7a6"],
        ["d2d4", "d7d5", "c2c4", "e7e6", "b1c3", "g8f6", "c1g5", "f8e7"],
    ]

    def test_every_line_of_long_annotated_games_is_legal(self):
        # pgn-extract replays PGN with rules of its own. Not a skip:
        # tools/run-tests installs it.
        referee = find_tool("pgn-extract")
        self.assertIsNotNone(referee, "pgn-extract is not installed")
        games = [self_played_game(160, opening) for opening in self.OPENINGS]
        releases = [r for r in ("8.75", "8.32", "6.15", "2.76") if r in built_releases()]
        for release in releases:
            for number, game in enumerate(games):
                with self.subTest(release=release, game=number):
                    self.check_annotation(referee, release, game)

    def check_annotation(self, referee, release, game):
        with EngineRun(ini="max_transp_size=8\n", release=release, files={"game.pgn": game}) as engine:
            with engine.start() as process:
                process.send("annotate game.pgn notes.txt 3 0")
                process.expect("Annotate finished.", 600)
                finish(process)
            shown = annotation_lines(engine.read("notes.txt"))
            self.assertGreater(len(shown), 20, "too few lines to judge")
            pgn = "".join('[Event "%d"]\n[SetUp "1"]\n[FEN "%s"]\n\n%s *\n\n' % (i, fen, " ".join(moves))
                          for i, (fen, moves) in enumerate(shown))
            engine.write("lines.pgn", pgn)
            checked = subprocess.run([referee, "-s", "--notags", "-Wuci", "-w", "100000", engine.path("lines.pgn")],
                                     capture_output=True, text=True, timeout=120)
            self.assertNotIn("Failed to make move", checked.stderr, checked.stderr[:3000])
            replayed = [len(line.split()) - 1 for line in checked.stdout.splitlines() if line.strip()]
            self.assertEqual(replayed, [len(moves) for _, moves in shown])


class TestGeneratorsTest(unittest.TestCase):

    def test_lines_in_both_modes(self):
        with EngineRun(ini="log_file=orvex.log\n") as engine:
            result = run(engine, "xboard\ntest_generators\nquit\n", timeout=600)
            # The board display spreads over several lines of the log.
            log = [m.group(1) for m in re.finditer(r"^O: \(-?\d+\) (.*)$", engine.read("orvex.log"), re.M)]
        lines = result.lines
        start = lines.index("The famous test position is:")
        self.assertEqual(lines[start + 1],
                         "setboard 2r1r1k1/3n1p2/p4q1p/3P1bp1/Np6/1P1n2P1/P2Q1PBP/1N1R1RK1 w - - 0 1")
        # The board display is for the console only; xboard mode hides it.
        self.assertEqual(lines[start + 2], "Test of move generators:")
        self.assertRegex(lines[start + 3], r"^GENERATE_CAPTURES/GENERATE_NON_CAPTURES, 10mln\. generations: "
                                           r"\d+msec\.$")
        self.assertEqual(lines[start + 4], "End of the test")
        self.assertIn("Test of move generators", log)
        self.assertIn(lines[start + 3], log)
        self.assertIn("End of the test", log)
        self.assertNotIn("The famous test position is:", log)


class TestEpdTest(unittest.TestCase):

    def run_suite(self, engine, arguments):
        with engine.start() as process:
            process.send("xboard")
            process.send("test_epd " + arguments)
            process.expect("Unsolved: ", timeout=300)
            finish(process)
            return process.received

    def test_suite_counts(self):
        suite = "\n".join(line for line, _ in EPD_SUITE) + "\n"
        with EngineRun(files={"suite.epd": suite}) as engine:
            lines = self.run_suite(engine, "suite.epd 1000 -50")
        verdicts = [line for line in lines if line in ("Success", "Failure") or line.startswith("Wrong: ")]
        expected = [v if v != "Wrong" else "Wrong: " + line for line, v in EPD_SUITE]
        self.assertEqual(verdicts, expected)
        self.assertEqual(lines[-2:], ["Solved: 4", "Unsolved: 1"])
        for line, _ in EPD_SUITE:
            self.assertIn(line, lines)

    def test_a_long_line_or_a_read_error_part_way(self):
        # Each position has a single legal move, so nothing depends on a
        # search.
        first = "8/8/8/8/8/k5P1/7P/r6K w - - bm Kg2;"
        last = "R6k/7p/K5p1/8/8/8/8/8 b - - am Kg7;"
        # (case, line 2, the byte from which reads of the suite fail or
        # None, the positions, verdicts, notes and totals shown)
        cases = [
            # Too long to read: line 2 is named and left out, and the
            # position after it is still tested.
            ("long line", first + " " + "x" * 10000, None,
             [first, "Success", "Line 2 of suite.epd is too long; it has been skipped.", last, "Failure",
              "Solved: 1", "Unsolved: 1"]),
            # A read error ends the run as a suite that cannot be read: the
            # position before it keeps its verdict, and no totals are given
            # for a part of the suite.
            ("read fails after line 1", first, len(first) + 1,
             [first, "Success", "Error while opening the file suite.epd."]),
            ("reads fail past the end", first, 1 << 30,
             [first, "Success", first, "Success", last, "Failure", "Solved: 2", "Unsolved: 1"]),
        ]
        shown = ("Success", "Failure", "Line ", "Error", "Solved: ", "Unsolved: ", "Wrong: ")
        for release in built_releases():
            if release == "2.76":  # it has no test_epd
                continue
            for what, second, failing_after, expected in cases:
                with self.subTest(release=release, case=what):
                    env = None if failing_after is None else failing_read_environment("suite.epd", failing_after)
                    suite = first + "\n" + second + "\n" + last + "\n"
                    with EngineRun(release=release, files={"suite.epd": suite}, env=env) as engine:
                        result = run(engine, "test_epd suite.epd 100 0\nquit\n")
                    self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                    self.assertNotIn("ld.so", result.stderr)
                    lines = result.lines
                    self.assertLess(max(len(line) for line in lines), 1000, "the long line is not repeated")
                    self.assertEqual([line for line in lines if line in (first, last) or line.startswith(shown)],
                                     expected)
                    # The run ends there: totals, or the error at once.
                    self.assertEqual(lines[-2:], expected[-2:])

    def test_missing_file_is_an_error(self):
        with EngineRun() as engine:
            result = run(engine, "test_epd none.epd 10 0\nquit\n")
        self.assertIn("Error while opening the file none.epd.", result.lines)
        self.assertFalse(any(line.startswith("Solved: ") for line in result.lines))


if __name__ == "__main__":
    unittest.main()
