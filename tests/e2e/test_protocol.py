"""Protocol conversation of the real program: the input thread, the line
queue and the command loop seen from the interface's side."""

import os
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, built_releases, parse_log  # noqa: E402

FEATURES = [
    'feature myname="Orvex 8.75"',
    "feature setboard=1",
    "feature ping=1",
    "feature usermove=1",
    "feature ics=1",
    "feature analyze=1",
    "feature done=1",
]

START_FEN = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def last_fen(result):
    """The FEN line of the last board display."""
    return [line for line in result.lines if line.startswith("setboard ")][-1]


def check_sanitizers(stderr):
    """A sanitizer build reports races and memory errors on standard error."""
    if "Sanitizer" in stderr:
        raise AssertionError("sanitizer report:\n" + stderr)


def run(text, ini=None, timeout=30):
    with EngineRun(ini=ini) as engine:
        result = engine.run(text, timeout=timeout)
    check_sanitizers(result.stderr)
    return result


class FeatureListTest(unittest.TestCase):
    def test_protover_2_gives_the_seven_features_in_order(self):
        result = run("xboard\nprotover 2\nping 7\nquit\n")
        self.assertEqual(result.returncode, 0)
        lines = result.lines
        self.assertTrue(lines[0].startswith("Orvex 8.75"), lines)
        self.assertEqual(lines[1], "feature done=0")
        self.assertEqual(lines[2:], FEATURES + ["pong 7"])

    def test_other_protocol_versions_get_no_answer(self):
        for version in ["1", "3", "two"]:
            with self.subTest(version=version):
                result = run("xboard\nprotover %s\nping 1\nquit\n" % version)
                self.assertEqual(result.lines[2:], ["pong 1"])


class ReleaseFeatureTest(unittest.TestCase):
    # Analysis came with 8.32, the internet-server commands with 5.22.
    def test_each_release_announces_what_it_has(self):
        for release in built_releases():
            code = int(release.replace(".", "").ljust(3, "0"))
            with self.subTest(release=release):
                with EngineRun(release=release) as engine:
                    result = engine.run("xboard\nprotover 2\nexit\ncomputer\nquit\n")
                check_sanitizers(result.stderr)
                expected = ['feature myname="Orvex %s"' % release, "feature setboard=1",
                            "feature ping=1", "feature usermove=1"]
                if code >= 522:
                    expected.append("feature ics=1")
                if code >= 832:
                    expected.append("feature analyze=1")
                self.assertEqual(result.lines[2:], expected + ["feature done=1"])
                console = EngineRun(release=release)
                with console:
                    lines = console.run("exit\ncomputer\nquit\n").lines
                self.assertEqual("Bad command: exit" in lines, code < 832)
                self.assertEqual("Bad command: computer" in lines, code < 522)


class CommandTest(unittest.TestCase):
    def test_ping_answers_in_every_mode(self):
        for first in ["xboard\n", ""]:
            with self.subTest(xboard=bool(first)):
                result = run(first + "ping 42\nping -3\nping x\nquit\n")
                self.assertEqual([l for l in result.lines if l.startswith("pong")],
                                 ["pong 42", "pong -3", "pong 0"])

    BAD_COMMANDS = [
        "level 40 5",
        "ping",
        "xboard",  # only the first line can be "xboard"
        "setboard 8/8/8/8/8/8/8/8 w - -",  # seven words are needed
        "ping  1",  # two blanks make an empty word
        "usermove e2e4 e7e5",
        "frobnicate",
    ]

    def test_bad_commands_are_reported_on_the_console_only(self):
        text = "".join(line + "\n" for line in self.BAD_COMMANDS) + "ping 9\nquit\n"
        console = run("display\n" + text).lines
        for line in self.BAD_COMMANDS:
            self.assertIn("Bad command: " + line, console)
        xboard = run("xboard\n" + text, ini="log_file=orvex.log\n")
        self.assertFalse([l for l in xboard.lines if l.startswith("Bad command")], xboard.lines)
        self.assertIn("pong 9", xboard.lines)

    def test_bad_commands_still_reach_the_log_in_xboard_mode(self):
        with EngineRun(ini="log_file=orvex.log\n") as engine:
            check_sanitizers(engine.run("xboard\nlevel 40 5\nquit\n").stderr)
            records = parse_log(engine.read("orvex.log"))
        self.assertIn(("O", "Bad command: level 40 5"), [(r.kind, r.text) for r in records])

    def test_bad_moves_are_reported_in_every_mode(self):
        for first in ["xboard\n", ""]:
            with self.subTest(xboard=bool(first)):
                result = run(first + "force\nusermove e2e5\ne2e5\ne7e5\nusermove e2e4x\nquit\n")
                bad = [l for l in result.lines if l.startswith("Bad move")]
                self.assertEqual(bad, ["Bad move: e2e5", "Bad move: e2e5", "Bad move: e7e5",
                                       "Bad move: e2e4x"])

    def test_only_legal_moves_are_played(self):
        # White: Ke1, Be2 pinned by the rook on e8; a7 pawn ready to promote.
        fen = "setboard 4r2k/P7/8/8/8/8/4B3/4K3 w - - 0 1"
        cases = [
            ("e2d3", "Bad move: e2d3"),   # the pinned bishop would expose the king
            ("a7a8", "Bad move: a7a8"),   # a promotion needs its piece letter
            ("e1e0", "Bad command: e1e0"),  # no coordinate move at all
        ]
        for move, expected in cases:
            with self.subTest(move=move):
                result = run("force\n%s\n%s\ndisplay\nquit\n" % (fen, move))
                self.assertIn(expected, result.lines)
                self.assertEqual(last_fen(result), fen, "the position must not change")
        result = run("force\n%s\na7a8q\nquit\n" % fen)
        self.assertEqual(last_fen(result), "setboard Q3r2k/8/8/8/8/8/4B3/4K3 b - - 0 1")

    def test_setboard_with_a_bad_position_keeps_the_old_one(self):
        result = run("force\nsetboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1\n"
                     "display\nquit\n")
        self.assertIn("Bad command: setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
                      result.lines)
        self.assertEqual(last_fen(result), START_FEN)

    def test_time_and_clock_commands_only_set_fields(self):
        result = run("xboard\nlevel 40 5 0\ntime 6000\ntime 1 30\notim 1 30\nics -\nics fics\n"
                     "computer\nhard\neasy\npost\nnopost\nping 3\nquit\n")
        self.assertEqual(result.lines[2:], ["pong 3"])

    def test_otim_claims_a_win_when_the_opponents_flag_falls(self):
        # After "new" the engine plays black.
        result = run("xboard\nnew\notim 2\notim 1\nwhite\nblack\notim 0\nquit\n")
        self.assertEqual(result.lines[2:], ["0-1 {Time exceeded}", "1-0 {Time exceeded}"])
        result = run("xboard\notim -5\nquit\n", ini="claim_time_exceed=off\n")
        self.assertEqual(result.lines[2:], [])


class RefusedSetboardTest(unittest.TestCase):
    """A position the engine does not take, set by an interface: it is told,
    and until it sets one that is taken, or starts a new game, the engine
    plays and analyses nothing of the position it still holds."""

    REFUSED = [
        "setboard 4k3/8/8/8/8/8/8/RNBQKBNP w - - 0 1",  # a pawn on the first rank
        "setboard 8/8/8/8/8/8/8/K7 w - - 0 1",  # no black king
        "setboard 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",  # the side not to move in check
        "setboard 4k3/8/8/8/8/8/4K3 w - - 0 1",  # seven ranks
        "setboard 4k3/8/8/8/8/8/8/4K3 w - -",  # four fields
    ]
    TOLD = "tellusererror Illegal position"
    # White's only move is to take the queen.
    ONLY_MOVE = "setboard k7/8/8/8/8/8/1q6/K7 w - - 0 1"
    THINKING = re.compile(r"^ *\d+ -?\d+ \d+ \d+ ")

    @staticmethod
    def until_pong(process, number, timeout=60):
        process.send("ping %d" % number)
        lines = []
        while True:
            line = process.read_line(timeout)
            if line is None or line == "pong %d" % number:
                return lines
            lines.append(line)

    def test_nothing_is_played_until_a_new_game_or_a_position_that_is_taken(self):
        for release in built_releases():
            for refused in self.REFUSED:
                with self.subTest(release=release, position=refused), EngineRun(release=release) as engine:
                    with engine.start() as process:
                        for line in ["xboard", "protover 2", "new", "force", refused, "go", "usermove e2e4", "go"]:
                            process.send(line)
                        lines = self.until_pong(process, 1)
                        self.assertEqual([l for l in lines if l.startswith(("tellusererror", "Bad move"))],
                                         [self.TOLD, "Bad move: e2e4"])
                        self.assertFalse([l for l in lines if l.startswith("move ")], lines)
                        process.send(self.ONLY_MOVE)
                        process.send("go")
                        self.assertEqual(process.expect("move "), "move a1b2")
                        process.send(refused)
                        process.send("new")
                        process.send("go")
                        self.assertEqual(process.expect(("tellusererror", "move ")), self.TOLD)
                        self.assertRegex(process.expect("move "), r"^move [a-h][1-8][a-h][1-8]$")
                        process.send("quit")
                        self.assertEqual(process.wait(30), 0)
                        check_sanitizers("\n".join(process.stderr_lines))

    def test_a_refusal_stops_the_analysis_until_a_position_is_taken(self):
        for release in [r for r in built_releases() if r in ("8.75", "8.32")]:
            with self.subTest(release=release), EngineRun(release=release) as engine:
                with engine.start() as process:
                    for line in ["xboard", "protover 2", "post",
                                 "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                                 "analyze"]:
                        process.send(line)
                    while not self.THINKING.match(process.read_line(60) or ""):
                        pass
                    process.send(self.REFUSED[0])
                    process.expect(self.TOLD)
                    # A move of the old position is no move now, and starts
                    # no analysis of it: the ping is answered at once.
                    process.send("usermove f1b5")
                    lines = self.until_pong(process, 1)
                    self.assertEqual(lines, ["Bad move: f1b5"])
                    # A position that is taken is analysed.
                    process.send("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1")
                    while not re.match(r"^ *\d+ -?\d+ \d+ \d+ 1\. [RK]", process.read_line(60) or ""):
                        pass
                    process.send("exit")
                    self.until_pong(process, 2)
                    process.send("quit")
                    self.assertEqual(process.wait(30), 0)
                    check_sanitizers("\n".join(process.stderr_lines))

    def test_the_console_only_hears_of_a_bad_command(self):
        for release in built_releases():
            with self.subTest(release=release), EngineRun(release=release) as engine:
                result = engine.run("force\n%s\ne2e4\ndisplay\nquit\n" % self.REFUSED[0])
                check_sanitizers(result.stderr)
                self.assertIn("Bad command: " + self.REFUSED[0], result.lines)
                self.assertNotIn(self.TOLD, result.lines)
                self.assertEqual(last_fen(result), "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1")


class InputTest(unittest.TestCase):
    def test_empty_input_ends_the_program_at_once(self):
        # Measured against runs told to "quit", so that a slow start (a
        # sanitizer build, a busy machine) does not count against it; the
        # quickest of three runs each, so that one run held up by a load
        # peak does not either.
        def timed(text):
            with EngineRun() as engine:
                started = time.monotonic()
                result = engine.run(text, timeout=30)
                check_sanitizers(result.stderr)
                self.assertEqual(result.returncode, 0)
                return time.monotonic() - started

        with_quit = []
        without_quit = []
        for _ in range(3):
            with_quit.append(timed("quit\n"))
            without_quit.append(timed(""))
        self.assertLess(min(without_quit), min(with_quit) + 1.0)

    def test_end_of_input_without_quit_ends_the_program(self):
        result = run("xboard\nping 5\n")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.lines[2:], ["pong 5"])

    def test_crlf_line_ends_are_accepted(self):
        result = run("xboard\r\nprotover 2\r\nping 3\r\nquit\r\n")
        self.assertEqual(result.lines[2:], FEATURES + ["pong 3"])

    def test_a_very_long_line_is_read_whole(self):
        result = run("xboard\n" + "x" * 5000 + "\nping 1\nquit\n")
        self.assertEqual(result.lines[2:], ["pong 1"])

    @staticmethod
    def run_with_line(line_bytes):
        """Runs the program on "setboard " plus `line_bytes` x's as one line,
        then "ping 1": (exit code, output lines, standard error, its own
        peak resident size in bytes)."""
        chunk = b"x" * (1 << 20)
        # Small tables, so that the program's own size stays small beside
        # the line's.
        with EngineRun(ini="max_transp_size=8\ntransp_size=262143\n") as engine:
            process = subprocess.Popen([engine.program], cwd=engine.directory, env=engine.environment(),
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            output = {}

            def feed():
                try:
                    process.stdin.write(b"setboard ")
                    left = line_bytes
                    while left > 0:
                        process.stdin.write(chunk[:min(left, len(chunk))])
                        left -= len(chunk)
                    process.stdin.write(b"\nping 1\nquit\n")
                    process.stdin.close()
                except BrokenPipeError:
                    pass

            def drain(name, stream):
                output[name] = stream.read()
                stream.close()

            threads = [threading.Thread(target=feed, daemon=True),
                       threading.Thread(target=drain, args=("out", process.stdout), daemon=True),
                       threading.Thread(target=drain, args=("err", process.stderr), daemon=True)]
            for thread in threads:
                thread.start()
            # Reaped here so that its own peak resident size can be read.
            deadline = time.monotonic() + 600
            while True:
                pid, status, usage = os.wait4(process.pid, os.WNOHANG)
                if pid:
                    break
                if time.monotonic() > deadline:
                    process.kill()
                    raise AssertionError("the program did not end")
                time.sleep(0.05)
            for thread in threads:
                thread.join(60)
            process.returncode = os.waitstatus_to_exitcode(status)
        stderr = output.get("err", b"").decode(errors="replace")
        lines = output.get("out", b"").decode(errors="replace").splitlines()
        return process.returncode, lines, stderr, usage.ru_maxrss * 1024

    def test_an_overlong_line_takes_bounded_memory_and_is_one_bad_command(self):
        # 300 MB in one line: read and dropped but for its beginning, and
        # answered once, showing only that beginning; the next line is
        # handled as usual. Its memory is weighed against a run with a
        # short line, so that what a sanitizer build adds does not count.
        _, _, _, usual_peak = self.run_with_line(1000)
        code, lines, stderr, peak = self.run_with_line(300 << 20)
        check_sanitizers(stderr)
        self.assertEqual(code, 0, stderr[-2000:])
        self.assertLess(peak - usual_peak, 64 << 20,
                        "peak resident size %d MB, %d MB with a short line" % (peak >> 20, usual_peak >> 20))
        bad = [line for line in lines if line.startswith("Bad command: ")]
        self.assertEqual(len(bad), 1, [line[:100] for line in bad])
        self.assertTrue(bad[0].startswith("Bad command: setboard xxx"), bad[0][:100])
        self.assertLess(len(bad[0]), 200)
        self.assertIn("pong 1", lines)

    def test_the_line_end_does_not_count_toward_the_longest_line(self):
        # The longest line kept whole, and one character more, each sent
        # with LF and with CR LF: the CR must not push a line over.
        for length, whole in ((16384, True), (16385, False)):
            line = "x" * length
            with self.subTest(length=length):
                result = run(line + "\n" + line + "\r\nping 1\nquit\n")
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                bad = [answer for answer in result.lines if answer.startswith("Bad command: ")]
                self.assertEqual(len(bad), 2, [answer[:100] for answer in bad])
                self.assertEqual(bad[0], bad[1], "the CR LF line was answered apart from the LF line")
                expected = "Bad command: " + (line if whole else line[:80] + "...")
                self.assertEqual(bad[0], expected, bad[0][:100])
                self.assertIn("pong 1", result.lines)

    def test_a_flood_of_lines_is_answered_completely_and_in_order(self):
        count = 2000
        result = run("xboard\n" + "".join("ping %d\n" % i for i in range(count)) + "quit\n")
        self.assertEqual(result.lines[2:], ["pong %d" % i for i in range(count)])
        self.assertNotIn("CQueue is full", result.stderr)

    def test_interrupt_signal_is_ignored(self):
        with EngineRun() as engine:
            with engine.start() as process:
                process.send("xboard")
                process.send("ping 1")
                process.expect("pong 1")
                process.process.send_signal(signal.SIGINT)
                time.sleep(0.2)
                process.send("ping 2")
                process.expect("pong 2")
                process.send("quit")
                self.assertEqual(process.wait(10), 0)
                check_sanitizers("\n".join(process.stderr_lines))


class QuitTest(unittest.TestCase):
    # 100 minutes for the game: a search that ignored the quit would take
    # more than three minutes for its first move.
    SLOW = "level 0 100 0\n"

    def run_quickly(self, text, ini=None):
        with EngineRun(ini=ini) as engine:
            started = time.monotonic()
            result = engine.run(text, timeout=60)
            elapsed = time.monotonic() - started
        check_sanitizers(result.stderr)
        self.assertEqual(result.returncode, 0)
        self.assertLess(elapsed, 20, "a search went on after quit")
        return result

    def test_quit_read_early_stops_every_later_search(self):
        # The input thread reads all lines at once, so quit is requested
        # before the first search starts; "new" must not forget it.
        self.run_quickly("xboard\n" + self.SLOW + "go\nnew\ngo\nquit\n")

    # No hints and no book, so that "go" and "analyze" search: the built-in
    # hints answer the initial position at once.
    SEARCHING = "use_hints=off\nopening_book=none.bk\n"
    THINKING = re.compile(r"^\.* *\d+ -?\d+ \d+ \d+ ")
    # A quiet middle game whose search of 2.5 s leaves a reply to ponder on.
    MIDDLE_GAME = "setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9"

    def wait_for_thinking(self, process):
        while not self.THINKING.match(process.read_line(60) or "end of output"):
            pass

    def test_quit_stops_a_running_search_and_pondering(self):
        cases = [
            ("a game search", "", [self.SLOW.strip(), "go"]),
            ("pondering", "pondering=hard\n", [self.MIDDLE_GAME, "level 0 1 0", "otim 6000", "go"]),
            ("an analysis", "", [self.SLOW.strip(), "analyze"]),
        ]
        for name, ini, commands in cases:
            with self.subTest(case=name), EngineRun(ini=self.SEARCHING + ini) as engine, \
                    engine.start() as process:
                for line in commands:
                    process.send(line)
                if name == "pondering":
                    process.expect_ponder_start(self, 60)
                # Quit once the search shows that it runs: the game search
                # would take minutes, the ponder search and the analysis
                # would never end by themselves.
                self.wait_for_thinking(process)
                process.send("quit")
                self.assertEqual(process.wait(20), 0)
                check_sanitizers("\n".join(process.stderr_lines))


class PonderTest(unittest.TestCase):
    MIDDLEGAME = "setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9"

    def test_empty_line_plays_the_predicted_reply_once(self):
        with EngineRun(ini="pondering=hard\nlog_file=orvex.log\n") as engine:
            with engine.start() as process:
                for line in ["force", self.MIDDLEGAME, "level 0 1 0", "go"]:
                    process.send(line)
                process.expect_ponder_start(self)
                # Two empty lines: only the first stands for the reply.
                process.send("")
                process.send("")
                answer = process.expect("move ")
                process.send("quit")
                self.assertEqual(process.wait(20), 0)
                check_sanitizers("\n".join(process.stderr_lines))
            log = engine.read("orvex.log")
        # The board diagrams span several log lines: pick the I records only.
        taken = re.findall(r"^I: \(\d+\) (.*)$", log, re.MULTILINE)
        self.assertEqual(len(taken), 6, taken)  # four commands, one reply, quit
        self.assertRegex(taken[4], r"^[a-h][1-8][a-h][1-8][qrbn]?$")
        self.assertNotIn("Bad move", "\n".join(process.received))
        self.assertTrue(answer.startswith("move "))


class LogTest(unittest.TestCase):
    def test_read_input_and_output_records_come_in_order(self):
        with EngineRun(ini="log_file=orvex.log\n") as engine:
            check_sanitizers(engine.run("xboard\nprotover 2\nping 4\nquit\n").stderr)
            records = parse_log(engine.read("orvex.log"))
        stamps = [r.stamp for r in records]
        self.assertEqual(stamps, sorted(stamps))
        traffic = [(r.kind, r.text) for r in records if r.kind in "RI" or r.text.startswith("pong")]
        # The input thread reads (R) each line before the command loop takes
        # it (I); the answer (O) follows its command.
        def position(item):
            return traffic.index(item)
        for line in ["xboard", "protover 2", "ping 4", "quit"]:
            self.assertLess(position(("R", line)), position(("I", line)))
        self.assertLess(position(("I", "ping 4")), position(("O", "pong 4")))
        self.assertLess(position(("I", "protover 2")), position(("I", "ping 4")))


if __name__ == "__main__":
    unittest.main()
