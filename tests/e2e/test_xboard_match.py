"""Two games through a real interface: the Debian xboard, without a window
(under xvfb-run), runs a match of Orvex against the fairymax engine and
writes the games as PGN. Every game must end with a result; none may be
lost by Orvex through an illegal move, a protocol error, a crash or the
clock, and Orvex must accept every move of its opponent."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvex_harness import EngineRun, BIN_DIR, find_tool, program_path  # noqa: E402

GAMES = 2
# Generous for a loaded machine: the engines think about 1/30 of their
# clock per move, and xboard sends the clocks before every move.
TIME_CONTROL = ["-tc", "0:20", "-inc", "0.2"]
MATCH_TIMEOUT = 900

TOOLS = {"xboard": "xboard", "xvfb-run": "xvfb", "fairymax": "fairymax"}

# Texts with which xboard ends a game that was not played out.
FORFEIT = re.compile(r"illegal|forfeit|on time|time|crash|disconnect|exit|protocol|error", re.IGNORECASE)


def split_games(pgn):
    """[(tags, movetext)] of a PGN file."""
    games = []
    for chunk in re.split(r"(?m)^(?=\[Event )", pgn):
        if not chunk.strip():
            continue
        tags = dict(re.findall(r'(?m)^\[(\w+) "([^"]*)"\]', chunk))
        movetext = re.sub(r"(?m)^\[.*\]\s*$", "", chunk).strip()
        games.append((tags, movetext))
    return games


class XboardMatchTest(unittest.TestCase):
    def test_two_games_against_fairymax(self):
        missing = [package for tool, package in TOOLS.items() if not find_tool(tool)]
        # Not a skip: tools/run-tests installs these packages.
        self.assertEqual(missing, [], "install the Debian packages: " + " ".join(missing))

        ini = "log_file=orvex.log\n"
        book = os.path.join(os.path.dirname(BIN_DIR), "OrvexBook.bk")
        files = {}
        if os.path.exists(book):
            with open(book, "rb") as f:
                files["OrvexBook.bk"] = f.read()
        with EngineRun(ini=ini, files=files) as run:
            env = run.environment()
            env["HOME"] = run.directory  # no user settings read or written
            env["PATH"] = "/usr/games" + os.pathsep + env.get("PATH", "")
            command = [
                find_tool("xvfb-run"), "-a", find_tool("xboard"), "-noGUI", "-xexit",
                "-saveSettingsOnExit", "false",
                "-fcp", program_path(), "-fd", run.directory,
                "-scp", find_tool("fairymax"), "-sd", run.directory,
                "-mg", str(GAMES), *TIME_CONTROL, "-xponder", "-matchPause", "500",
                "-sgf", run.path("games.pgn"), "-debug", "-nameOfDebugFile", run.path("xboard.debug"),
            ]
            try:
                completed = subprocess.run(command, cwd=run.directory, env=env, capture_output=True,
                                           timeout=MATCH_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.fail("the match did not end within %d s; engine log:\n%s" % (
                    MATCH_TIMEOUT, self.tail(run, "orvex.log")))
            output = completed.stdout.decode(errors="replace") + completed.stderr.decode(errors="replace")
            context = "\nxboard said:\n%s\nengine log (end):\n%s" % (
                "\n".join(l for l in output.splitlines() if "ALSA" not in l and "aplay" not in l),
                self.tail(run, "orvex.log"))

            score = re.search(r"Match (.+) vs\. (.+): final score (\d+)-(\d+)-(\d+)", output)
            self.assertIsNotNone(score, "no final score" + context)
            self.assertEqual(sum(int(score.group(i)) for i in (3, 4, 5)), GAMES, context)

            self.assertTrue(run.exists("games.pgn"), "no games written" + context)
            games = split_games(run.read("games.pgn"))
            self.assertEqual(len(games), GAMES, run.read("games.pgn"))
            for tags, movetext in games:
                context_game = "\n%s\n%s%s" % (tags, movetext[-600:], context)
                self.assertIn("Orvex", tags.get("White", "") + tags.get("Black", ""), context_game)
                result = tags.get("Result")
                self.assertIn(result, ["1-0", "0-1", "1/2-1/2"], context_game)
                self.assertTrue(movetext.endswith(result), context_game)
                # The comment before the result says how the game ended. A
                # game Orvex won may end any way; one it lost or drew must
                # have been played out.
                orvex_white = "Orvex" in tags.get("White", "")
                orvex_won = result == ("1-0" if orvex_white else "0-1")
                ending = re.search(r"\{([^{}]*)\}\s*" + re.escape(result) + r"$", movetext)
                if ending and not orvex_won and FORFEIT.search(ending.group(1)):
                    # Only a checkmate, a draw rule or a resignation is a
                    # proper end.
                    self.assertRegex(ending.group(1), r"(?i)checkmate|mate|stalemate|repetition|"
                                     r"50|fifty|insufficient|material|resign", context_game)

            # Orvex took every move of its opponent.
            log = run.read("orvex.log")
            self.assertNotIn("Bad move", log, context)
            self.assertNotIn("Sanitizer", output, context)

    @staticmethod
    def tail(run, name, lines=60):
        if not run.exists(name):
            return "(no %s)" % name
        return "\n".join(run.read(name).splitlines()[-lines:])


if __name__ == "__main__":
    unittest.main()
