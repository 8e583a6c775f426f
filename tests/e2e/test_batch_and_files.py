"""Batch runs, odd files and extreme numbers through the real programs: a
piped tool run finishes however its input ends, tools finish in analyze
mode, files that are not regular files are neither read nor replaced, and
clock values past the int range stay sane."""

import os
import re
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, Result, built_releases, parse_log  # noqa: E402

# Small tables, no hints and no book: every position is searched.
INI = "use_hints=off\nhints=0\nopening_book=none.bk\nmax_transp_size=8\ntransp_size=262143\n"

# Positions with one clear answer (winning material, promoting, or not
# giving it away) that every release finds in its first iteration and keeps
# at every depth, with enough men on the board that no mate and no depth
# limit comes within reach: the counts are the same however far a machine
# gets, and every search runs for its whole time.
SUITE = """\
r3k2r/ppp2ppp/8/3q4/8/8/PPP2PPP/R2QK2R w KQkq - bm Qxd5; id "queen left on the file";
r2qk2r/ppp2ppp/8/8/3Q4/8/PPP2PPP/R3K2R b KQkq - bm Qxd4; id "queen left on the file, black";
r3k3/ppp2ppp/8/1N6/8/8/PPP2PPP/4K2R w K - bm Nxc7+; id "fork after a capture";
7r/pp6/8/4k3/8/8/5PPP/2B1K3 w - - bm Bb2+; id "skewer";
8/5ppp/3k1r2/8/3PP3/8/5PPP/4K3 w - - bm e5+; id "pawn fork";
r3k3/1pp5/8/8/8/8/1PP5/R3K3 w Qq - bm Rxa8+; id "open file";
r3k3/1pp5/8/8/8/8/1PP5/R3K3 b Qq - bm Rxa1+; id "open file, black";
4k3/ppp5/8/8/6b1/8/PPP5/3QK3 w - - bm Qxg4; id "loose bishop";
3qk3/ppp5/8/6B1/8/8/PPP5/4K3 b - - bm Qxg5; id "loose bishop, black";
4k3/5ppp/8/8/1n6/8/5PPP/R3K3 b Q - bm Nc2+; id "knight fork, black";
1r2k3/P4ppp/8/8/8/2b5/5PPP/6K1 w - - bm axb8=Q+; id "promotion";
6k1/5ppp/2B5/8/8/8/p4PPP/1R2K3 b - - bm axb1=Q+; id "promotion, black";
r3k3/ppp5/8/3n4/4P3/8/PPP5/4K3 w - - bm exd5; id "pawn takes";
4k3/ppp5/8/8/8/8/3q4/3RK3 w - - bm Kxd2 Rxd2; id "queen too close";
3rk3/3Q4/8/8/8/8/PPP5/4K3 b - - bm Kxd7 Rxd7; id "queen too close, black";
r3k3/8/8/3N4/8/8/PPP5/4K3 w - - bm Nc7+; id "knight fork";
4k3/8/8/8/8/8/8/4K1nR w - - bm Rxg1; id "knight in the corner";
r3k2r/ppp2ppp/8/3q4/8/8/PPP2PPP/R2QK2R w KQkq - am Qe2; id "not the quiet queen move";
r2qk2r/ppp2ppp/8/8/3Q4/8/PPP2PPP/R3K2R b KQkq - am Qe7; id "not the quiet queen move, black";
4k3/ppp5/8/8/6b1/8/PPP5/3QK3 w - - am Qd8+; id "no check that loses the queen";
"""
# Fifty times what the first iteration of any of them takes in a sanitizer
# build.
SEARCH_MS = 100

# Black's third move walks into mate at once.
BLUNDER_GAME = "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n"

# A thinking line: depth, score, time, nodes, the window and the line.
THINKING_LINE = re.compile(r" \d+ -?\d+ \d+ \d+ \(-?\d+, -?\d+\): ")

# Releases 7.51 and older have no analyze mode, 2.76 no test_epd.
ANALYZING = ("8.75", "8.32")
WITH_TEST_EPD = [r for r in built_releases() if r != "2.76"]
# Releases that log a missing book file at start-up.
LISTING_MISSING_FILES = ("8.75", "8.32", "7.51", "6.15", "5.22")


def without_date(pgn):
    return re.sub(r'^\[Date "[^"]*"\]$', '[Date "?"]', pgn, flags=re.M)


def check_clean(test, result):
    test.assertEqual(result.returncode, 0, result.stdout[-2000:])
    test.assertNotIn("Sanitizer", result.stderr)
    test.assertNotIn("terminate called", result.stderr)


def counts(lines):
    """The Solved and Unsolved lines of a test_epd run."""
    return [line for line in lines if line.startswith(("Solved: ", "Unsolved: "))]


def finish(test, process):
    process.send("quit")
    test.assertEqual(process.wait(), 0)
    test.assertFalse([line for line in process.stderr_lines if "Sanitizer" in line], process.stderr_lines)


class PipedToolRunTest(unittest.TestCase):

    def test_epd_counts_do_not_depend_on_how_the_input_ends(self):
        command = "test_epd suite.epd %d 0" % SEARCH_MS
        # The engine's clock counts whole milliseconds, so a search may end
        # up to one short of its time; no run can be shorter than this on any
        # machine, while a run whose searches the end of the input cuts short
        # ends long before it.
        least = len(SUITE.splitlines()) * (SEARCH_MS - 1) / 1000.0
        for release in WITH_TEST_EPD:
            with self.subTest(release=release), EngineRun(ini=INI, release=release,
                                                          files={"suite.epd": SUITE}) as engine:
                with engine.start() as process:
                    started = time.monotonic()
                    process.send(command)
                    process.expect("Unsolved: ", 120)
                    took = time.monotonic() - started
                    waited = counts(process.received)
                    finish(self, process)
                self.assertEqual(waited, ["Solved: 20", "Unsolved: 0"])
                self.assertGreaterEqual(took, least, "searches cut short")
                for ending in ("quit\n", ""):
                    with self.subTest(release=release, ending=ending):
                        started = time.monotonic()
                        result = engine.run(command + "\n" + ending, timeout=120)
                        took = time.monotonic() - started
                        check_clean(self, result)
                        self.assertGreaterEqual(took, least, "searches cut short")
                        self.assertEqual(counts(result.lines), waited)

    def test_piped_annotate_still_comments_the_blunder(self):
        for ending in ("quit\n", ""):
            with self.subTest(ending=ending), EngineRun(ini=INI, files={"game.pgn": BLUNDER_GAME}) as engine:
                result = engine.run("annotate game.pgn out.txt 200 150\n" + ending, timeout=120)
                check_clean(self, result)
                self.assertIn("Annotate finished.", result.lines)
                self.assertRegex(engine.read("out.txt"), r"(?m)^Played move: 3\. \.\.\. Nf6\?\? ")


class AnalyzeModeTest(unittest.TestCase):
    """A tool started while analysing ends, and the analysis goes on with the
    position the tool left."""

    def run_tool(self, release, files, command, done):
        last_fen = None
        with EngineRun(ini=INI, release=release, files=files) as engine, engine.start() as process:
            process.send("analyze")
            process.send("?")
            process.send(command)
            process.expect(done, 120)
            # The analysis resumes: it shows a thinking line and holds the
            # command loop until "?" ends it.
            resumed = None
            while resumed is None:
                line = process.read_line(60)
                self.assertIsNotNone(line, "output ended")
                if THINKING_LINE.search(line):
                    resumed = line
            process.send("?")
            process.send("ping 7")
            process.expect("pong 7")
            process.send("display")
            last_fen = process.expect("setboard ")
            finish(self, process)
        return resumed, last_fen

    def test_test_epd_finishes_and_the_analysis_resumes(self):
        suite = "".join(SUITE.splitlines(True)[:3])
        last = suite.splitlines()[-1].split(" bm ")[0]
        for release in ANALYZING:
            if release not in built_releases():
                continue
            with self.subTest(release=release):
                resumed, fen = self.run_tool(release, {"suite.epd": suite}, "test_epd suite.epd 100 0",
                                             "Unsolved: ")
                self.assertTrue(fen.startswith("setboard " + last + " "), fen)

    def test_annotate_finishes(self):
        game = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n"
        resumed, fen = self.run_tool("8.75", {"game.pgn": game}, "annotate game.pgn out.txt 100 0",
                                     "Annotate finished.")
        self.assertTrue(fen.startswith("setboard r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq"), fen)


class SpecialFilesTest(unittest.TestCase):

    def names(self, engine):
        os.mkfifo(engine.path("fifo"))
        return [".", "/dev/zero", "fifo"]

    def test_book_that_is_no_regular_file_leaves_the_book_empty(self):
        for release in built_releases():
            with EngineRun(release=release) as engine:
                for name in self.names(engine):
                    with self.subTest(release=release, book=name):
                        engine.write("Orvex.ini", "opening_book=%s\nlog_file=orvex.log\n" % name)
                        if engine.exists("orvex.log"):
                            os.remove(engine.path("orvex.log"))
                        result = engine.run("ping 3\nquit\n")
                        check_clean(self, result)
                        self.assertIn("pong 3", result.lines)
                        if release in LISTING_MISSING_FILES:
                            texts = [r.text for r in parse_log(engine.read("orvex.log"))]
                            self.assertIn(name + " does not exist!", texts)

    def test_tools_refuse_input_that_is_no_regular_file(self):
        with EngineRun(ini=INI) as engine:
            for name in self.names(engine):
                with self.subTest(input=name):
                    result = engine.run("annotate %s out.txt 10 0\ntest_epd %s 10 0\nquit\n" % (name, name))
                    check_clean(self, result)
                    self.assertEqual(result.lines.count("Error while opening the file %s." % name), 2)
                    self.assertFalse(engine.exists("out.txt"))


def make_null_device(engine):
    try:
        os.mknod(engine.path("null"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    except PermissionError:
        raise unittest.SkipTest("no permission to make a device node")


# One games file named in several ways: (case, input name, output name).
# Only the last row names a file of its own, a copy with the same text,
# which the command writes as any other output.
SAME_FILE_CASES = [
    ("same name", "games.txt", "games.txt"),
    ("symbolic link as the output", "games.txt", "link.txt"),
    ("hard link as the output", "games.txt", "hard.txt"),
    ("symbolic link as the input", "link.txt", "games.txt"),
    ("a copy as the output", "games.txt", "copy.txt"),
]

# The same without a log: the older releases would otherwise write one into
# TEMP, the run's directory, among the files the test lists.
INI_NO_LOG = INI + "log_file=\n"

# The commands that read one file and write another: (command, games file,
# the line of a finished output).
READING_WRITERS = [
    ("create_opening_book %s %s", b"e4 e5\n" * 3, "The opening book has been created."),
    ("create_opening_book_old %s %s", b"e2e4e7e5\n" * 3, "The opening book has been created."),
    ("annotate %s %s 10 0", b"1. e4 e5 2. Nf3 *\n", "Annotate finished."),
]


class WriteTargetsTest(unittest.TestCase):
    """save_game, annotate and the book commands write to what a name
    stands for without replacing it, and never over the file they read."""

    GAME = "force\ne2e4\ne7e5\n"

    def test_save_game_targets(self):
        cases = [
            # (what, set-up, name written to, file that gets the game, text)
            ("symbolic link", lambda e: (e.write("real.pgn", "old"), os.symlink("real.pgn", e.path("link.pgn"))),
             "link.pgn", "real.pgn", "The PGN file has been created."),
            ("private file", lambda e: (e.write("real.pgn", "old"), os.chmod(e.path("real.pgn"), 0o600)),
             "real.pgn", "real.pgn", "The PGN file has been created."),
            # A node of the null device of its own: the system's is never
            # put at risk by a program that would replace it.
            ("device", make_null_device, "null", None, "The PGN file has been created."),
            ("directory", lambda e: os.mkdir(e.path("folder")), "folder", None,
             "Error while creating the file folder."),
        ]
        for what, prepare, name, real, message in cases:
            with self.subTest(what), EngineRun(ini=INI) as engine:
                prepare(engine)
                before = os.stat(engine.path(name))
                kind = stat.S_IFMT(os.lstat(engine.path(name)).st_mode)
                result = engine.run(self.GAME + "save_game %s\nquit\n" % name)
                check_clean(self, result)
                self.assertIn(message, result.lines)
                self.assertEqual(stat.S_IFMT(os.lstat(engine.path(name)).st_mode), kind, "still what it was")
                if real is not None:
                    self.assertIn("1. e4 e5", engine.read(real))
                    self.assertEqual(stat.S_IMODE(os.stat(engine.path(real)).st_mode), stat.S_IMODE(before.st_mode))
                self.assertFalse([f for f in os.listdir(engine.directory) if ".new" in f])

    def test_save_game_into_the_programs_own_streams(self):
        # A name that leads to the program's own standard output or error
        # is that stream: the game goes in after what it holds and before
        # what is printed later, as printing it would, and nothing is made,
        # replaced or cut. (case, name saved to, the stream it leads to, how
        # that stream is opened: "w" as with >, "a" as with >> onto a file
        # holding a line of its own, "deleted" a file without a name, "pipe")
        cases = [
            ("standard output opened with >", "/dev/stdout", "stdout", "w"),
            ("standard output opened with >>", "/dev/stdout", "stdout", "a"),
            ("standard output a pipe", "/dev/stdout", "stdout", "pipe"),
            ("standard output a deleted file", "/dev/stdout", "stdout", "deleted"),
            ("standard error through /dev/stderr", "/dev/stderr", "stderr", "a"),
            ("standard error through /dev/fd/2", "/dev/fd/2", "stderr", "a"),
        ]
        own_line = "its own line\n"
        for release in built_releases():
            for what, name, which, how in cases:
                with self.subTest(release=release, case=what), \
                        EngineRun(ini=INI_NO_LOG, release=release) as engine:
                    if how == "a":
                        engine.write("stream.txt", own_line)
                    stream = subprocess.PIPE if how == "pipe" else \
                        open(engine.path("stream.txt"), "w+b" if how == "deleted" else how + "b")
                    if how == "deleted":
                        os.remove(engine.path("stream.txt"))
                    before = os.listdir(engine.directory)
                    streams = {"stdout": subprocess.PIPE, "stderr": subprocess.PIPE, which: stream}
                    try:
                        completed = subprocess.run(
                            [engine.program], input=(self.GAME + "save_game %s\nping 1\nsave_game ref.pgn\nquit\n"
                                                     % name).encode(),
                            cwd=engine.directory, env=engine.environment(), timeout=60, **streams)
                        if how == "pipe":
                            held = getattr(completed, which)
                        elif how == "deleted":
                            stream.seek(0)
                            held = stream.read()
                        else:
                            held = engine.read_bytes("stream.txt")
                    finally:
                        if stream is not subprocess.PIPE:
                            stream.close()
                    stdout = held if which == "stdout" else completed.stdout
                    stderr = held if which == "stderr" else completed.stderr
                    result = Result(stdout.decode(errors="replace"), stderr.decode(errors="replace"),
                                    completed.returncode)
                    check_clean(self, result)
                    self.assertEqual(result.lines.count("The PGN file has been created."), 2, result.stdout[-2000:])
                    self.assertEqual(sorted(os.listdir(engine.directory)), sorted(before + ["ref.pgn"]))
                    # Saved a moment apart, the two games may differ in the
                    # date alone.
                    game = without_date(engine.read("ref.pgn"))
                    text = without_date(held.decode(errors="replace"))
                    self.assertIn("1. e4 e5", game)
                    if how == "a":
                        self.assertTrue(text.startswith(own_line), text[:200])
                        text = text[len(own_line):]
                    if which == "stderr":
                        self.assertEqual(text, game)
                        continue
                    self.assertTrue(text.startswith("Orvex %s " % release), text[:200])
                    self.assertEqual(text.count(game), 1, text[-2000:])
                    after = text[text.index(game) + len(game):]
                    self.assertEqual(after.splitlines(), ["The PGN file has been created.", "pong 1",
                                                          "The PGN file has been created."])

    def test_annotate_writes_through_a_link(self):
        with EngineRun(ini=INI, files={"game.pgn": BLUNDER_GAME, "notes.txt": ""}) as engine:
            os.symlink("notes.txt", engine.path("link.txt"))
            os.chmod(engine.path("notes.txt"), 0o640)
            with engine.start() as process:
                process.send("annotate game.pgn link.txt 100 150")
                process.expect("Annotate finished.", 120)
                finish(self, process)
            self.assertTrue(os.path.islink(engine.path("link.txt")))
            self.assertIn("Played move: ", engine.read("notes.txt"))
            self.assertEqual(stat.S_IMODE(os.stat(engine.path("notes.txt")).st_mode), 0o640)

    def test_output_that_is_the_input_is_refused(self):
        for release in built_releases():
            for command, games, finished in READING_WRITERS:
                for what, source, target in SAME_FILE_CASES:
                    with self.subTest(release=release, command=command.split()[0], case=what), \
                            EngineRun(ini=INI_NO_LOG, release=release,
                                      files={"games.txt": games, "copy.txt": games}) as engine:
                        os.symlink("games.txt", engine.path("link.txt"))
                        os.link(engine.path("games.txt"), engine.path("hard.txt"))
                        before = sorted(os.listdir(engine.directory))
                        result = engine.run(command % (source, target) + "\nping 5\nquit\n", timeout=120)
                        check_clean(self, result)
                        self.assertIn("pong 5", result.lines)
                        self.assertEqual(engine.read_bytes("games.txt"), games)
                        self.assertEqual(sorted(os.listdir(engine.directory)), before)
                        if target == "copy.txt":
                            self.assertIn(finished, result.lines)
                            self.assertNotEqual(engine.read_bytes("copy.txt"), games)
                        else:
                            self.assertIn("Error while creating the file %s: it is the input file." % target,
                                          result.lines)
                            self.assertNotIn(finished, result.lines)


class ClockValuesTest(unittest.TestCase):
    """Values the interface may send that do not fit 32-bit clock arithmetic:
    no sanitizer report, no negative clock, no move time beyond the clock."""

    # White has a single legal move, so every "go" answers at once.
    ONE_REPLY = "setboard 7k/8/8/8/1P6/8/2q5/K7 w - - 0 1"

    CASES = [
        # (name, extra Orvex.ini lines, commands, seconds on the clock at "go")
        ("level 40 100000000 0", "", ["level 40 100000000 0"], 6000000000),
        ("time 100000000", "", ["time 100000000"], 1000000),
        ("time 35791394 47", "", ["time 35791394 47"], 2147483687),
        ("otim 100000000", "", ["otim 100000000"], 6000),
        ("level_time=100000000", "level_time=100000000\n", [], 6000000000),
        ("level 0 1 2147483647", "", ["level 0 1 2147483647"], 60),
        ("a clock below zero", "", ["level 0 5 0", "time -500"], 0),
        # Minutes and seconds that put the own clock some 68 years below
        # zero: scaling the allotment by the clocks overflowed 64 bits.
        ("a clock far below zero", "", ["level 0 0 0", "time -35791395 500", "otim 100 3"], 0),
        ("a clock far below zero, with increment", "",
         ["level 0 0 5", "time -35791395 500", "otim 100 3"], 0),
    ]

    def test_clock_values(self):
        for release in built_releases():
            for name, ini, commands, clock in self.CASES:
                with self.subTest(release=release, case=name), EngineRun(ini=INI + ini, release=release) as engine:
                    result = engine.run("\n".join(commands + [self.ONE_REPLY, "go", "quit"]) + "\n")
                    check_clean(self, result)
                    self.assertTrue([l for l in result.lines if l.startswith("move ")], result.stdout[-2000:])
                    for line in result.lines:
                        if line.startswith("On my clock is: "):
                            self.assertRegex(line, r"^On my clock is: \d+min\. \d+s\.$")
                        found = re.match(r"^Move time = (-?\d+)ms\.", line)
                        if found:
                            self.assertGreater(int(found.group(1)), 0, line)
                            self.assertLessEqual(int(found.group(1)), max(clock, 1) * 1000, line)


if __name__ == "__main__":
    unittest.main()
