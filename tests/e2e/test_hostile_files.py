"""Files that could stop, stall or kill the program, through the real
programs: inputs and books far larger than memory, a table header that asks
for more memory than there is, table files that are a FIFO or a directory
from the start, FIFOs without a reader or with one that goes away, a log
that is a FIFO, table files that turn into FIFOs while the program runs, a
closed standard output, and save targets whose other names, owner and
leftovers a save must not break, also when a save cannot finish (a file size
limit) or the directory refuses new files or the replacement of another
user's file. After each the program still answers "ping" and ends with exit
code 0 at "quit".

Every file, FIFO and link lives in the run's scratch directory; the huge
files are sparse and cost no disk, all but the 200 MB game file that
annotate must read under an address-space limit; a full disk is stood in for
by a file size limit on the program alone."""

import fcntl
import glob
import os
import re
import resource
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from dataclasses import dataclass
from typing import Callable, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import BIN_DIR, EngineRun, built_releases, has_sanitizer_runtime, parse_log  # noqa: E402

# Small tables, no hints and no book, a log in the scratch directory.
INI = ("use_hints=off\nhints=0\nopening_book=none.bk\nmax_transp_size=8\ntransp_size=262143\n"
       "log_file=orvex.log\n")

HUGE = 100 << 30

ALL = built_releases()
# 2.76 has no test_epd.
WITH_TEST_EPD = [r for r in ALL if r != "2.76"]
# Of the releases whose log is on without a configuration (in TEMP), the one
# that lists a missing Orvex.ini.
LISTS_MISSING_CONFIGURATION_BY_DEFAULT = "5.22"
# The releases that log to Orvex.log in TEMP without a configuration.
LOG_IN_TEMP_BY_DEFAULT = [r for r in ALL if r in ("5.22", "5.0", "4.7", "2.76")]
LOG_INTO_FIFO = INI.replace("log_file=orvex.log", "log_file=fifo")

GAMES = "e4 e5 Nf3\n" * 3

# The largest six-man table and a header that asks for one value per block:
# a block index of 45 GB. The checksum is left 0; nothing needs it to be
# right for the header to be refused.
CRAFTED_TABLE = "krbknn.nbw.emd"
CRAFTED_COUNT = 2822371200

# Long enough that the comments far outgrow what a pipe holds: knights out
# and back, 200 half-moves, nearly every one a move the engine would not
# play.
LONG_GAME = " ".join(["Nf3 Nf6 Ng1 Ng8"] * 50) + "\n"

UNPRIVILEGED = 65534
# A user with no account: the owner of a directory shared like /tmp.
SECOND_USER = 4242

# A game file of one word repeated, under the largest text file read, and
# an address space that holds it a few times over but not the many times
# that a record per word would take.
WORDS_FILE_BYTES = 200 << 20
ADDRESS_SPACE_LIMIT = 2 << 30

# The same, without a log: under a file size limit or as another user the
# saved file alone is written.
INI_NO_LOG = INI.replace("log_file=orvex.log", "log_file=")

# ulimit -f 1: far less than any of the saves below writes.
SMALL_FILE_LIMIT = 1024
OLD_TEXT = ("OLD LINE\n" * 600)[:5000]

# 240 half-moves of knights out and back: a PGN text well over the limit.
LONG_FORCED_GAME = "force\n" + "\n".join(["g1f3", "g8f6", "f3g1", "f6g8"] * 60)

# The longest name most file systems take is 255 bytes.
LONG_NAME = "g" * 246 + ".pgn"


def sparse(engine, name, size=HUGE):
    with open(engine.path(name), "wb") as f:
        f.truncate(size)


def log_texts(engine, name="orvex.log"):
    return [record.text for record in parse_log(engine.read(name))] if engine.exists(name) else []


class LeavingReader:
    """Reads the first bytes written into a FIFO, then closes it while the
    writer is still at work. Opened at once, so that the writer finds a
    reader; the pipe is cut down to one page, so that what the writer still
    has to write cannot all fit in it."""

    WANTED = 100

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        try:
            fcntl.fcntl(self.fd, getattr(fcntl, "F_SETPIPE_SZ", 1031), 4096)
        except OSError:
            pass
        self.received = b""
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        deadline = time.monotonic() + 300
        while len(self.received) < self.WANTED and time.monotonic() < deadline:
            try:
                data = os.read(self.fd, self.WANTED - len(self.received))
            except BlockingIOError:  # a writer, nothing written yet
                data = None
            if data:
                self.received += data
            elif data == b"" and self.received:
                break  # the writer has gone
            else:
                time.sleep(0.01)
        os.close(self.fd)

    def finish(self):
        self.thread.join(300)


@dataclass
class Case:
    name: str
    releases: list
    # Makes the files; may return a callable to run once the program ended.
    prepare: Callable
    commands: str
    check: Callable
    ini: str = INI
    # A hang is forever: the bound only keeps a failing run from holding the
    # suite, tens of times what the case takes on a loaded machine.
    timeout: float = 60
    # The program's file size limit in bytes (RLIMIT_FSIZE), and the user
    # it runs as (root only can give it away).
    file_size_limit: Optional[int] = None
    user: Optional[int] = None
    # Its address space in bytes (RLIMIT_AS); see has_sanitizer_runtime.
    address_space_limit: Optional[int] = None

    def preexec(self):
        if self.file_size_limit is None and self.user is None and self.address_space_limit is None:
            return None

        def in_child():
            if self.file_size_limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (self.file_size_limit, self.file_size_limit))
            if self.address_space_limit is not None:
                resource.setrlimit(resource.RLIMIT_AS, (self.address_space_limit, self.address_space_limit))
            if self.user is not None:
                become(self.user)
        return in_child


def become(user):
    os.setgroups([])
    os.setgid(user)
    os.setuid(user)


class CollectingReader:
    """Holds a FIFO open for reading from before the program starts until
    after it has ended, and keeps what came through in <FIFO>.received."""

    def __init__(self, path):
        self.path = path
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        self.received = b""
        self.ended = threading.Event()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        while True:
            # Seen before the read: a read after the program's end that
            # finds nothing has found everything.
            ended = self.ended.is_set()
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                data = b""
            if data:
                self.received += data
            elif ended:
                break
            else:
                time.sleep(0.01)
        os.close(self.fd)

    def finish(self):
        self.ended.set()
        self.thread.join(300)
        with open(self.path + ".received", "wb") as f:
            f.write(self.received)


def expect_line(text):
    def check(test, engine, result, release):
        test.assertIn(text, result.lines)
    return check


def expect_log(ending):
    def check(test, engine, result, release):
        test.assertTrue([t for t in log_texts(engine) if t.endswith(ending)], log_texts(engine))
    return check


def expect_banner(test, engine, result, release):
    test.assertTrue(result.lines and result.lines[0].startswith("Orvex %s " % release), result.lines[:1])


def check_log_reader(test, engine, result, release):
    texts = log_texts(engine, "fifo.received")
    test.assertTrue(texts and texts[0].startswith("Orvex %s " % release), texts)
    test.assertIn("pong 9", texts)


def check_huge_configuration(test, engine, result, release):
    # Refused as a missing file: every default is in force.
    if release == LISTS_MISSING_CONFIGURATION_BY_DEFAULT:
        test.assertIn("Orvex.ini does not exist!", log_texts(engine, "Orvex.log"))


def check_crafted_table(test, engine, result, release):
    texts = log_texts(engine)
    unused = [t for t in texts if CRAFTED_TABLE in t]
    test.assertEqual(len(unused), 1, texts)
    test.assertTrue(unused[0].endswith("; it is not used."), unused[0])
    test.assertTrue([t for t in texts if t.endswith("0 pieces Nalimov's database found.")], texts)


def check_two_names(test, engine, result, release):
    test.assertIn("The PGN file has been created.", result.lines)
    for name in ("game.pgn", "other.pgn"):
        test.assertIn("1. e4 e5", engine.read(name), name)
    test.assertEqual(os.stat(engine.path("game.pgn")).st_nlink, 2)


def check_foreign_owner(test, engine, result, release):
    test.assertIn("The PGN file has been created.", result.lines)
    info = os.stat(engine.path("game.pgn"))
    test.assertEqual((info.st_uid, info.st_gid, stat.S_IMODE(info.st_mode)), (UNPRIVILEGED, UNPRIVILEGED, 0o600))
    test.assertIn("1. e4 e5", engine.read("game.pgn"))


def check_stale_sibling(test, engine, result, release):
    test.assertIn("The PGN file has been created.", result.lines)
    test.assertIn("1. e4 e5", engine.read("game.pgn"))
    test.assertTrue(os.path.islink(engine.path("game.pgn.new")))


def no_sibling_left(test, engine):
    test.assertEqual([n for n in os.listdir(engine.directory) if n.endswith(".new")], [])


def expect_old_text_kept(saved, linked):
    """Every save onto the names `saved` failed and said so; those files and
    the second name `linked` of the first one hold their old text."""
    def check(test, engine, result, release):
        for name in saved:
            test.assertIn("Error while creating the file %s." % name, result.lines)
        for name in saved + [linked]:
            test.assertEqual(engine.read(name), OLD_TEXT, name)
        test.assertEqual(os.stat(engine.path(linked)).st_nlink, 2)
        no_sibling_left(test, engine)
    return check


def check_long_name(test, engine, result, release):
    test.assertIn("The PGN file has been created.", result.lines)
    test.assertIn("1. e4 e5", engine.read(LONG_NAME))
    no_sibling_left(test, engine)


def check_saved_in_place(test, engine, result, release):
    test.assertIn("The PGN file has been created.", result.lines)
    test.assertIn("1. e4 e5", engine.read("game.pgn"))
    info = os.stat(engine.path("game.pgn"))
    test.assertEqual((info.st_uid, stat.S_IMODE(info.st_mode)), (UNPRIVILEGED, 0o644))
    no_sibling_left(test, engine)


def prepare_old_texts(engine, linked, single=None, extra=None):
    """`linked` and a second name for it, `single` with one name, all with
    OLD_TEXT; `extra`: {name: text} of further files."""
    engine.write(linked, OLD_TEXT)
    os.link(engine.path(linked), engine.path("link2" + os.path.splitext(linked)[1]))
    if single:
        engine.write(single, OLD_TEXT)
    for name, text in (extra or {}).items():
        engine.write(name, text)


def require_another_users_reach(engine):
    if os.geteuid() != 0:
        raise unittest.SkipTest("running as another user needs root")
    path = engine.directory
    while path != os.path.dirname(path):
        path = os.path.dirname(path)
        if not os.stat(path).st_mode & stat.S_IXOTH:
            raise unittest.SkipTest("the scratch directory is out of another user's reach")


def prepare_unwritable_directory(engine):
    # The directory stays root's, and the other user may enter it but make
    # nothing in it; the file in it is that user's own.
    require_another_users_reach(engine)
    os.chmod(engine.directory, 0o755)
    engine.write("game.pgn", "old\n")
    os.chown(engine.path("game.pgn"), UNPRIVILEGED, UNPRIVILEGED)
    os.chmod(engine.path("game.pgn"), 0o644)


def prepare_sticky_directory(engine, name, text, mode):
    """A directory like /tmp: anyone may make files in it, but only a file's
    owner may remove or rename over it. `name` holds `text` and is root's,
    with the permission bits `mode`."""
    require_another_users_reach(engine)
    os.chmod(engine.directory, 0o1777)
    engine.write(name, text)
    os.chmod(engine.path(name), mode)


def check_sticky_target(test, engine, name, mode):
    # Whatever the save did, the file is still root's, with its bits.
    info = os.stat(engine.path(name))
    test.assertEqual((info.st_uid, stat.S_IMODE(info.st_mode)), (0, mode))
    no_sibling_left(test, engine)


def expect_sticky_save(mode, saved):
    """Another user's save onto root's game.pgn of mode `mode` in a sticky
    directory: written in place when `saved`, refused otherwise."""
    def check(test, engine, result, release):
        if saved:
            test.assertIn("The PGN file has been created.", result.lines)
            test.assertIn("1. e4 e5", engine.read("game.pgn"))
        else:
            test.assertIn("Error while creating the file game.pgn.", result.lines)
            test.assertEqual(engine.read("game.pgn"), "old\n")
        check_sticky_target(test, engine, "game.pgn", mode)
    return check


OLD = "old\n"
# What a link in the targets below points to: root's file, which the one
# who saves may write, so that only the rule on links keeps it safe.
VICTIM = "victim.txt"


@dataclass
class SaveTarget:
    """A file to save onto in the scratch directory, with the user who
    saves, the directory's owner and mode, and what stands under the name:
    a "file" (its owner, mode and number of names), a "link" to VICTIM that
    `owner` owns, or a "fifo" with a reader. `written`: the save goes
    through; otherwise it is refused and everything stays as it was."""
    what: str
    written: bool
    kind: str = "file"
    owner: int = 0
    mode: int = 0o666
    names: int = 1
    user: Optional[int] = None
    directory_owner: int = 0
    directory_mode: int = 0o700

    def prepare(self, engine, name):
        require_another_users_reach(engine)
        os.chown(engine.directory, self.directory_owner, self.directory_owner)
        os.chmod(engine.directory, self.directory_mode)
        path = engine.path(name)
        if self.kind == "link":
            engine.write(VICTIM, OLD)
            os.chmod(engine.path(VICTIM), 0o666)
            os.symlink(VICTIM, path)
            os.lchown(path, self.owner, self.owner)
            return None
        if self.kind == "fifo":
            os.mkfifo(path)
            os.chown(path, self.owner, self.owner)
            os.chmod(path, self.mode)
            return CollectingReader(path).finish
        engine.write(name, OLD)
        os.chown(path, self.owner, self.owner)
        os.chmod(path, self.mode)
        if self.names == 2:
            os.link(path, engine.path("second-name"))
        return None

    def check(self, test, engine, name, check_new_text):
        """`check_new_text(text)` judges what a save that went through wrote."""
        path = engine.path(VICTIM if self.kind == "link" else name)
        if self.kind == "fifo":
            test.assertEqual(engine.read(name + ".received"), "", "the FIFO's reader got the text")
        elif self.written:
            with open(path, "rb") as f:
                check_new_text(f.read())
        else:
            test.assertEqual(engine.read(VICTIM if self.kind == "link" else name), OLD)
        if self.kind == "link":
            test.assertTrue(os.path.islink(engine.path(name)))
        if self.kind == "file":
            info = os.stat(path)
            test.assertEqual((info.st_uid, stat.S_IMODE(info.st_mode), info.st_nlink),
                             (self.owner, self.mode, self.names))
        no_sibling_left(test, engine)


# Saves that a plain open, with the protections of sticky, world-writable
# directories on, lets through or refuses.
SAVE_TARGETS = [
    SaveTarget("its own read-only file", False, owner=UNPRIVILEGED, mode=0o444, user=UNPRIVILEGED,
               directory_owner=UNPRIVILEGED, directory_mode=0o755),
    SaveTarget("its own read-only file with a second name", False, owner=UNPRIVILEGED, mode=0o444, names=2,
               user=UNPRIVILEGED, directory_owner=UNPRIVILEGED, directory_mode=0o755),
    SaveTarget("its own file of mode 644", True, owner=UNPRIVILEGED, mode=0o644, user=UNPRIVILEGED,
               directory_owner=UNPRIVILEGED, directory_mode=0o755),
    SaveTarget("another user's link in root's sticky directory", False, kind="link", owner=UNPRIVILEGED,
               directory_mode=0o1777),
    SaveTarget("root's own link in its sticky directory", True, kind="link", directory_mode=0o1777),
    SaveTarget("root's file of mode 666 in a second user's sticky directory", False, user=UNPRIVILEGED,
               directory_owner=SECOND_USER, directory_mode=0o1777),
    SaveTarget("the directory owner's file of mode 666 in its sticky directory", True, owner=SECOND_USER,
               user=UNPRIVILEGED, directory_owner=SECOND_USER, directory_mode=0o1777),
    SaveTarget("root's FIFO with a reader in a second user's sticky directory", False, kind="fifo",
               user=UNPRIVILEGED, directory_owner=SECOND_USER, directory_mode=0o1777),
]


def expect_target_save(target):
    def check(test, engine, result, release):
        if target.written:
            test.assertIn("The PGN file has been created.", result.lines)
        else:
            test.assertIn("Error while creating the file game.pgn.", result.lines)
        target.check(test, engine, "game.pgn", lambda text: test.assertIn(b"1. e4 e5", text))
    return check


# The releases that log to Orvex.log in TEMP without a configuration, here a
# directory like /tmp: root's, sticky and world-writable.
INI_DEFAULT_LOG = INI.replace("log_file=orvex.log\n", "")


def prepare_shared_log(engine, name, kind):
    """`name` in the scratch directory, made root's sticky, world-writable
    directory: another user's link to VICTIM, another user's empty file, or
    nothing."""
    require_another_users_reach(engine)
    os.chmod(engine.directory, 0o1777)
    engine.write(VICTIM, OLD)
    if kind == "link":
        os.symlink(VICTIM, engine.path(name))
        os.lchown(engine.path(name), UNPRIVILEGED, UNPRIVILEGED)
    elif kind == "file":
        engine.write(name, "")
        os.chown(engine.path(name), UNPRIVILEGED, UNPRIVILEGED)
        os.chmod(engine.path(name), 0o666)


def expect_no_log_through(name, kind):
    def check(test, engine, result, release):
        test.assertEqual(engine.read(VICTIM), OLD)
        if kind == "link":
            test.assertTrue(os.path.islink(engine.path(name)))
        else:
            test.assertEqual(engine.read(name), "")
    return check


def run_a_copy_of_the_program(engine):
    """The build tree may lie where another user cannot go (a clone in a
    private directory): that user runs a copy of the program, kept in the
    scratch directory, which the case has made sure it can reach."""
    directory = engine.path("program")
    os.mkdir(directory)
    os.chmod(directory, 0o755)
    copy = os.path.join(directory, os.path.basename(engine.program))
    shutil.copyfile(engine.program, copy)
    os.chmod(copy, 0o755)
    engine.program = copy


def check_log_on_standard_error(test, engine, result, release):
    records = [line for line in result.stderr.splitlines() if re.match(r"^O: ?(\(\d+\) )?pong 9$", line)]
    test.assertEqual(len(records), 1, result.stderr[-2000:])


def prepare_huge_configuration(engine):
    sparse(engine, "huge.ini")
    os.remove(engine.path("Orvex.ini"))
    os.symlink("huge.ini", engine.path("Orvex.ini"))


def prepare_crafted_table(engine):
    os.mkdir(engine.path("tables"))
    path = os.path.join(engine.path("tables"), CRAFTED_TABLE)
    with open(path, "wb") as f:
        f.write(b"ORVXTBZ1" + struct.pack("<IIII", CRAFTED_COUNT, 1, CRAFTED_COUNT, 0))
        f.truncate(24 + 16 * CRAFTED_COUNT + 1000)


def prepare_tables_that_are_no_files(engine):
    os.mkdir(engine.path("tables"))
    os.mkfifo(os.path.join(engine.path("tables"), "kqk.nbw"))
    os.mkdir(os.path.join(engine.path("tables"), "krk.nbb.emd"))


def check_tables_that_are_no_files(test, engine, result, release):
    texts = log_texts(engine)
    named = sorted(t for t in texts if "tables/" in t)
    test.assertEqual(named, ["The table file tables/kqk.nbw is not a regular file; it is not used.",
                             "The table file tables/krk.nbb.emd is not a regular file; it is not used."], texts)


def prepare_fifo(engine, link=False):
    os.mkfifo(engine.path("fifo"))
    if link:
        os.symlink("fifo", engine.path("link"))
    engine.write("games.txt", GAMES)


def prepare_leaving_reader(engine):
    os.mkfifo(engine.path("fifo"))
    engine.write("game.pgn", LONG_GAME)
    return LeavingReader(engine.path("fifo")).finish


def prepare_log_reader(engine):
    os.mkfifo(engine.path("fifo"))
    return CollectingReader(engine.path("fifo")).finish


def prepare_stalled_log_reader(engine):
    # A reader that opens the FIFO and never reads: the pipe fills within
    # the first few hundred records.
    os.mkfifo(engine.path("fifo"))
    fd = os.open(engine.path("fifo"), os.O_RDONLY | os.O_NONBLOCK)
    return lambda: os.close(fd)


# Enough records to fill a pipe several times over.
MANY_PINGS = "\n".join("ping %d" % i for i in range(3000))


def check_every_pong(test, engine, result, release):
    test.assertEqual([line for line in result.lines if line.startswith("pong ")],
                     ["pong %d" % i for i in range(3000)] + ["pong 9"])


def check_every_pong_logged(test, engine, result, release):
    check_every_pong(test, engine, result, release)
    records = parse_log(engine.read("orvex.log"))
    logged = [record.text for record in records if record.kind == "O" and record.text.startswith("pong ")]
    test.assertEqual(logged, ["pong %d" % i for i in range(3000)] + ["pong 9"])
    pings = [record.text for record in records if record.kind != "O" and record.text.startswith("ping ")]
    test.assertEqual(set(pings), {"ping %d" % i for i in range(3000)} | {"ping 9"})


# Reached within the first few hundred pings, wherever a record ends.
LOG_SIZE_LIMIT = 5000


def check_whole_records_under_size_limit(test, engine, result, release):
    # A record the limit cuts short is taken back whole: the log ends with a
    # line end, and the next record never runs on from half of one.
    check_every_pong(test, engine, result, release)
    text = engine.read("orvex.log")
    test.assertTrue(text.endswith("\n"), text[-100:])
    test.assertLessEqual(len(text.encode()), LOG_SIZE_LIMIT)
    records = parse_log(text)
    if release in ("8.75", "8.32", "7.51"):
        test.assertTrue(all(record.stamp is not None for record in records), text[-500:])
    # From the first line read on, nothing but the pings, the pongs and quit.
    first = next(i for i, record in enumerate(records) if record.kind != "O")
    for record in records[first:]:
        test.assertRegex(record.text, r"^pong \d+$" if record.kind == "O" else r"^(ping \d+|quit)$")
    test.assertGreater(len(records) - first, 10)


def prepare_two_names(engine):
    engine.write("game.pgn", "old\n")
    os.link(engine.path("game.pgn"), engine.path("other.pgn"))


def prepare_foreign_owner(engine):
    engine.write("game.pgn", "old\n")
    try:
        os.chown(engine.path("game.pgn"), UNPRIVILEGED, UNPRIVILEGED)
    except PermissionError:
        raise unittest.SkipTest("giving a file to another user needs root")
    os.chmod(engine.path("game.pgn"), 0o600)


def prepare_stale_sibling(engine):
    # What a run killed while saving, or anyone else, may leave behind.
    os.symlink("gone/nowhere", engine.path("game.pgn.new"))


SAVE = "force\ne2e4\ne7e5\nsave_game game.pgn"

def prepare_words_file(engine):
    if has_sanitizer_runtime(engine.program):
        raise unittest.SkipTest("a sanitizer build cannot run under an address-space limit")
    with open(engine.path("words.pgn"), "w") as f:
        chunk = "a " * (1 << 20)
        for _ in range(WORDS_FILE_BYTES // len(chunk)):
            f.write(chunk)


def check_short_of_memory(test, engine, result, release):
    # Running short of memory gives the command's own text; a file of many
    # words fits in a small multiple of its size.
    answers = [line for line in result.lines if line in ("Wrong move: a", "Error while opening the file words.pgn.")]
    test.assertEqual(len(answers), 1, result.lines[-20:])
    test.assertFalse(engine.exists("out.txt"))


CASES = [
    Case("huge test_epd input", WITH_TEST_EPD, lambda e: sparse(e, "huge.epd"), "test_epd huge.epd 10 0",
         expect_line("Error while opening the file huge.epd.")),
    Case("huge annotate input", ALL, lambda e: sparse(e, "huge.pgn"), "annotate huge.pgn out.txt 10 0",
         expect_line("Error while opening the file huge.pgn.")),
    Case("huge create_opening_book input", ALL, lambda e: sparse(e, "huge.txt"),
         "create_opening_book huge.txt out.bk", expect_line("huge.txt does not exist!")),
    Case("huge create_opening_book_old input", ALL, lambda e: sparse(e, "huge.txt"),
         "create_opening_book_old huge.txt out.bk", expect_line("huge.txt does not exist!")),
    Case("huge book", ALL, lambda e: sparse(e, "huge.bk"), "",
         expect_log(" (the file is larger than 256 MB); playing without a book."),
         ini=INI.replace("opening_book=none.bk", "opening_book=huge.bk")),
    Case("huge Orvex.ini through a link", ALL, prepare_huge_configuration, "", check_huge_configuration),
    Case("table header asking for a 45 GB block index", ALL, prepare_crafted_table, "", check_crafted_table,
         ini=INI + "nalimov_database=tables\n"),
    Case("table files that are a FIFO and a directory at start-up", ALL, prepare_tables_that_are_no_files, "",
         check_tables_that_are_no_files, ini=INI + "nalimov_database=tables\n"),
    Case("book into a FIFO without a reader", ALL, prepare_fifo, "create_opening_book games.txt fifo",
         expect_line("Error while creating the file fifo.")),
    Case("book into a link to a FIFO without a reader", ALL, lambda e: prepare_fifo(e, link=True),
         "create_opening_book_old games.txt link", expect_line("Error while creating the file link.")),
    Case("annotate into a FIFO whose reader leaves", ["8.75"], prepare_leaving_reader,
         "annotate game.pgn fifo 10 -100000", expect_line("Error while creating the file fifo."), timeout=600),
    Case("log into a FIFO without a reader", ALL, lambda e: os.mkfifo(e.path("fifo")), "", expect_banner,
         ini=LOG_INTO_FIFO),
    Case("default log in TEMP a FIFO without a reader", LOG_IN_TEMP_BY_DEFAULT,
         lambda e: os.mkfifo(e.path("Orvex.log")), "", expect_banner, ini=INI.replace("log_file=orvex.log\n", "")),
    Case("log into a FIFO with a reader", ALL, prepare_log_reader, "", check_log_reader, ini=LOG_INTO_FIFO),
    # Standard error is a pipe here, which the name leads to as a plain
    # open finds it.
    Case("log into /dev/stderr", ALL, lambda e: None, "", check_log_on_standard_error,
         ini=INI.replace("log_file=orvex.log", "log_file=/dev/stderr")),
    Case("log into a FIFO whose reader stops reading", ALL, prepare_stalled_log_reader, MANY_PINGS,
         check_every_pong, ini=LOG_INTO_FIFO),
    Case("a plain log keeps every record", ALL, lambda e: None, MANY_PINGS, check_every_pong_logged),
    Case("a log over the file size limit", ALL, lambda e: None, MANY_PINGS, check_whole_records_under_size_limit,
         file_size_limit=LOG_SIZE_LIMIT),
    Case("save onto a file with two names", ALL, prepare_two_names, SAVE, check_two_names),
    Case("save onto another user's private file", ALL, prepare_foreign_owner, SAVE, check_foreign_owner),
    Case("save beside a dangling <name>.new", ALL, prepare_stale_sibling, SAVE, check_stale_sibling),
    Case("saves over the file size limit", ALL, lambda e: prepare_old_texts(e, "multi.pgn", "single.pgn"),
         LONG_FORCED_GAME + "\nsave_game multi.pgn\nsave_game link2.pgn\nsave_game single.pgn",
         expect_old_text_kept(["multi.pgn", "link2.pgn", "single.pgn"], "link2.pgn"), ini=INI_NO_LOG,
         file_size_limit=SMALL_FILE_LIMIT),
    Case("annotate over the file size limit", ["8.75"],
         lambda e: prepare_old_texts(e, "out.txt", extra={"game.pgn": "Nf3 Nf6 Ng1 Ng8\n"}),
         "annotate game.pgn out.txt 10 -100000", expect_old_text_kept(["out.txt"], "link2.txt"), ini=INI_NO_LOG,
         file_size_limit=SMALL_FILE_LIMIT),
    # Eight records take 132 bytes.
    Case("create_opening_book over the file size limit", ["8.75"],
         lambda e: prepare_old_texts(e, "out.bk", extra={"games.txt": "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6\n" * 3}),
         "create_opening_book games.txt out.bk", expect_old_text_kept(["out.bk"], "link2.bk"), ini=INI_NO_LOG,
         file_size_limit=64),
    Case("save onto a 250-character name", ALL, lambda e: e.write(LONG_NAME, "old\n"),
         SAVE.replace("game.pgn", LONG_NAME), check_long_name),
    Case("save as its owner in a directory it may not write", ALL, prepare_unwritable_directory, SAVE,
         check_saved_in_place, ini=INI_NO_LOG, user=UNPRIVILEGED),
    # The rename over root's file is refused; a file the user may write
    # (even one it may not read) is written in place instead.
    *[Case("save onto root's file of mode %o in a sticky directory" % mode, ALL,
           lambda e, mode=mode: prepare_sticky_directory(e, "game.pgn", "old\n", mode), SAVE,
           expect_sticky_save(mode, saved), ini=INI_NO_LOG, user=UNPRIVILEGED)
      for mode, saved in ((0o666, True), (0o222, True), (0o644, False))],
    *[Case("save onto " + target.what, ALL, lambda e, target=target: target.prepare(e, "game.pgn"), SAVE,
           expect_target_save(target), ini=INI_NO_LOG, user=target.user)
      for target in SAVE_TARGETS],
    *[Case("default log in a sticky TEMP through %s" % what, LOG_IN_TEMP_BY_DEFAULT,
           lambda e, kind=kind: prepare_shared_log(e, "Orvex.log", kind), "",
           expect_no_log_through("Orvex.log", kind), ini=INI_DEFAULT_LOG)
      for what, kind in (("another user's link", "link"), ("another user's file", "file"))],
    Case("default log in a sticky TEMP where it is missing", LOG_IN_TEMP_BY_DEFAULT,
         lambda e: prepare_shared_log(e, "Orvex.log", None), "",
         lambda test, engine, result, release: test.assertIn("pong 9", log_texts(engine, "Orvex.log")),
         ini=INI_DEFAULT_LOG),
    Case("log onto another user's file in a sticky directory", ALL,
         lambda e: prepare_shared_log(e, "orvex.log", "file"), "", expect_no_log_through("orvex.log", "file")),
    Case("annotate short of memory", ALL, prepare_words_file, "annotate words.pgn out.txt 10 0",
         check_short_of_memory, timeout=900, address_space_limit=ADDRESS_SPACE_LIMIT),
]


# Black's third move walks into mate at once.
MATED_GAME = "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n"
# "post" output: depth, score, time, nodes, then the moves.
THINKING_LINE = re.compile(r"^\s*\d+ -?\d+ \d+ \d+ ")

MAKE_TABLES = os.path.join(BIN_DIR, "orvex-make-tables")
MAKE_BOOK = os.path.join(BIN_DIR, "orvex-make-book")
# Every file of the one table that the position below probes: both sides to
# move, raw and compressed.
ROOK_TABLE_FILES = "krk.*"


class HeldAnnotation:
    """annotate of LONG_GAME into out.txt with "post" on, held while it
    writes: its thinking lines fill a pipe cut down to one page, which is
    not read until `release`, so the program stops on its way through the
    game with the file beside out.txt open, however fast or slow the machine
    is. `sibling` waits for that file and returns its name."""

    def __init__(self, engine, preexec=None):
        self.engine = engine
        self.process = subprocess.Popen(
            [engine.program], cwd=engine.directory, env=engine.environment(), stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=preexec)
        fcntl.fcntl(self.process.stdout.fileno(), getattr(fcntl, "F_SETPIPE_SZ", 1031), 4096)
        self.process.stdin.write(b"post\nannotate game.pgn out.txt 10 -100000\n")
        self.process.stdin.flush()

    def sibling(self):
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline:
            found = [n for n in os.listdir(self.engine.directory) if n.startswith("out.txt.") and n.endswith(".new")]
            if found:
                return found[0]
            if self.process.poll() is not None:
                break
            time.sleep(0.01)
        self.process.kill()
        raise AssertionError("no file beside out.txt while annotate wrote")

    def release(self):
        """Lets the annotation finish; its standard output lines."""
        try:
            stdout, _ = self.process.communicate(b"ping 9\nquit\n", timeout=600)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise AssertionError("annotate did not finish")
        return self.process.returncode, stdout.decode(errors="replace").splitlines()


def can_open_as(user, path):
    """Whether `user` can open `path` for reading: tried in a child of this
    process, which needs no program that user may run."""
    child = os.fork()
    if child == 0:
        try:
            become(user)
            os.close(os.open(path, os.O_RDONLY | os.O_NONBLOCK))
            os._exit(0)
        except PermissionError:
            os._exit(1)
        except BaseException:
            os._exit(2)
    _, status = os.waitpid(child, 0)
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 1):
        raise AssertionError("the probe as user %d failed: %d" % (user, code))
    return code == 0


class HostileFilesTest(unittest.TestCase):

    def test_file_beside_is_private_while_annotate_writes(self):
        # Under umask 022 a new file is readable by all: the annotation of a
        # private file must not be, until it has taken that file's place.
        with EngineRun(ini=INI_NO_LOG, files={"game.pgn": LONG_GAME}) as engine:
            require_another_users_reach(engine)
            os.chmod(engine.directory, 0o755)
            engine.write("out.txt", OLD)
            os.chmod(engine.path("out.txt"), 0o600)
            held = HeldAnnotation(engine, preexec=lambda: os.umask(0o022))
            sibling = engine.path(held.sibling())
            mode = stat.S_IMODE(os.stat(sibling).st_mode)
            readable = can_open_as(UNPRIVILEGED, sibling)
            code, lines = held.release()
            self.assertEqual(code, 0)
            self.assertEqual(mode & 0o077, 0, "mode %o" % mode)
            self.assertFalse(readable, "another user opened the file beside")
            self.assertIn("Annotate finished.", lines)
            self.assertEqual(stat.S_IMODE(os.stat(engine.path("out.txt")).st_mode), 0o600)
            self.assertIn("Played move: ", engine.read("out.txt"))
            no_sibling_left(self, engine)

    def test_file_beside_swapped_by_the_directory_owner(self):
        # The rename over the directory owner's out.txt is refused, so the
        # annotation goes into it in place; meanwhile the owner has put a
        # link to the saving user's private file under the name of the file
        # beside. That file must stay as it is, and private.
        with EngineRun(ini=INI_NO_LOG, files={"game.pgn": LONG_GAME}) as engine:
            require_another_users_reach(engine)
            os.chown(engine.directory, SECOND_USER, SECOND_USER)
            os.chmod(engine.directory, 0o1777)
            engine.write("out.txt", OLD)
            os.chown(engine.path("out.txt"), SECOND_USER, SECOND_USER)
            os.chmod(engine.path("out.txt"), 0o666)
            private = engine.path("private")
            os.mkdir(private, 0o700)
            os.chown(private, UNPRIVILEGED, UNPRIVILEGED)
            secret = os.path.join(private, "secret.txt")
            with open(secret, "w") as f:
                f.write("the user's secret\n")
            os.chown(secret, UNPRIVILEGED, UNPRIVILEGED)
            os.chmod(secret, 0o400)
            run_a_copy_of_the_program(engine)
            held = HeldAnnotation(engine, preexec=lambda: become(UNPRIVILEGED))
            sibling = engine.path(held.sibling())
            os.remove(sibling)
            os.symlink(secret, sibling)
            os.lchown(sibling, SECOND_USER, SECOND_USER)
            code, lines = held.release()
            self.assertEqual(code, 0)
            self.assertIn("Annotate finished.", lines)
            annotation = engine.read("out.txt")
            self.assertNotIn("secret", annotation)
            self.assertIn("Played move: ", annotation)
            info = os.stat(secret)
            self.assertEqual((info.st_uid, stat.S_IMODE(info.st_mode)), (UNPRIVILEGED, 0o400))
            with open(secret) as f:
                self.assertEqual(f.read(), "the user's secret\n")

    def test_names_planted_beside_the_target(self):
        # Another user who sees the program's process id plants links, in a
        # directory like /tmp, under every name that the file beside
        # game.pgn could take from that id: the save goes through all the
        # same, and what the links lead to is not touched.
        planted = 1000
        for release in ALL:
            with self.subTest(release=release), EngineRun(ini=INI_NO_LOG, release=release) as engine:
                os.chmod(engine.directory, 0o1777)
                engine.write(VICTIM, OLD)
                with engine.start() as process:
                    process.send("ping 1")
                    process.expect("pong 1")
                    for number in range(planted):
                        link = engine.path("game.pgn.%d-%d.new" % (process.process.pid, number))
                        os.symlink(VICTIM, link)
                        os.lchown(link, UNPRIVILEGED, UNPRIVILEGED)
                    process.send(SAVE)
                    process.send("ping 2")
                    process.expect("pong 2")
                    process.send("quit")
                    self.assertEqual(process.wait(), 0)
                self.assertEqual([line for line in process.received if line.startswith(("The PGN", "Error while"))],
                                 ["The PGN file has been created."])
                self.assertIn("1. e4 e5", engine.read("game.pgn"))
                self.assertEqual(engine.read(VICTIM), OLD)
                links = [n for n in os.listdir(engine.directory) if os.path.islink(engine.path(n))]
                self.assertEqual(len(links), planted)
                self.assertEqual([n for n in os.listdir(engine.directory) if n.endswith(".new") and n not in links],
                                 [], "a file beside left behind")

    def test_program_answers_and_ends_cleanly(self):
        for case in CASES:
            for release in case.releases:
                if release not in ALL:
                    continue
                with self.subTest(case=case.name, release=release), \
                        EngineRun(ini=case.ini, release=release) as engine:
                    finish: Optional[Callable] = case.prepare(engine)
                    if case.user is not None:
                        run_a_copy_of_the_program(engine)
                    commands = (case.commands + "\n" if case.commands else "") + "ping 9\nquit\n"
                    result = engine.run(commands, timeout=case.timeout, preexec=case.preexec())
                    if finish:
                        finish()
                    self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                    self.assertNotIn("terminate called", result.stderr)
                    self.assertNotIn("Sanitizer", result.stderr)
                    self.assertIn("pong 9", result.lines)
                    case.check(self, engine, result, release)

    def test_make_book_onto_files_a_plain_open_writes_or_refuses(self):
        # As save_game: another user's book goes into root's file of mode
        # 666 in a sticky directory in place, the very book root makes beside
        # it, and root's file of mode 644 there is refused and keeps its old
        # text; then the targets a plain open lets through or refuses.
        old = "the old book, kept as it is"

        def sticky(mode):
            def prepare(engine, name):
                prepare_sticky_directory(engine, name, old, mode)

            def check(engine, name, same_as_reference):
                if mode == 0o666:
                    same_as_reference(engine.read_bytes(name))
                else:
                    self.assertEqual(engine.read(name), old)
                check_sticky_target(self, engine, name, mode)
            return prepare, check

        rows = [("root's file of mode %o in a sticky directory" % mode, UNPRIVILEGED, made) + sticky(mode)
                for mode, made in ((0o666, True), (0o644, False))]
        rows += [(target.what, target.user, target.written, target.prepare,
                  lambda engine, name, same, target=target: target.check(self, engine, name, same))
                 for target in SAVE_TARGETS]
        for what, user, made, prepare, check in rows:
            with self.subTest(target=what), EngineRun() as engine:
                finish = prepare(engine, "out.bk")
                engine.write("games.txt", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6\n" * 3)
                os.chmod(engine.path("games.txt"), 0o644)
                reference = subprocess.run([MAKE_BOOK, "games.txt", "reference.bk"], cwd=engine.directory,
                                           capture_output=True, text=True, timeout=60)
                self.assertEqual(reference.returncode, 0, reference)
                reference_book = engine.read_bytes("reference.bk")
                os.remove(engine.path("reference.bk"))
                engine.program = MAKE_BOOK
                if user is not None:
                    run_a_copy_of_the_program(engine)
                result = subprocess.run([engine.program, "games.txt", "out.bk"], cwd=engine.directory,
                                        capture_output=True, text=True, timeout=60,
                                        preexec_fn=None if user is None else lambda: become(user))
                if finish:
                    finish()
                self.assertNotIn("Sanitizer", result.stderr)
                if made:
                    self.assertEqual(result.returncode, 0, result)
                    self.assertIn("8 positions in out.bk", result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result)
                    self.assertEqual(result.stdout.splitlines()[-1:], ["Error while creating the file out.bk."])
                check(engine, "out.bk", lambda book: self.assertEqual(book, reference_book))

    def test_table_files_that_become_fifos(self):
        # Registered at start-up as regular files, then replaced by FIFOs
        # before the first probe: the table counts as missing and the search
        # decides.
        with tempfile.TemporaryDirectory() as tables:
            made = subprocess.run([MAKE_TABLES, tables], capture_output=True, text=True, timeout=1500)
            self.assertEqual(made.returncode, 0, made.stderr)
            for release in ALL:
                with self.subTest(release=release), \
                        EngineRun(ini=INI + "nalimov_database=tb\n", release=release) as engine:
                    shutil.copytree(tables, engine.path("tb"))
                    with engine.start() as process:
                        process.send("ping 1")
                        process.expect("pong 1")
                        for path in glob.glob(os.path.join(engine.path("tb"), ROOK_TABLE_FILES)):
                            os.remove(path)
                            os.mkfifo(path)
                        process.send("post")
                        process.send("setboard 8/8/8/4k3/8/8/8/R3K3 w - - 0 1")
                        process.send("go")
                        # Printed once the move timer runs: "?" cannot come
                        # too early to stop the search.
                        process.expect("Error in Nalimov's databases.")
                        process.send("?")
                        process.expect("move ")
                        # 2.76 ponders by default, and "ping" waits behind
                        # a ponder search that only finding the mate would
                        # end: "force" ends it.
                        process.send("force")
                        process.send("ping 2")
                        process.expect("pong 2")
                        process.send("quit")
                        self.assertEqual(process.wait(), 0, "\n".join(process.stderr_lines[-20:]))
                    # The board display spreads over lines of its own.
                    lines = engine.read("orvex.log").splitlines()
                    self.assertTrue([t for t in lines if t.endswith("3 pieces Nalimov's database found.")], lines)
                    named = [t for t in lines if "krk" in t]
                    self.assertEqual(len(named), 1, lines)
                    self.assertTrue(named[0].endswith("; the table krk is not used."), named[0])

    def test_standard_output_closed(self):
        # The first file opened would take its number: thinking lines meant
        # for the interface would go into the annotation.
        for release in ALL:
            with self.subTest(release=release), \
                    EngineRun(ini=INI.replace("log_file=orvex.log\n", ""), release=release,
                              files={"game.pgn": MATED_GAME}) as engine:
                try:
                    completed = subprocess.run(
                        [engine.program], input=b"xboard\npost\nannotate game.pgn ann.txt 100 0\nquit\n",
                        cwd=engine.directory, env=engine.environment(), stdout=subprocess.DEVNULL,
                        stderr=subprocess.PIPE, preexec_fn=lambda: os.close(1), timeout=120)
                except subprocess.TimeoutExpired:
                    self.fail("the program did not end")
                self.assertEqual(completed.returncode, 0, completed.stderr[-2000:])
                annotation = engine.read("ann.txt")
                self.assertIn("Played move: 3. ... Nf6??", annotation)
                thinking = [line for line in annotation.splitlines() if THINKING_LINE.match(line)]
                self.assertFalse(thinking, "%d thinking lines, the first: %r" % (len(thinking), thinking[:1]))

    def test_interface_that_goes_away(self):
        # Its end of standard output closed: every later answer fails to be
        # written, and the end of standard input still ends the program.
        for release in ALL:
            with self.subTest(release=release), EngineRun(ini=INI, release=release) as engine:
                process = subprocess.Popen([engine.program], cwd=engine.directory, env=engine.environment(),
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                process.stdout.close()
                try:
                    _, stderr = process.communicate(b"ping 1\nforce\ne2e4\nping 2\n", timeout=60)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.communicate()
                    raise AssertionError("the program did not end at the end of its input")
                code, stderr = process.returncode, stderr.decode(errors="replace")
                self.assertEqual(code, 0, stderr[-2000:])
                self.assertNotIn("Sanitizer", stderr)

    def test_standard_output_into_a_size_limited_file(self):
        # The board after every move passes the limit long before the end:
        # what is beyond it is lost, and the program goes on to "quit".
        limit = 4096
        for release in ALL:
            with self.subTest(release=release), EngineRun(ini=INI_NO_LOG, release=release) as engine:
                with open(engine.path("out.txt"), "wb") as out:
                    process = subprocess.Popen(
                        [engine.program], cwd=engine.directory, env=engine.environment(), stdin=subprocess.PIPE,
                        stdout=out, stderr=subprocess.PIPE,
                        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
                    try:
                        _, stderr = process.communicate((LONG_FORCED_GAME + "\nquit\n").encode(), timeout=60)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.communicate()
                        raise AssertionError("the program did not end at quit")
                self.assertEqual(process.returncode, 0, stderr.decode(errors="replace")[-2000:])
                self.assertEqual(os.path.getsize(engine.path("out.txt")), limit)


if __name__ == "__main__":
    unittest.main()
