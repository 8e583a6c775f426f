"""The engine's side of a game, seen from the console and the log: the time
it allots, the results it announces, resignation, time claims, pondering,
and stopping a search or an analysis."""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun  # noqa: E402

# No book and no built-in hints, so that every "go" searches; a small table
# keeps start-up quick.
BASE_INI = "log_file=orvex.log\nuse_hints=off\nopening_book=no-such-book.bk\nmax_transp_size=8\n"

RESULT_TEXTS = ("1-0 {", "0-1 {", "1/2-1/2 {")

# White to move has exactly one legal move, b4-b5: the queen on c2 takes
# every square of the king on a1. The engine answers at once, so the
# allotment shows without waiting for it.
ONE_REPLY = "setboard 7k/8/8/8/1P6/8/2q5/K7 w - - 0 1"


def check_sanitizers(stderr_lines):
    text = "\n".join(stderr_lines)
    if "Sanitizer" in text:
        raise AssertionError("sanitizer report:\n" + text)


class Conversation:
    """A running engine in a scratch directory, with its log at hand."""

    def __init__(self, ini_extra="", console=True):
        self.run = EngineRun(ini=BASE_INI + ini_extra)
        self.process = None
        self.console = console

    def __enter__(self):
        self.process = self.run.start().__enter__()
        if not self.console:
            self.process.send("xboard")
        return self

    def __exit__(self, *exc):
        try:
            if self.process.process.poll() is None:
                self.process.send("quit")
                self.process.wait(30)
            check_sanitizers(self.process.stderr_lines)
        finally:
            self.process.__exit__(*exc)
            self.run.__exit__(*exc)
        return False

    def send(self, *lines):
        for line in lines:
            self.process.send(line)

    def expect(self, prefix, timeout=60):
        return self.process.expect(prefix, timeout)

    def lines_until_pong(self, number, timeout=60):
        """Every output line up to the answer to "ping number" (excluded)."""
        start = len(self.process.received)
        self.send("ping %d" % number)
        self.expect("pong %d" % number, timeout)
        return self.process.received[start:-1]

    def log_lines(self):
        """The texts of the log's records (board diagrams span lines)."""
        return [line.split(") ", 1)[1] for line in self.run.read("orvex.log").splitlines()
                if re.match(r"^[RIO]: \(-?\d+\) ", line)]


def moves_in(lines):
    """The engine's "move" lines without the console's arrows."""
    return [" ".join(line.split()[:2]) for line in lines if line.startswith("move ")]


def results_in(lines):
    return [line for line in lines if line.startswith(RESULT_TEXTS)]


class AllotmentTest(unittest.TestCase):
    # (set-up lines, expected allotment in ms). The clocks in seconds come
    # from "level" (own clock = base time) or "time"/"otim" (centiseconds).
    CASES = [
        ("40 moves in 5 min, first move", ["level 40 5 0"], 7317),
        ("sudden death 300 s", ["level 0 5 0"], 10000),
        ("sudden death, opponent has 600 s", ["level 0 5 0", "otim 60000"], 5000),
        ("sudden death, 50 s left", ["level 0 5 0", "time 5000"], 833),
        ("increment 2 s, 20 s left", ["level 0 5 2", "time 2000"], 2000),
        ("increment 2 s, 20 s left, pondering", ["level 0 5 2", "hard", "time 2000"], 2000),
        ("increment 2 s, 10 s left", ["level 0 5 2", "time 1000"], 1000),
        ("increment 2 s, 60 s left, pondering", ["level 0 5 2", "hard", "time 6000"], 4500),
        # Clocks the interface should never send still give a short search.
        ("own clock below zero", ["level 0 5 0", "time -100"], 20),
        ("opponent clock below zero", ["level 0 5 0", "otim -500"], 10000),
        ("no time at all", ["level 0 0 0"], 20),
        # Products beyond 32 bits: 2e10 ms of clock; 1e7 s x 1024.
        ("huge clock", ["level 0 5 0", "time 2000000000"], 666666666),
        ("huge clocks, opponent ahead", ["level 0 5 0", "time 1000000000", "otim 2000000000"], 166666666),
    ]

    def test_allotment_by_time_control(self):
        for name, setup, expected in self.CASES:
            with self.subTest(name):
                with Conversation() as engine:
                    engine.send("post", *setup)
                    engine.send(ONE_REPLY, "go")
                    engine.expect("move b4b5")
                    line = engine.expect("Move time = ")
                    self.assertTrue(line.startswith("Move time = %dms., used time = " % expected), line)
                    # The same report reaches the log in every mode.
                    engine.lines_until_pong(1)
                    logged = [t for t in engine.log_lines() if t.startswith("Move time = ")]
                    self.assertEqual(logged, [line])

    def test_allotment_report_is_logged_only_in_xboard_mode(self):
        with Conversation(console=False) as engine:
            engine.send("post", "level 0 5 0", ONE_REPLY, "go")
            engine.expect("move b4b5")
            lines = engine.lines_until_pong(1)
            self.assertFalse([l for l in lines if l.startswith(("Move time", "Predicted", "On my clock"))])
            logged = [t for t in engine.log_lines() if t.startswith("Move time = 10000ms.")]
            self.assertEqual(len(logged), 1)

    def test_own_clock_after_the_move(self):
        # (name, set-up, seconds on the clock after an instant move). A
        # complete control sets the clock back to the base time.
        cases = [
            ("40 moves: white's first move starts a new control", ["level 40 5 0", "time 20000"], 300),
            ("sudden death", ["level 0 5 0", "time 2000"], 20),
            ("increment added", ["level 0 5 2", "time 2000"], 22),
        ]
        for name, setup, seconds in cases:
            with self.subTest(name):
                with Conversation() as engine:
                    engine.send(*setup)
                    engine.send(ONE_REPLY, "go")
                    line = engine.expect("On my clock is: ")
                    found = re.match(r"On my clock is: (\d+)min\. (\d+)s\.$", line)
                    self.assertIsNotNone(found, line)
                    left = int(found.group(1)) * 60 + int(found.group(2))
                    # A loaded machine may take a rounded second for the move.
                    self.assertIn(left, [seconds, seconds - 1] if seconds != 300 else [300], line)

    def test_a_clock_near_zero_still_gets_a_short_search_within_it(self):
        # One second left, no increment: never more than the clock holds.
        with Conversation() as engine:
            engine.send("post", "level 0 5 0", "time 100", "otim 100", ONE_REPLY, "go")
            line = engine.expect("Move time = ")
            allotment = int(re.match(r"Move time = (-?\d+)ms\.", line).group(1))
            self.assertGreater(allotment, 0)
            self.assertLess(allotment, 1000)


class GameEndTest(unittest.TestCase):
    def play(self, setup, ini_extra="", level="level 0 1 0"):
        """Sets up, lets the engine move once, returns (move line, lines after it)."""
        with Conversation(ini_extra) as engine:
            engine.send(level, *setup)
            engine.send("go")
            lines = engine.lines_until_pong(1)
            moves = moves_in(lines)
            return moves, lines

    def test_results_after_the_engines_move(self):
        # (name, set-up lines, expected move, expected result or None)
        shuffle = ["h8h7", "a1a2", "h7h8", "a2a1"]
        cases = [
            ("white mates", ["setboard 7k/8/6K1/8/8/8/8/R7 w - - 0 1"], "move a1a8", "1-0 {White mates}"),
            ("black mates", ["setboard r7/8/8/8/8/6k1/8/7K b - - 0 1"], "move a8a1", "0-1 {Black mates}"),
            # Taking the checking rook leaves black without a move.
            ("stalemate", ["setboard k1K5/p1r5/P7/8/8/8/8/8 w - - 0 1"], "move c8c7", "1/2-1/2 {Stalemate}"),
            ("king and knight", ["setboard 7k/8/8/8/8/5N2/8/3rK3 w - - 0 1"], "move e1d1",
             "1/2-1/2 {Insufficient material}"),
            ("king and two knights", ["setboard 7k/8/8/8/8/5N2/5N2/3rK3 w - - 0 1"], "move e1d1", None),
            # Black's king has one square at every turn: h8 and h7 take turns.
            ("repetition", ["setboard 5B1k/8/8/8/8/8/8/K5R1 b - - 0 1"] + shuffle + shuffle,
             "move h8h7", "1/2-1/2 {Draw by triple repetition}"),
            ("second occurrence only", ["setboard 5B1k/8/8/8/8/8/8/K5R1 b - - 0 1"] + shuffle,
             "move h8h7", None),
        ]
        for name, setup, move, result in cases:
            with self.subTest(name):
                moves, lines = self.play(setup)
                self.assertEqual(moves, [move], lines)
                after = lines[[i for i, l in enumerate(lines) if l.startswith("move ")][0]:]
                self.assertEqual(results_in(after), [result] if result else [], lines)
                # A finished game gets no clock report; a running one does.
                self.assertEqual(any(l.startswith("On my clock is: ") for l in after), result is None, lines)

    def test_fifty_quiet_moves(self):
        # White's king tours the board while its rook and bishop keep the
        # black king on h8/h7: 99 quiet plies without a repetition, then the
        # engine's forced king move is the 100th.
        tour = []
        for rook in ["g1g2", "g2g3", "g3g4", "g4g5"]:
            tour.append(rook)
        path = ["a1"]
        for f, file in enumerate("abcde"):
            ranks = "12345678" if f % 2 == 0 else "87654321"
            for r in ranks:
                if file + r != path[-1]:
                    path.append(file + r)
        path += ["f7", "f6", "f5", "f4", "f3", "f2", "f1"]
        tour += [a + b for a, b in zip(path, path[1:])]
        self.assertEqual(len(tour), 50)
        plies = []
        black = "h8h7"
        for white in tour[:-1]:
            plies += [white, black]
            black = "h7h8" if black == "h8h7" else "h8h7"
        plies.append(tour[-1])
        self.assertEqual(len(plies), 99)
        setup = ["setboard 5B1k/8/8/8/8/8/8/K5R1 w - - 0 1"] + plies
        moves, lines = self.play(setup)
        self.assertEqual(moves, ["move " + black], lines)
        self.assertEqual(results_in(lines), ["1/2-1/2 {The 50 moves rule}"], lines)
        self.assertFalse([l for l in lines if l.startswith("Bad move")], lines)

    def test_no_legal_move_before_thinking(self):
        cases = [
            # The engine is to move and mated: the other side wins.
            ("engine black, mated", "setboard R6k/6pp/8/8/8/8/8/K7 b - - 0 1", "1-0 {White mates}"),
            ("engine white, mated", "setboard k7/8/8/8/8/8/PP6/K1r5 w - - 0 1", "0-1 {Black mates}"),
            ("stalemate", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}"),
        ]
        for name, setup, result in cases:
            with self.subTest(name):
                moves, lines = self.play([setup])
                self.assertEqual(moves, [], lines)
                self.assertEqual(results_in(lines), [result], lines)
                self.assertFalse([l for l in lines if l.startswith("Number of nodes")], lines)


class ResignationTest(unittest.TestCase):
    # Two queens against a bare king, the engine's side to move with
    # several king moves.
    LOST_WHITE = "setboard k7/8/8/4K3/8/8/8/2q2q2 w - - 0 1"
    LOST_BLACK = "setboard K7/8/8/8/4k3/8/8/2Q2Q2 b - - 0 1"

    def test_resignation_below_the_margin(self):
        # (name, set-up, expected resignation or None for a move)
        cases = [
            # The opponent's clock must be known and not short: an unknown
            # one reads as 0 s, the case of an opponent about to lose on time.
            ("white resigns", [self.LOST_WHITE, "otim 6000"], "0-1 {White resigned}"),
            ("black resigns", [self.LOST_BLACK, "otim 6000"], "1-0 {Black resigned}"),
            ("opponent clock unknown", [self.LOST_WHITE], None),
            # The opponent has under a minute and less than the engine: it
            # may still lose on time, so play on.
            ("opponent short of time", [self.LOST_WHITE, "otim 3000"], None),
            # The opponent is short of time but has more than the engine.
            ("both short of time", [self.LOST_WHITE, "time 2000", "otim 3000"], "0-1 {White resigned}"),
        ]
        for name, setup, result in cases:
            with self.subTest(name):
                with Conversation("give_up_margin=-500\n") as engine:
                    engine.send("level 0 1 0", *setup)
                    engine.send("go")
                    lines = engine.lines_until_pong(1)
                    moves = moves_in(lines)
                    if result:
                        self.assertEqual(moves, [], lines)
                        self.assertEqual(results_in(lines), [result], lines)
                    else:
                        self.assertEqual(len(moves), 1, lines)
                        self.assertEqual(results_in(lines), [], lines)

    def test_default_margin_never_resigns(self):
        with Conversation() as engine:
            engine.send("level 0 1 0", "otim 6000", self.LOST_WHITE, "go")
            lines = engine.lines_until_pong(1)
            self.assertEqual(len(moves_in(lines)), 1, lines)
            self.assertEqual(results_in(lines), [], lines)


class TimeClaimTest(unittest.TestCase):
    def test_otim_claims_for_the_engines_colour(self):
        # (name, lines, expected claims)
        cases = [
            ("engine white", ["black", "otim 1"], ["1-0 {Time exceeded}"]),
            ("engine black", ["white", "otim 1"], ["0-1 {Time exceeded}"]),
            ("flag at zero and below", ["black", "otim 0", "otim -5"], ["1-0 {Time exceeded}"] * 2),
            ("two centiseconds left", ["black", "otim 2"], []),
            ("minutes and seconds", ["black", "otim 0 0"], []),
        ]
        for name, setup, claims in cases:
            with self.subTest(name):
                with Conversation(console=False) as engine:
                    engine.send(*setup)
                    self.assertEqual(results_in(engine.lines_until_pong(1)), claims)

    def test_claims_can_be_switched_off(self):
        with Conversation("claim_time_exceed=off\n", console=False) as engine:
            engine.send("black", "otim 1")
            self.assertEqual(results_in(engine.lines_until_pong(1)), [])

    def test_an_analysis_claims_nothing(self):
        # The claim is read while the analysis still runs: it is taken from
        # the queue only after "exit" has stopped the search.
        with Conversation(console=False) as engine:
            engine.send("post", "black", "analyze", "otim 1", "exit")
            self.assertEqual(results_in(engine.lines_until_pong(1)), [])


class AnalysisTest(unittest.TestCase):
    def test_exit_ends_the_analysis_and_ping_waits_for_it(self):
        with Conversation(console=False) as engine:
            engine.send("post", "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                        "analyze")
            engine.expect(" ", 60)  # a thinking line: the analysis runs
            engine.send("ping 5")
            time.sleep(0.5)
            self.assertNotIn("pong 5", engine.process.received)
            engine.send("exit")
            engine.expect("pong 5", 30)
            lines = engine.lines_until_pong(6)
            everything = engine.process.received
            self.assertFalse([l for l in everything if l.startswith("move ")], everything)
            self.assertEqual(results_in(everything), [], lines)

    def test_exit_right_after_analyze_ends_the_analysis(self):
        # "exit" is read while "analyze" is still being set up.
        with Conversation(console=False) as engine:
            engine.send("analyze", "exit")
            engine.lines_until_pong(1, timeout=30)

    # The first move of a thinking line's principal variation: its piece
    # letter tells which position the analysis is of.
    THINKING = re.compile(r"^ *\d+ -?\d+ \d+ \d+ (?:\(\S+ \S+\) )?\d+\.(?: \.\.\.)? (\S+)")

    def expect_analysis(self, engine, first_letters, timeout=60):
        """Reads until a thinking line whose first move starts with one of
        `first_letters`. An analysis left on another position never shows
        one: the bound only keeps a failing run from holding the suite."""
        deadline = time.monotonic() + timeout
        while True:
            line = engine.process.read_line(max(0.0, deadline - time.monotonic()))
            if line is None:
                raise AssertionError("output ended; received:\n" + "\n".join(engine.process.received[-50:]))
            match = self.THINKING.match(line)
            if match and match.group(1)[0] in first_letters:
                return line

    def test_setboard_restarts_the_analysis_on_the_new_position(self):
        with Conversation(console=False) as engine:
            engine.send("post", "analyze")
            engine.expect(" 1 ", 60)  # the analysis of the initial position runs
            # Only the rook and the king can move here; no first move of
            # the initial position starts with their letters.
            engine.send("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1")
            self.expect_analysis(engine, "RK")
            engine.send("exit")
            engine.lines_until_pong(1)

    def test_moves_read_while_the_analysis_starts_are_all_analysed(self):
        # The moves arrive together with "setboard" and "analyze", so each is
        # read while a command before it is still being handled; the
        # analysis must end up on the position after both. The queen exists
        # only after the promotion, and there it is White's move.
        with Conversation(console=False) as engine:
            engine.send("post")
            engine.process.process.stdin.write(b"setboard 4k3/1P6/8/8/8/8/r7/4K3 w - - 0 1\nanalyze\nb7b8q\ne8e7\n")
            engine.process.process.stdin.flush()
            self.expect_analysis(engine, "Q")
            engine.send("exit")
            engine.lines_until_pong(1)

    def test_an_analysis_stopped_by_a_flood_of_lines_resumes(self):
        # More lines than the queue holds, at once, while the analysis runs:
        # it is stopped to let them through, every one is answered in order,
        # and then it goes on.
        count = 1100
        with Conversation(console=False) as engine:
            engine.send("post", "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                        "analyze")
            engine.expect(" 1 ", 60)
            engine.process.process.stdin.write("".join("ping %d\n" % i for i in range(count)).encode())
            engine.process.process.stdin.flush()
            start = len(engine.process.received)
            engine.expect("pong %d" % (count - 1), 120)
            pongs = [l for l in engine.process.received[start:] if l.startswith("pong ")]
            self.assertEqual(pongs, ["pong %d" % i for i in range(count)])
            self.expect_analysis(engine, "BKNPQRabcdefgh")
            engine.send("exit")
            engine.lines_until_pong(1)

    def test_an_analysis_announces_no_result_and_never_resigns(self):
        cases = [
            ("mated", "setboard R6k/6pp/8/8/8/8/8/K7 b - - 0 1"),
            ("stalemated", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"),
            ("lost", ResignationTest.LOST_WHITE),
        ]
        for name, setup in cases:
            with self.subTest(name):
                with Conversation("give_up_margin=-500\n", console=False) as engine:
                    engine.send("post", setup, "analyze")
                    time.sleep(1.0)
                    engine.send("exit")
                    everything = engine.lines_until_pong(1)
                    self.assertEqual(results_in(everything), [], everything)
                    self.assertFalse([l for l in everything if l.startswith("move ")], everything)


class StopTest(unittest.TestCase):
    def test_question_mark_makes_the_engine_move_now(self):
        with Conversation() as engine:
            # A hundred-second allotment in the middle game, so that the
            # bound below can be hundreds of times what the stop takes.
            engine.send("post", "level 0 50 0",
                        "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "go")
            while not re.match(r"^\.* *2 ", engine.process.read_line(60) or ""):
                pass  # until the second iteration: the search runs
            sent = time.monotonic()
            engine.send("?")
            engine.expect("move ", 60)
            elapsed = time.monotonic() - sent
            # A few milliseconds (a few tens in a sanitizer build); a search
            # that ignored the stop would run for its hundred seconds.
            self.assertLess(elapsed, 30.0)
            line = engine.expect("Move time = ")
            self.assertTrue(line.startswith("Move time = 100000ms."), line)


def board_of(fen_line):
    """{square: piece letter} of a "setboard" display line."""
    board = {}
    for r, row in enumerate(fen_line.split()[1].split("/")):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
            else:
                board["abcdefgh"[f] + str(8 - r)] = ch
                f += 1
    return board


def lone_king_moves(board):
    """Legal moves of black's lone king against white's king and rook."""
    def xy(sq):
        return "abcdefgh".index(sq[0]), int(sq[1]) - 1

    def name(x, y):
        return "abcdefgh"[x] + str(y + 1)

    king = [sq for sq, p in board.items() if p == "k"][0]
    wk = [sq for sq, p in board.items() if p == "K"][0]
    rooks = [sq for sq, p in board.items() if p == "R"]
    kx, ky = xy(king)
    moves = []
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            x, y = kx + dx, ky + dy
            if (dx, dy) == (0, 0) or not (0 <= x < 8 and 0 <= y < 8):
                continue
            wx, wy = xy(wk)
            if max(abs(wx - x), abs(wy - y)) <= 1:
                continue
            attacked = False
            for rook in rooks:
                rx, ry = xy(rook)
                if (rx, ry) == (x, y):
                    continue  # taking the rook (the white king's cover is checked above)
                if rx == x or ry == y:
                    sx = (x > rx) - (x < rx)
                    sy = (y > ry) - (y < ry)
                    cx, cy = rx + sx, ry + sy
                    while (cx, cy) != (x, y):
                        sq = name(cx, cy)
                        if sq in board and sq != king:
                            break
                        cx, cy = cx + sx, cy + sy
                    else:
                        attacked = True
            if not attacked:
                moves.append(king + name(x, y))
    return moves


class PonderTest(unittest.TestCase):
    # Rook and king against king: the opponent only has king moves, so the
    # predicted reply in SAN ("Kc5", "Kxd5") names the target square.
    POSITION = "setboard 8/8/3k4/8/8/8/8/R3K3 w - - 0 1"

    def first_move(self, engine):
        """Lets the engine move; returns (predicted reply, another legal reply)."""
        engine.send("post", "level 0 1 0", "otim 6000", self.POSITION, "go")
        engine.expect("move ")
        predicted = engine.expect("Predicted answer = ")[len("Predicted answer = "):]
        engine.expect("On my clock is: ")
        fen = [l for l in engine.process.received if l.startswith("setboard ")][-1]
        board = board_of(fen)
        king = [sq for sq, p in board.items() if p == "k"][0]
        self.assertTrue(predicted.startswith("K"), predicted)
        reply = king + re.search(r"[a-h][1-8]", predicted).group(0)
        legal = lone_king_moves(board)
        self.assertIn(reply, legal)
        others = [m for m in legal if m != reply]
        return reply, others[0] if others else None

    THINKING = re.compile(r"^\.* *\d+ -?\d+ \d+ \d+ ")

    def searched_for_next_move(self, engine):
        """Whether thinking lines came between the board after the
        opponent's move and the engine's answer."""
        start = len(engine.process.received)
        engine.expect("move ", 60)
        lines = engine.process.received[start:]
        board = max(i for i, l in enumerate(lines) if l.startswith("setboard ") and " w " in l)
        return any(self.THINKING.match(l) for l in lines[board:])

    def wait_for_the_ponder_search(self, engine):
        """Reads until the ponder search shows its first thinking line: from
        then on it runs, however long a busy machine took to start it."""
        while True:
            line = engine.process.read_line(60)
            self.assertIsNotNone(line, "output ended")
            if self.THINKING.match(line):
                return

    def test_a_ponder_hit_is_answered_without_a_new_search(self):
        with Conversation("pondering=hard\n") as engine:
            reply, _ = self.first_move(engine)
            self.wait_for_the_ponder_search(engine)
            engine.send("usermove " + reply)
            self.assertFalse(self.searched_for_next_move(engine))

    # A quiet middle game, with no mate and no depth limit in reach of a
    # search: a ponder search that a miss failed to stop would never end, so
    # no answer would come, however fast the machine (the rook ending above
    # is mated within seconds, which ends the ponder search anyway). White
    # can neither give check nor reach a6 or h6, so a7-a6 and h7-h6 are
    # legal after any white move.
    MIDDLE_GAME = "setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9"
    REPLIES = {"a6": "a7a6", "h6": "h7h6"}

    def test_a_miss_stops_the_ponder_search(self):
        with Conversation("pondering=hard\n") as engine:
            engine.send("post", "level 0 1 0", "otim 6000", self.MIDDLE_GAME, "go")
            engine.expect("move ")
            predicted = engine.expect("Predicted answer = ")[len("Predicted answer = "):]
            self.assertTrue(predicted, "no predicted reply")
            engine.expect("On my clock is: ")
            other = [move for san, move in self.REPLIES.items() if san != predicted][0]
            self.wait_for_the_ponder_search(engine)
            sent = time.monotonic()
            engine.send("usermove " + other)
            # Searched afresh, within the allotment of 2.5 s (loaded
            # machines get slack).
            self.assertTrue(self.searched_for_next_move(engine))
            self.assertLess(time.monotonic() - sent, 20)

    def test_a_hit_before_the_ponder_search_starts_is_still_searched(self):
        # The reply follows the move at once; whichever way the race goes
        # the engine answers, and never with an answer from elsewhere.
        with Conversation("pondering=hard\n") as engine:
            reply, _ = self.first_move(engine)
            engine.send("usermove " + reply)
            engine.expect("move ", 60)

    def test_a_game_ended_by_the_engines_move_leaves_no_pondering_behind(self):
        # Mate leaves nothing to ponder on; the next game's search must still
        # end by the clock (a pondering flag left on would let it run on).
        with Conversation("pondering=hard\n") as engine:
            engine.send("post", "level 0 1 0", "otim 6000", "setboard 7k/8/6K1/8/8/8/8/R7 w - - 0 1", "go")
            engine.expect("1-0 {White mates}")
            engine.send("setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "go")
            line = engine.expect("Move time = ", 60)
            self.assertTrue(line.startswith("Move time = 2500ms."), line)

    def test_force_drops_the_prediction(self):
        # After "force" the predicted reply is just a move: "go" searches.
        with Conversation("pondering=hard\n") as engine:
            reply, _ = self.first_move(engine)
            self.wait_for_the_ponder_search(engine)
            engine.send("force", "usermove " + reply, "go")
            self.assertTrue(self.searched_for_next_move(engine))


if __name__ == "__main__":
    unittest.main()
