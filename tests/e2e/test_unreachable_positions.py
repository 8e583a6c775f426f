"""Positions no game can reach and games longer than the record, from the
interface's side: side flips by "white" and "black", the king never taken,
and "go" answered without a move where the engine must not search."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, built_releases  # noqa: E402

ILLEGAL_POSITION = "Error (illegal position): the side not to move is in check"
RECORD_FULL = "Error (game too long): the game record is full"


def session(text, release="8.75", xboard=False):
    """Runs one session in force mode and ends it with a ping."""
    with EngineRun(release=release) as engine:
        result = engine.run(("xboard\n" if xboard else "") + "force\n" + text + "ping 1\nquit\n", timeout=300)
    if "Sanitizer" in result.stderr or "runtime error" in result.stderr:
        raise AssertionError("sanitizer report:\n" + result.stderr)
    if "pong 1" not in result.lines:
        raise AssertionError("no answer to ping:\n" + result.stdout[-2000:])
    return result


def last_fen(result):
    """The four position fields of the last board display."""
    return [line for line in result.lines if line.startswith("setboard ")][-1].split()[1:5]


def moves_played(result):
    return [line for line in result.lines if line.startswith("move ")]


class SideFlipTest(unittest.TestCase):
    def test_flip_cases_in_every_release(self):
        for release in built_releases():
            with self.subTest(release=release):
                self.check_flip_cases(release)

    def check_flip_cases(self, release):
        # 4. Qh5+ and a flip: White to move with Black in check. The king is
        # not taken, and "go" does not search.
        result = session("e2e4\nf7f6\nd2d4\ng7g5\nd1h5\nwhite\nh5e8\ngo\ndisplay\n", release)
        self.assertIn("Bad move: h5e8", result.lines)
        self.assertIn(ILLEGAL_POSITION, result.lines)
        self.assertEqual(moves_played(result), [])
        self.assertFalse([l for l in result.lines if l.startswith(("1-0", "0-1", "1/2"))], result.lines)
        self.assertEqual(last_fen(result), ["rnbqkbnr/ppppp2p/5p2/6pQ/3PP3/8/PPP2PPP/RNB1KBNR", "w", "KQkq", "-"])

        # A real flip ends the en passant right of the side that had the move.
        result = session("d2d4\nh7h6\nd4d5\nh6h5\ne2e4\nwhite\nd5e6\ndisplay\n", release)
        self.assertIn("Bad move: d5e6", result.lines)
        self.assertEqual(last_fen(result)[1:], ["w", "KQkq", "-"])

        # "black" with Black already on move keeps the right: d4xe3 en passant.
        result = session("a2a3\nd7d5\na3a4\nd5d4\ne2e4\nblack\nd4e3\ndisplay\n", release)
        self.assertFalse([l for l in result.lines if l.startswith("Bad move")], result.lines)
        self.assertEqual(last_fen(result), ["rnbqkbnr/ppp1pppp/8/8/P7/4p3/1PPP1PPP/RNBQKBNR", "w", "KQkq", "-"])

        # Nothing behind a flip to take back: no white pawn comes back in
        # place of Black's captured one.
        flipped = ["rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR", "w", "KQkq", "-"]
        for takeback in ["undo", "remove"]:
            result = session("e2e4\nd7d5\ne4d5\nwhite\n%s\ndisplay\n" % takeback, release)
            self.assertEqual(last_fen(result), flipped, takeback)
            self.assertLessEqual(last_fen(result)[0].count("P"), 8)


class FullRecordTest(unittest.TestCase):
    def test_go_with_a_full_record_plays_nothing_and_takeback_still_works(self):
        for release in built_releases():
            with self.subTest(release=release):
                plies = 512 if release == "8.75" else 1000
                shuffle = ["g1f3", "g8f6", "f3g1", "f6g8"] * (plies // 4)
                # Full: no move by the user nor by the engine; a legal move
                # is refused for the record, not as illegal, while an
                # illegal one stays a bad move. Taking back makes room
                # again; "new" and "setboard" still work.
                text = "\n".join(shuffle) + "\ngo\ng1f3\ne2e5\nundo\nf6g8\nremove\nnew\nforce\n" \
                    "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\ndisplay\n"
                result = session(text, release)
                self.assertEqual(moves_played(result), [])
                self.assertEqual(result.lines.count(RECORD_FULL), 2)
                self.assertEqual([l for l in result.lines if l.startswith("Bad move")], ["Bad move: e2e5"])
                self.assertEqual(last_fen(result), ["4k3/8/8/8/8/8/8/4K3", "w", "-", "-"])

    def test_xboard_session_gets_the_line_and_the_pong(self):
        shuffle = ["g1f3", "g8f6", "f3g1", "f6g8"] * 128
        result = session("\n".join(shuffle) + "\ngo\n", xboard=True)
        self.assertEqual(result.lines[2:], [RECORD_FULL, "pong 1"])


if __name__ == "__main__":
    unittest.main()
