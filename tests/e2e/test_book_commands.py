"""Opening books through the programs: the two build commands, the
orvex-make-book tool and a book file that cannot be trusted."""

import contextlib
import fcntl
import os
import random
import re
import resource
import select
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import (BIN_DIR, LOST_STANDARD_OUTPUTS, EngineRun, Result, built_releases,  # noqa: E402
                           failing_read_environment, parse_log)

MAKE_BOOK = os.path.join(BIN_DIR, "orvex-make-book")
MAKE_BOOK_USAGE = "usage: orvex-make-book GAMES.txt BOOK.bk"

BUILD_TAIL = [
    "The unused entries have been removed.",
    "The opening book has been sorted.",
    "The opening book has been created.",
]


def book_records(data):
    """(keyLo, keyHi, weight) of every record; checks the size and padding."""
    (count,) = struct.unpack_from("<I", data, 0)
    assert len(data) == 4 + 16 * count, (len(data), count)
    records = []
    for i in range(count):
        key_lo, key_hi, weight, padding = struct.unpack_from("<IIiI", data, 4 + 16 * i)
        assert padding == 0
        records.append((key_lo, key_hi, weight))
    return records


def distinct_openings(count):
    """`count` different games of twelve single or double pawn steps, each
    pawn moving once: no move can capture, be blocked or give check, so
    every one is legal whatever the order."""
    chooser = random.Random(1)
    games = set()
    while len(games) < count:
        white = chooser.sample("abcdefgh", 6)
        black = chooser.sample("abcdefgh", 6)
        moves = []
        for w, b in zip(white, black):
            moves += [w + chooser.choice("34"), b + chooser.choice("65")]
        games.add(" ".join(moves))
    return sorted(games)


def as_coordinates(game):
    """A game of distinct_openings in the four-character moves of
    create_opening_book_old."""
    return "".join(move[0] + ("2" if move[1] in "34" else "7") + move for move in game.split())


# Every way to build a book that the tests of a bad games file go through:
# (release, command, whether the games are in coordinates); release None is
# the tool orvex-make-book, which builds as 8.75's create_opening_book.
BUILDERS = [
    ("8.75", "create_opening_book", False),
    ("2.76", "create_opening_book", False),
    ("8.75", "create_opening_book_old", True),
    ("2.76", "create_opening_book_old", True),
    (None, "orvex-make-book", False),
]


def built_builders():
    return [b for b in BUILDERS if b[0] is None or b[0] in built_releases()]


def build_book(engine, release, command, games, book, env=None, before="", after=""):
    """Builds `book` from the file `games` with one of BUILDERS, the engine's
    input starting with `before` and going on with `after`; returns the
    Result."""
    if release is None:
        completed = subprocess.run([MAKE_BOOK, games, book], cwd=engine.directory, capture_output=True, text=True,
                                   timeout=60, env=dict(os.environ, **(env or {})))
        return Result(completed.stdout, completed.stderr, completed.returncode)
    engine.extra_environment = dict(env or {})
    return engine.run("%s%s %s %s\n%squit\n" % (before, command, games, book, after))


class BookCommandsTest(unittest.TestCase):

    def test_create_opening_book_in_every_release(self):
        games = "e4 e5\ne4 e5\ne4 e5\ne4 f5 Qh5+\n"
        for release in built_releases():
            with self.subTest(release=release), EngineRun(release=release, files={"games.txt": games}) as engine:
                result = engine.run("create_opening_book games.txt out.bk\nquit\n")
                self.assertEqual(result.returncode, 0)
                lines = result.lines
                start = lines.index("e4 f5 WRONG MOVE: Qh5+")
                self.assertEqual(lines[start + 1:start + 4], BUILD_TAIL)
                records = book_records(engine.read_bytes("out.bk"))
                self.assertEqual(sorted(r[2] for r in records), [3, 4])
                self.assertEqual(records, sorted(records, key=lambda r: (r[1], r[0])))

    def test_create_opening_book_old(self):
        games = "e2e4e7e5\ne2e4e7e5\ne2e4e7e5\ne2e5\n"
        with EngineRun(files={"games.txt": games}) as engine:
            result = engine.run("create_opening_book_old games.txt out.bk\nquit\n")
            lines = result.lines
            start = lines.index("e2e5")
            self.assertEqual(lines[start + 1:start + 4], BUILD_TAIL)
            records = book_records(engine.read_bytes("out.bk"))
            self.assertEqual([r[2] for r in records], [3, 3])

    def test_missing_input_writes_nothing(self):
        with EngineRun() as engine:
            result = engine.run("create_opening_book absent.txt out.bk\nquit\n")
            self.assertIn("absent.txt does not exist!", result.lines)
            self.assertFalse(engine.exists("out.bk"))

    def test_malformed_book_is_logged_and_ignored(self):
        count_too_large = struct.pack("<I", 5) + bytes(16)
        with EngineRun(ini="log_file=orvex.log\n", files={"OrvexBook.bk": count_too_large}) as engine:
            result = engine.run("xboard\nprotover 2\nquit\n")
            self.assertEqual(result.returncode, 0)
            texts = [r.text for r in parse_log(engine.read("orvex.log")) if r.kind == "O"]
            self.assertIn("OrvexBook.bk is not a valid opening book (the file is shorter than its record count); "
                          "playing without a book.", texts)

    def test_engine_plays_from_the_book_it_just_built(self):
        games = "d4 d5\nd4 d5\nd4 d5\n"
        with EngineRun(ini="use_hints=off\n", files={"games.txt": games}) as engine:
            result = engine.run("xboard\npost\ncreate_opening_book games.txt new.bk\nnew\ngo\nquit\n")
            self.assertIn("0 0 0 0 Book moves: d4 (100%, 3)", result.lines)
            self.assertIn("move d2d4", result.lines)

    def test_weights_past_the_int_range(self):
        # A book built here, then given weights whose sum no int holds: the
        # line must still show each move's true share.
        games = "e4 e5\n" * 3 + "d4 d5\n" * 3
        huge = [2100000000, 1900000000, 1700000000, 1500000000]
        for release in built_releases():
            with self.subTest(release=release), EngineRun(release=release, files={"games.txt": games}) as engine:
                engine.run("create_opening_book games.txt huge.bk\nquit\n")
                data = bytearray(engine.read_bytes("huge.bk"))
                self.assertEqual(len(book_records(bytes(data))), 4)
                for i, weight in enumerate(huge):
                    struct.pack_into("<i", data, 4 + 16 * i + 8, weight)
                engine.write("huge.bk", bytes(data))
                engine.write("Orvex.ini", "opening_book=huge.bk\nuse_hints=off\nhints=0\n")
                result = engine.run("xboard\npost\nnew\ngo\nquit\n")
                self.assertEqual(result.returncode, 0)
                lines = [line for line in result.lines if "Book moves:" in line]
                self.assertEqual(len(lines), 1, result.stdout[-2000:])
                shown = re.findall(r" (\w+) \((\d+)%, (\d+)\)", lines[0])
                self.assertEqual(sorted(move for move, _, _ in shown), ["d4", "e4"])
                total = sum(int(weight) for _, _, weight in shown)
                self.assertGreater(total, 2**31 - 1)
                for move, percent, weight in shown:
                    self.assertIn(int(weight), huge)
                    self.assertEqual(int(percent), int(weight) * 100 // total, lines[0])
                self.assertTrue({"move e2e4", "move d2d4"} & set(result.lines), result.stdout[-2000:])

    def test_hint_in_the_initial_position(self):
        # With the hints on, the first move needs no book at all.
        with EngineRun() as engine:
            result = engine.run("xboard\npost\nnew\ngo\nquit\n")
            self.assertIn("move d2d4", result.lines)
            self.assertFalse(any("Book moves:" in line for line in result.lines))

    def test_a_long_line_is_named_and_skipped(self):
        # Line 4 is a game of 10,000 characters, too long to read: it is
        # named and left out, and the games after it count as before, so
        # the book is the one the file without it gives.
        san = ("e4 e5\n" * 3, "e4 " * 3334, "d4 d5\n" * 3)
        coordinates = ("e2e4e7e5\n" * 3, "e2e4" * 2500, "d2d4d7d5\n" * 3)
        for release, command, in_coordinates in built_builders():
            before, long_line, after = coordinates if in_coordinates else san
            with self.subTest(release=release, command=command), EngineRun(
                    release=release or "8.75",
                    files={"long.txt": before + long_line + "\n" + after, "short.txt": before + after}) as engine:
                books = {}
                for name in ("long.txt", "short.txt"):
                    result = build_book(engine, release, command, name, name + ".bk")
                    lines = result.lines
                    self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                    self.assertLess(max(len(line) for line in lines), 1000, "the long line is not repeated")
                    books[name] = engine.read_bytes(name + ".bk")
                    skipped = [line for line in lines if line.startswith("Line ")]
                    self.assertEqual(skipped, ["Line 4 of long.txt is too long; it has been skipped."]
                                     if name == "long.txt" else [])
                self.assertEqual(len(book_records(books["short.txt"])), 4)
                self.assertEqual(books["long.txt"], books["short.txt"])

    def test_a_read_error_keeps_the_old_book(self):
        # A read of the games file that fails part way fails the build as a
        # file that cannot be read: no book is written, the old one stays,
        # and the engine is left without a book in memory, as after running
        # short of memory. The same library not aimed at the file, or aimed
        # past its end, changes nothing: the book is the one a run without
        # it makes. (case, file the reads of which fail, bytes read first)
        cases = [
            ("read fails after 4096 bytes", "games.txt", 4096),
            ("another file's reads fail", "other.txt", 0),
            ("reads fail past the end", "games.txt", 1 << 30),
        ]
        # Each game three times, so that the book keeps its positions; the
        # error comes within the first third of the file.
        openings = distinct_openings(150)
        old = b"the old book, kept as it is"
        ini = "opening_book=out.bk\nuse_hints=off\nhints=0\nlog_file=orvex.log\n"
        # After the build the engine plays from the book in memory.
        xboard, play = "xboard\npost\n", "new\ngo\n"
        for release, command, in_coordinates in built_builders():
            games = "".join((as_coordinates(game) if in_coordinates else game) + "\n"
                            for game in openings for _ in range(3))
            self.assertGreater(len(games), 3 * 4096)
            with EngineRun(ini=ini, release=release or "8.75", files={"games.txt": games}) as engine:
                reference = build_book(engine, release, command, "games.txt", "reference.bk")
                self.assertEqual(reference.returncode, 0, reference.stderr[-2000:])
                made = engine.read_bytes("reference.bk")
            self.assertGreater(len(book_records(made)), 12)
            for what, failing, after in cases:
                with self.subTest(release=release, command=command, case=what):
                    with EngineRun(ini=ini, release=release or "8.75",
                                   files={"games.txt": games, "out.bk": old}) as engine:
                        result = build_book(engine, release, command, "games.txt", "out.bk",
                                            failing_read_environment(failing, after), xboard, play)
                        self.assertNotIn("ld.so", result.stderr)
                        self.assertNotIn("Sanitizer", result.stderr)
                        self.assertEqual(set(os.listdir(engine.directory)) - {"orvex.log"},
                                         {"Orvex.ini", "games.txt", "out.bk"})
                        book = engine.read_bytes("out.bk")
                    played_from_book = [line for line in result.lines if "Book moves:" in line]
                    if failing == "games.txt" and after < len(games):
                        self.assertEqual(result.returncode, 1 if release is None else 0, result.stderr[-2000:])
                        self.assertIn("games.txt does not exist!", result.lines)
                        self.assertNotIn(BUILD_TAIL[-1], result.lines)
                        self.assertEqual(book, old)
                        self.assertEqual(played_from_book, [])
                    else:
                        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                        self.assertNotIn("games.txt does not exist!", result.lines)
                        self.assertEqual(book, made)
                        if release is not None:
                            self.assertEqual(len(played_from_book), 1, result.stdout[-2000:])

    def test_a_rejected_game_is_logged_whole_under_a_file_size_limit(self):
        # The words of a rejected game and its "WRONG MOVE: " text are one
        # log record: wherever the file size limit falls among them, the log
        # ends with a line end and holds whole records only.
        games = "e4 e5 Nf3 Nc6 Bb5 a6 Qh5+\n"
        rejected = "e4 e5 Nf3 Nc6 Bb5 a6 WRONG MOVE: Qh5+"
        ini = "use_hints=off\nhints=0\nopening_book=none.bk\nmax_transp_size=8\nlog_file=orvex.log\n"
        commands = "create_opening_book games.txt /dev/null\nping 1\nquit\n"
        for release in ("8.75", "2.76"):
            if release not in built_releases():
                continue
            # Where the record lies in a log without a limit; the runs below
            # may differ from it by a few bytes (time stamps, free memory).
            with EngineRun(ini=ini, release=release, files={"games.txt": games}) as engine:
                engine.run(commands)
                log = engine.read("orvex.log").encode()
                # From the line after the command taken (I) to the end of
                # the "WRONG MOVE: " text.
                start = log.index(b"\n", log.rindex(b"create_opening_book games.txt")) + 1
                end = log.index(b"WRONG MOVE: Qh5+\n") + len("WRONG MOVE: Qh5+\n")
            for limit in range(start - 18, end + 19, 9):
                with self.subTest(release=release, limit=limit), \
                        EngineRun(ini=ini, release=release, files={"games.txt": games}) as engine:
                    result = engine.run(commands, preexec=lambda: resource.setrlimit(
                        resource.RLIMIT_FSIZE, (limit, limit)))
                    self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                    self.assertIn(rejected, result.lines)
                    self.assertIn("pong 1", result.lines)
                    log = engine.read("orvex.log")
                    self.assertTrue(log.endswith("\n"), log[-200:])
                    texts = [record.text for record in parse_log(log)]
                    self.assertFalse([t for t in texts if "WRONG MOVE" in t and t != rejected], texts[-5:])


class MakeBookToolTest(unittest.TestCase):

    def test_options_make_nothing(self):
        # (arguments, exit status, the stream that carries the usage, the
        # files made beside games.txt); the first row shows that the same
        # arguments without an option make a book.
        cases = [
            (["games.txt", "out.bk"], 0, None, ["out.bk"]),
            (["games.txt", "--help"], 0, "stdout", []),
            (["-h"], 0, "stdout", []),
            (["--help", "games.txt", "out.bk"], 0, "stdout", []),
            (["games.txt", "-o"], 2, "stderr", []),
            (["--games=games.txt", "out.bk"], 2, "stderr", []),
        ]
        for args, status, stream, made in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as scratch:
                with open(os.path.join(scratch, "games.txt"), "w") as f:
                    f.write("e4 e5\n" * 3)
                result = subprocess.run([MAKE_BOOK, *args], cwd=scratch, capture_output=True, text=True,
                                        timeout=60)
                self.assertEqual(result.returncode, status, result)
                if stream is None:
                    self.assertIn("positions in out.bk", result.stdout)
                else:
                    other = "stdout" if stream == "stderr" else "stderr"
                    self.assertIn(MAKE_BOOK_USAGE, getattr(result, stream))
                    self.assertEqual(getattr(result, other), "")
                self.assertEqual(sorted(os.listdir(scratch)), sorted(["games.txt"] + made))

    def test_output_that_is_the_input_is_refused(self):
        # (case, input name, output name); the last row names a file of its
        # own with the same text, which becomes the book.
        cases = [
            ("same name", "games.txt", "games.txt"),
            ("symbolic link as the output", "games.txt", "link.txt"),
            ("hard link as the output", "games.txt", "hard.txt"),
            ("symbolic link as the input", "link.txt", "games.txt"),
            ("a copy as the output", "games.txt", "copy.txt"),
        ]
        games = b"e4 e5\n" * 3
        for what, source, target in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as scratch:
                for name in ("games.txt", "copy.txt"):
                    with open(os.path.join(scratch, name), "wb") as f:
                        f.write(games)
                os.symlink("games.txt", os.path.join(scratch, "link.txt"))
                os.link(os.path.join(scratch, "games.txt"), os.path.join(scratch, "hard.txt"))
                before = sorted(os.listdir(scratch))
                result = subprocess.run([MAKE_BOOK, source, target], cwd=scratch, capture_output=True, text=True,
                                        timeout=60)
                with open(os.path.join(scratch, "games.txt"), "rb") as f:
                    self.assertEqual(f.read(), games)
                self.assertEqual(sorted(os.listdir(scratch)), before)
                if target == "copy.txt":
                    self.assertEqual(result.returncode, 0, result)
                    self.assertIn("2 positions in copy.txt", result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result)
                    self.assertEqual(result.stdout, "Error while creating the file %s: it is the input file.\n"
                                     % target)

    def test_a_book_over_the_file_size_limit_keeps_the_old_one(self):
        # Eight records take 132 bytes: the write fails part way.
        limit = 64
        old = b"the old book, kept as it is"
        with tempfile.TemporaryDirectory() as scratch:
            with open(os.path.join(scratch, "games.txt"), "w") as f:
                f.write("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6\n" * 3)
            with open(os.path.join(scratch, "out.bk"), "wb") as f:
                f.write(old)
            result = subprocess.run([MAKE_BOOK, "games.txt", "out.bk"], cwd=scratch, capture_output=True, text=True,
                                    timeout=60, preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE,
                                                                                      (limit, limit)))
            self.assertEqual(result.returncode, 1, result)
            self.assertEqual(result.stdout.splitlines()[-1], "Error while creating the file out.bk.")
            self.assertEqual(sorted(os.listdir(scratch)), ["games.txt", "out.bk"])
            with open(os.path.join(scratch, "out.bk"), "rb") as f:
                self.assertEqual(f.read(), old)

    def test_a_fifo_whose_reader_goes_away(self):
        # Each game three times, so that every position it reaches is kept.
        games = "".join(game + "\n" for game in distinct_openings(1200) for _ in range(3))
        taken = 1000
        with tempfile.TemporaryDirectory() as scratch:
            with open(os.path.join(scratch, "games.txt"), "w") as f:
                f.write(games)
            result = subprocess.run([MAKE_BOOK, "games.txt", "file.bk"], cwd=scratch, capture_output=True,
                                    text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result)
            size = os.path.getsize(os.path.join(scratch, "file.bk"))
            fifo = os.path.join(scratch, "book.fifo")
            os.mkfifo(fifo)
            # Opened for reading and writing, the FIFO has its reader before
            # the tool starts and gives no end of input while it waits.
            reader = os.open(fifo, os.O_RDWR)
            # The book must not fit in what the pipe holds, or the tool
            # would be done writing before the reader goes away; the size is
            # set, as the default grows with the page size.
            fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, 65536)
            self.assertGreater(size, fcntl.fcntl(reader, fcntl.F_GETPIPE_SZ) + taken)

            # Polled rather than blocking, so that a tool that ends without
            # writing lets the reader go too.
            finished = threading.Event()

            def take_and_leave():
                waiting = select.poll()
                waiting.register(reader, select.POLLIN)
                read = 0
                while read < taken and not finished.is_set():
                    if waiting.poll(100):
                        read += len(os.read(reader, taken - read))
                os.close(reader)

            thread = threading.Thread(target=take_and_leave)
            thread.start()
            try:
                result = subprocess.run([MAKE_BOOK, "games.txt", "book.fifo"], cwd=scratch, capture_output=True,
                                        text=True, timeout=60)
            finally:
                finished.set()
                thread.join()
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertEqual(result.stdout.splitlines()[-1], "Error while creating the file book.fifo.")
            self.assertEqual(sorted(os.listdir(scratch)), ["book.fifo", "file.bk", "games.txt"])

    def test_book_into_its_own_standard_output(self):
        # The book goes into the stream as one run of bytes, after the texts
        # printed before the save (buffered, when the stream is no terminal)
        # and before those printed after it: exactly what the same games
        # make as a file. (case, whether standard output is a pipe or a file
        # opened as with >)
        cases = [("a pipe", True), ("a file", False)]
        created = b"The opening book has been created.\n"
        with tempfile.TemporaryDirectory() as scratch:
            with open(os.path.join(scratch, "games.txt"), "w") as f:
                f.write("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6\n" * 3)
            reference = subprocess.run([MAKE_BOOK, "games.txt", "ref.bk"], cwd=scratch, capture_output=True,
                                       timeout=60)
            self.assertEqual(reference.returncode, 0, reference)
            with open(os.path.join(scratch, "ref.bk"), "rb") as f:
                book = f.read()
            printed_before, printed_after = reference.stdout.split(created)
            self.assertEqual(printed_after, b"8 positions in ref.bk\n")
            expected = printed_before + book + created + b"8 positions in /dev/stdout\n"
            for what, piped in cases:
                with self.subTest(what):
                    listing = sorted(os.listdir(scratch) + ([] if piped else ["out.txt"]))
                    with contextlib.nullcontext() if piped else open(os.path.join(scratch, "out.txt"), "w+b") as out:
                        result = subprocess.run([MAKE_BOOK, "games.txt", "/dev/stdout"], cwd=scratch,
                                                stdout=out or subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                        if out:
                            out.seek(0)
                            result.stdout = out.read()
                    self.assertEqual(result.returncode, 0, result)
                    self.assertEqual(result.stdout, expected)
                    self.assertEqual(sorted(os.listdir(scratch)), listing)

    def test_lost_standard_output_fails_once_the_book_is_made(self):
        # (case, opens what standard output is); the book is whole all the
        # same, as made with a standard output that takes everything.
        cases = LOST_STANDARD_OUTPUTS
        with tempfile.TemporaryDirectory() as scratch:
            with open(os.path.join(scratch, "games.txt"), "w") as f:
                f.write("e4 e5 Nf3 Nc6\n" * 3 + "d4 d5\n" * 3)
            result = subprocess.run([MAKE_BOOK, "games.txt", "whole.bk"], cwd=scratch, capture_output=True,
                                    timeout=60)
            self.assertEqual(result.returncode, 0, result)
            with open(os.path.join(scratch, "whole.bk"), "rb") as f:
                whole = f.read()
            for what, open_output in cases:
                with self.subTest(what):
                    output = open_output()
                    try:
                        result = subprocess.run([MAKE_BOOK, "games.txt", "out.bk"], cwd=scratch, stdout=output,
                                                stderr=subprocess.PIPE, text=True, timeout=60)
                    finally:
                        os.close(output)
                    self.assertEqual(result.returncode, 1, result)
                    self.assertEqual(result.stderr, "orvex-make-book: cannot write standard output\n")
                    with open(os.path.join(scratch, "out.bk"), "rb") as f:
                        self.assertEqual(f.read(), whole)
                    os.remove(os.path.join(scratch, "out.bk"))


if __name__ == "__main__":
    unittest.main()
