"""Start-up and shutdown of the programs: banner, log, configuration listing."""

import concurrent.futures
import os
import re
import resource
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, built_releases, has_sanitizer_runtime, parse_log, program_path  # noqa: E402

NALIMOV_DEFAULT = r"C:\Users\Ferol\TB3;C:\Users\Ferol\TB4;C:\Users\Ferol\TB5;D:\TB5"
MEMORY_LINE = re.compile(r"^Total RAM: (\d+)MB, free RAM: (\d+)MB\.$")
PROCESSORS_LINE = re.compile(r"^Number of processors: [1-9]\d*\.$")


def listing(records):
    """The configuration listing: the O records from its title on."""
    texts = [r.text for r in records if r.kind == "O"]
    start = texts.index("Orvex's configuration:")
    end = next(i for i in range(start, len(texts)) if texts[i].startswith("Number of processors: "))
    return texts[start:end + 1]


def check_machine_lines(test, lines):
    """The last three listing lines; returns the lines before them."""
    test.assertEqual(lines[-3], "0 pieces Nalimov's database found.")
    memory = MEMORY_LINE.match(lines[-2])
    test.assertIsNotNone(memory, lines[-2])
    test.assertGreater(int(memory.group(1)), 0)
    test.assertLessEqual(int(memory.group(2)), int(memory.group(1)))
    test.assertRegex(lines[-1], PROCESSORS_LINE)
    return lines[:-3]


class StartupTest(unittest.TestCase):

    def test_quit_in_empty_directory(self):
        with EngineRun() as engine:
            result = engine.run("quit\n")
            self.assertEqual(result.returncode, 0)
            self.assertEqual(len(result.lines), 2, result.stdout)
            self.assertTrue(result.lines[0].startswith("Orvex 8.75 "), result.lines[0])
            self.assertGreater(len(result.lines[0]), len("Orvex 8.75 "))
            self.assertEqual(result.lines[1], "feature done=0")
            self.assertEqual(result.stderr, "")
            # Without log_file there is no log: the directory stays empty.
            self.assertEqual(os.listdir(engine.directory), [])

    def test_every_program_names_itself(self):
        for release in built_releases():
            with self.subTest(release=release), EngineRun(release=release) as engine:
                result = engine.run("quit\n")
                self.assertEqual(result.returncode, 0)
                # The blank matters: "Orvex 5.0 " is not "Orvex 5.22".
                self.assertTrue(result.lines[0].startswith("Orvex %s " % release), result.stdout)
                self.assertEqual(result.lines[1:], ["feature done=0"])

    def test_end_of_input_ends_program(self):
        for text in ["", "xboard\n", "xboard"]:
            with self.subTest(input=text), EngineRun() as engine:
                result = engine.run(text, timeout=30)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.lines[1:], ["feature done=0"])

    def test_crlf_input_line_ends(self):
        with EngineRun() as engine:
            result = engine.run("quit\r\n", timeout=30)
            self.assertEqual(result.returncode, 0)

    def test_log_holds_banner_and_default_listing(self):
        with EngineRun(ini="log_file=orvex.log\n") as engine:
            result = engine.run("quit\n")
            self.assertEqual(result.returncode, 0)
            records = parse_log(engine.read("orvex.log"))

        # Output records repeat standard output exactly, stamped in order.
        self.assertEqual([(r.kind, r.text) for r in records[:2]],
                         [("O", result.lines[0]), ("O", "feature done=0")])
        stamps = [r.stamp for r in records]
        self.assertTrue(all(s is not None for s in stamps))
        self.assertEqual(stamps, sorted(stamps))

        lines = check_machine_lines(self, listing(records))
        self.assertEqual(lines, [
            "Orvex's configuration:",
            "OrvexBook.bk does not exist!",
            "nalimov_database=" + NALIMOV_DEFAULT,
            "log_file=orvex.log",
            "number_of_processors=1",
            "give_up_margin=-30000",
            "transp_size=128",
            "pawns_size=16",
            "level_moves=1",
            "level_time=100",
            "level_increment=0",
            "pondering=easy",
            "opening_book=OrvexBook.bk",
            "use_hints=on",
            "show_detailed_thinking=on",
            "optimize_time=on",
            "beep_after_move=off",
            "claim_time_exceed=on",
            "tell_command=",
        ])
        # Nothing of the listing reaches standard output.
        self.assertNotIn("Orvex's configuration:", result.stdout)

    def test_listing_shows_configured_values(self):
        ini = ("; level_time=1\r\n"
               "level_time=abc\r\n"
               "level_time=7\r\n"
               "Level_Moves=40\r\n"
               "level_increment= 12\r\n"
               "pondering= hard\r\n"
               "number_of_processors=-1\r\n"
               "max_transp_size=0\r\n"
               "=ignored\r\n"
               "opening_book=book.bk\r\n"
               "log_file=run.log\r\n"
               "tell_command=whisper=all\r\n")
        with EngineRun(ini=ini, files={"book.bk": b""}) as engine:
            self.assertEqual(engine.run("quit\n").returncode, 0)
            lines = listing(parse_log(engine.read("run.log")))
        # The book exists and so does Orvex.ini: no missing-file lines.
        self.assertEqual(lines[1], "nalimov_database=" + NALIMOV_DEFAULT)
        for expected in ["log_file=run.log", "level_time=0", "level_moves=1",
                         "level_increment=12", "pondering= hard", "number_of_processors=-1",
                         "transp_size=0", "opening_book=book.bk", "tell_command=whisper=all"]:
            self.assertIn(expected, lines)

    def test_missing_files_are_logged_only(self):
        # 8.75 has no log without Orvex.ini, so the missing-file lines show
        # through 5.22, whose log is on by default (in TEMP).
        if "5.22" not in built_releases():
            self.skipTest("5.22 not built")
        with EngineRun(release="5.22") as engine:
            result = engine.run("quit\n")
            self.assertEqual(result.stdout.count("does not exist"), 0)
            lines = listing(parse_log(engine.read("Orvex.log")))
        self.assertEqual(lines[1:3], ["OrvexBook.bk does not exist!", "Orvex.ini does not exist!"])
        self.assertIn("log_file=" + os.path.join(engine.directory, "Orvex.log"), lines)

    def test_existing_log_is_appended(self):
        with EngineRun(ini="log_file=orvex.log\n", files={"orvex.log": "earlier run\n"}) as engine:
            engine.run("quit\n")
            text = engine.read("orvex.log")
        self.assertTrue(text.startswith("earlier run\nO: ("), text[:40])


class OlderReleaseListingTest(unittest.TestCase):
    """The listing and the record format follow the release."""

    def run_release(self, release, ini="log_file=orvex.log\n"):
        if release not in built_releases():
            self.skipTest(release + " not built")
        with EngineRun(ini=ini, release=release) as engine:
            self.assertEqual(engine.run("quit\n").returncode, 0)
            return parse_log(engine.read("orvex.log"))

    def test_751(self):
        records = self.run_release("7.51")
        self.assertTrue(all(r.stamp is not None for r in records))
        lines = check_machine_lines(self, listing(records))
        self.assertNotIn("number_of_processors=1", lines)
        self.assertIn("transp_size=128", lines)

    def test_615_to_470_size_tables_by_entries(self):
        for release in ["6.15", "5.22", "5.0", "4.7"]:
            if release not in built_releases():
                continue
            with self.subTest(release=release):
                records = self.run_release(release)
                # No time stamps before 7.51.
                self.assertTrue(all(r.stamp is None for r in records))
                lines = listing(records)
                self.assertIn("transp_size=3145727", lines)
                self.assertIn("pawns_size=196607", lines)
                self.assertIn("number_of_processors=1", lines)
                self.assertEqual(any(l.startswith("tell_command=") for l in lines),
                                 release in ("6.15", "5.22"))
                self.assertEqual("OrvexBook.bk does not exist!" in lines,
                                 release in ("6.15", "5.22"))
                self.assertEqual("hints=1" in lines, release == "4.7")
                self.assertEqual("use_hints=on" in lines, release != "4.7")

    def test_276_order(self):
        lines = check_machine_lines(self, listing(self.run_release("2.76")))
        self.assertEqual(lines, [
            "Orvex's configuration:",
            "nalimov_database=",
            "transp_size=3145727",
            "pawns_size=196607",
            "level_moves=0",
            "level_time=5",
            "level_increment=0",
            "pondering=hard",
            "give_up_margin=-30000",
            "log_file=orvex.log",
            "opening_book=",
            "use_hints=on",
            "show_detailed_thinking=on",
        ])


# No hints and no book, so that the move comes from a search; pondering
# off, so that the program waits for the next line once it has moved.
SEARCHING = "use_hints=off\nopening_book=none.bk\npondering=off\n"
# 6.15 searches with its main thread and three extra threads.
FOUR_THREADS = SEARCHING + "number_of_processors=4\n"
# A refusal for want of memory, whatever ran short.
SHORT_OF_MEMORY = r"^Orvex \S+ cannot start: there is not enough memory for it\.$"


def releases_outside_sanitizers(test, why):
    releases = built_releases()
    if any(has_sanitizer_runtime(program_path(release)) for release in releases):
        test.skipTest(why)
    return releases


class MemoryLimitTable:
    """Under a memory limit (LIMIT, in 8 MB steps) the hash tables shrink
    until they leave room for the threads and the engine: the program starts
    and plays, or, where even that room is not there, says that memory is
    short and ends with status 1. Never a signal, and no limit at which it
    refuses above one at which it starts."""

    LIMIT = None  # the resource limited
    LIMITS_MB = range(16, 265, 8)
    STARTS_FROM_MB = None  # every release starts with its default settings from here on
    # The stack size limit is fixed, so that what is tried does not depend
    # on the shell the suite runs from.
    STACK_LIMIT = 8 << 20

    def limited(self, megabytes):
        size = megabytes << 20

        def in_child():
            resource.setrlimit(resource.RLIMIT_STACK, (self.STACK_LIMIT, self.STACK_LIMIT))
            resource.setrlimit(self.LIMIT, (size, size))
        return in_child

    def releases(self):
        return releases_outside_sanitizers(self, "a sanitizer build cannot run under a memory limit")

    def starting_limits(self, release, ini=None):
        started = []
        for megabytes in self.LIMITS_MB:
            with self.subTest(release=release, megabytes=megabytes), EngineRun(ini=ini, release=release) as engine:
                result = engine.run("ping 1\nquit\n", preexec=self.limited(megabytes))
                self.assertIn(result.returncode, (0, 1), result.stderr[-1000:])
                self.assertNotIn("terminate called", result.stderr)
                if result.returncode == 0:
                    self.assertIn("pong 1", result.lines)
                    started.append(megabytes)
                else:
                    self.assertRegex(result.stderr, SHORT_OF_MEMORY)
        return started

    def test_every_release_starts_or_refuses_and_never_dies_by_a_signal(self):
        for release in self.releases():
            started = self.starting_limits(release)
            with self.subTest(release=release):
                self.assertTrue(started)
                # Once it starts, it starts under every larger limit.
                self.assertEqual(started, [mb for mb in self.LIMITS_MB if mb >= started[0]])
                self.assertLessEqual(started[0], self.STARTS_FROM_MB)

    def test_a_search_under_the_limit_still_moves(self):
        # 6.15 wants three extra search threads; those that do not fit are
        # done without.
        for release, ini in (("8.75", SEARCHING), ("6.15", FOUR_THREADS)):
            if release not in self.releases():
                continue
            for megabytes in self.starting_limits(release, ini):
                with self.subTest(release=release, megabytes=megabytes), \
                        EngineRun(ini=ini, release=release) as engine, \
                        engine.start(preexec=self.limited(megabytes)) as process:
                    # Half a second left on the clock: a short search.
                    for line in ("time 50", "otim 50", "go"):
                        process.send(line)
                    process.expect("move ", timeout=120)
                    process.send("ping 1")
                    process.expect("pong 1")
                    process.send("quit")
                    self.assertEqual(process.wait(60), 0, "\n".join(process.stderr_lines[-20:]))


class AddressSpaceLimitTest(MemoryLimitTable, unittest.TestCase):
    LIMIT = resource.RLIMIT_AS
    STARTS_FROM_MB = 96


class DataLimitTest(MemoryLimitTable, unittest.TestCase):
    """The data-segment limit counts the thread stacks and the heap but not
    the main thread's stack: the room held back for the threads must count
    against it too."""
    LIMIT = resource.RLIMIT_DATA
    STARTS_FROM_MB = 16


class StackLimitTest(unittest.TestCase):
    """The main thread's stack may grow to the stack size limit only, and a
    search deeper than that would end the program by a signal: it starts
    only where its deepest search fits, raising a smaller soft limit where
    the hard limit allows. The threads it starts get the stacks they need
    whatever the limit."""

    # The last two are for the sanitizer builds, whose frames are larger.
    LIMITS_KB = (32, 64, 96, 128, 160, 192, 256, 512, 1024, 2048, 4096)
    # A pawn ending whose search soon runs as deep as the release lets it.
    PAWN_ENDING = "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1"
    CASES = (("8.75", SEARCHING), ("6.15", FOUR_THREADS), ("2.76", SEARCHING))
    # Only the hard limit can stop it.
    REFUSAL = re.compile(r"^Orvex \S+ cannot start: its stack limit is (\d+) KB and it needs (\d+) KB\.$")

    def search(self, release, ini, soft, hard):
        """Searches the pawn ending for about four seconds under the stack
        size limit (soft, hard); returns the exit status and what was told on
        standard error."""
        def in_child():
            resource.setrlimit(resource.RLIMIT_STACK, (soft, hard))
        with EngineRun(ini=ini, release=release) as engine, engine.start(preexec=in_child) as process:
            try:
                # Four seconds for the move, whatever the release's time rules.
                for line in ("new", "force", "setboard " + self.PAWN_ENDING, "level 1 0 0", "time 800", "go"):
                    process.send(line)
                while True:
                    line = process.read_line(timeout=300)
                    if line is None or line.startswith("move "):
                        break
                if line is not None:
                    process.send("quit")
            except BrokenPipeError:
                pass  # it has ended already
            return process.wait(60), process.stderr_lines

    def outcomes(self, release, ini, limits):
        """Searches under each (soft, hard) stack size limit, all at once;
        returns whether it moved under each, in order. Where it did not, it
        must have refused, saying what it needs."""
        with concurrent.futures.ThreadPoolExecutor(len(limits)) as pool:
            results = list(pool.map(lambda limit: self.search(release, ini, *limit), limits))
        moved = []
        for (soft, hard), (code, stderr) in zip(limits, results):
            shown_hard = "unlimited" if hard == resource.RLIM_INFINITY else hard >> 10
            with self.subTest(release=release, soft=soft >> 10, hard=shown_hard):
                self.assertIn(code, (0, 1), stderr[-20:])
                if code == 1:
                    self.assertEqual(len(stderr), 1, stderr)
                    match = self.REFUSAL.match(stderr[0])
                    self.assertIsNotNone(match, stderr)
                    self.assertEqual(int(match.group(1)) << 10, hard)
                    self.assertGreater(int(match.group(2)) << 10, hard)
            moved.append(code == 0)
        return moved

    def cases(self):
        return [(release, ini) for release, ini in self.CASES if release in built_releases()]

    def test_a_stack_limit_it_may_raise_never_stops_it(self):
        hard = resource.getrlimit(resource.RLIMIT_STACK)[1]
        if hard != resource.RLIM_INFINITY:
            self.skipTest("the suite runs under a hard stack size limit")
        for release, ini in self.cases():
            moved = self.outcomes(release, ini, [(kb << 10, hard) for kb in self.LIMITS_KB])
            with self.subTest(release=release):
                self.assertTrue(all(moved), moved)

    def test_a_hard_stack_limit_moves_or_refuses_with_no_gap(self):
        for release, ini in self.cases():
            moved = self.outcomes(release, ini, [(kb << 10, kb << 10) for kb in self.LIMITS_KB])
            with self.subTest(release=release):
                self.assertIn(True, moved)
                # From the first limit at which it moves, it moves at every one.
                self.assertNotIn(False, moved[moved.index(True):], moved)

    def test_a_large_stack_limit_leaves_the_threads_room_under_an_address_space_limit(self):
        # Threads started with the default stack would each take the whole
        # stack size limit, as much as the address-space limit.
        releases = releases_outside_sanitizers(self, "a sanitizer build cannot run under an address-space limit")

        def in_child():
            resource.setrlimit(resource.RLIMIT_STACK, (1 << 30, 1 << 30))
            resource.setrlimit(resource.RLIMIT_AS, (512 << 20, 512 << 20))
        for release, ini in (("8.75", SEARCHING), ("6.15", FOUR_THREADS)):
            if release not in releases:
                continue
            with self.subTest(release=release), EngineRun(ini=ini, release=release) as engine, \
                    engine.start(preexec=in_child) as process:
                process.send("ping 1")
                process.expect("pong 1")
                for line in ("time 50", "otim 50", "go"):
                    process.send(line)
                process.expect("move ", timeout=120)
                process.send("quit")
                self.assertEqual(process.wait(60), 0, "\n".join(process.stderr_lines[-20:]))


if __name__ == "__main__":
    unittest.main()
