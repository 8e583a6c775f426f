#!/usr/bin/env python3
"""orvex-make-tables: writes the three-man tables in both file forms, and
the engine registers the directory it wrote."""
import os
import resource
import shutil
import subprocess
import tempfile
import unittest

from orvex_harness import BIN_DIR, LOST_STANDARD_OUTPUTS, EngineRun, has_sanitizer_runtime, parse_log

TOOL = os.path.join(BIN_DIR, "orvex-make-tables")
USAGE = "usage: orvex-make-tables DIR"
# Solving the tables takes a minute in a sanitizer build on a busy machine:
# the limit only catches a hang.
SOLVE_TIMEOUT = 1500

# Positions per side to move (white, black) of the three-man tables.
POSITIONS = {
    "kqk": (25629, 28644),
    "krk": (27030, 28644),
    "kbk": (27243, 28644),
    "knk": (26282, 28644),
    "kpk": (81664, 84012),
}
# The files of one table, in the order the tool writes them.
SUFFIXES = (".nbw", ".nbw.emd", ".nbb", ".nbb.emd")


def files_of(*tables):
    return {name + suffix for name in tables for suffix in SUFFIXES}


def read_files(directory):
    contents = {}
    for name in os.listdir(directory):
        with open(os.path.join(directory, name), "rb") as f:
            contents[name] = f.read()
    return contents


class MakeTablesTest(unittest.TestCase):
    def test_writes_every_table_in_both_forms(self):
        with tempfile.TemporaryDirectory() as scratch:
            directory = os.path.join(scratch, "new", "tables")
            result = subprocess.run([TOOL, directory], capture_output=True, text=True, timeout=SOLVE_TIMEOUT)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stdout.splitlines()
            self.assertEqual([line.split(":")[0] for line in lines], list(POSITIONS))
            self.assertTrue(lines[0].endswith("longest mate in 10"), lines[0])
            self.assertTrue(lines[1].endswith("longest mate in 16"), lines[1])
            self.assertIn("white to move 0 won", lines[2])
            self.assertIn("white to move 0 won", lines[3])
            for name, sizes in POSITIONS.items():
                for suffix, positions in zip((".nbw", ".nbb"), sizes):
                    path = os.path.join(directory, name + suffix)
                    self.assertEqual(os.path.getsize(path), 2 * positions, path)
                    with open(path + ".emd", "rb") as packed:
                        self.assertEqual(packed.read(8), b"ORVXTBZ1", path)

            # The engine finds them through nalimov_database (with an empty
            # entry and a missing directory before it).
            ini = "log_file=orvex.log\nnalimov_database=;%s;%s\n" % (
                os.path.join(scratch, "missing"), directory)
            with EngineRun(ini=ini) as engine:
                self.assertEqual(engine.run("quit\n").returncode, 0)
                texts = [r.text for r in parse_log(engine.read("orvex.log"))]
            self.assertIn("3 pieces Nalimov's database found.", texts)

    def test_engine_plays_the_table_move(self):
        with tempfile.TemporaryDirectory() as directory:
            result = subprocess.run([TOOL, directory], capture_output=True, text=True, timeout=SOLVE_TIMEOUT)
            self.assertEqual(result.returncode, 0, result.stderr)
            ini = "log_file=orvex.log\nnalimov_database=%s\n" % directory
            with EngineRun(ini=ini) as engine:
                result = engine.run("xboard\npost\nsetboard k7/8/1K6/8/8/8/8/2Q5 w - - 0 1\ngo\nquit\n")
                self.assertEqual(result.returncode, 0)
                log = engine.read("orvex.log")
        choice = [line for line in result.lines if "Nalimov's moves:" in line]
        self.assertEqual(len(choice), 1, result.stdout)
        self.assertTrue(choice[0].startswith("0 20032 0 0 1. Qc8+ Nalimov's moves: Qc8+ (20032), "), choice[0])
        self.assertIn("move c1c8", result.lines)
        # The log holds the text without the xboard prefix.
        self.assertIn(") " + choice[0][len("0 20032 0 0 "):] + "\n", log)

    def test_a_failed_run_keeps_every_old_file_and_leaves_no_other(self):
        # (whether the directory holds a complete set first, the limit and
        # its size in the tool, the error line but for the directory, the
        # tables it makes whole before it stops). Every raw file is over
        # 20000 bytes, only kpk's are over 60000, and solving takes about
        # 80 MB.
        cases = [
            (True, resource.RLIMIT_FSIZE, 20000, "cannot write {}/kqk.nbw", []),
            (False, resource.RLIMIT_FSIZE, 60000, "cannot write {}/kpk.nbw", ["kqk", "krk", "kbk", "knk"]),
            (True, resource.RLIMIT_AS, 48 << 20, "not enough memory to solve kqk", []),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            complete = os.path.join(scratch, "complete")
            result = subprocess.run([TOOL, complete], capture_output=True, text=True, timeout=SOLVE_TIMEOUT)
            self.assertEqual(result.returncode, 0, result.stderr)
            reference = read_files(complete)
            self.assertEqual(set(reference), files_of(*POSITIONS))
            for number, (filled, kind, size, error, made) in enumerate(cases):
                with self.subTest(filled=filled, limit=kind, size=size):
                    if kind == resource.RLIMIT_AS and has_sanitizer_runtime(TOOL):
                        self.skipTest("a sanitizer build cannot run under an address-space limit")
                    directory = os.path.join(scratch, "case%d" % number)
                    if filled:
                        shutil.copytree(complete, directory)
                    else:
                        os.mkdir(directory)
                    result = subprocess.run([TOOL, directory], capture_output=True, text=True,
                                            timeout=SOLVE_TIMEOUT,
                                            preexec_fn=lambda: resource.setrlimit(kind, (size, size)))
                    self.assertEqual(result.returncode, 1, result)
                    self.assertEqual(result.stderr, "orvex-make-tables: " + error.format(directory) + "\n")
                    self.assertEqual([line.split(":")[0] for line in result.stdout.splitlines()], made)
                    # Old files byte for byte, new ones whole, nothing beside.
                    contents = read_files(directory)
                    self.assertEqual(set(contents), files_of(*POSITIONS) if filled else files_of(*made))
                    for file, data in contents.items():
                        self.assertTrue(data == reference[file], "%s: %d bytes" % (file, len(data)))

    def test_lost_standard_output_fails_once_every_file_is_made(self):
        # (case, opens what standard output is); every table is made whole
        # all the same, and the same in each case.
        cases = LOST_STANDARD_OUTPUTS
        made = []
        with tempfile.TemporaryDirectory() as scratch:
            for number, (what, open_output) in enumerate(cases):
                with self.subTest(what):
                    directory = os.path.join(scratch, "case%d" % number)
                    output = open_output()
                    try:
                        result = subprocess.run([TOOL, directory], stdout=output, stderr=subprocess.PIPE,
                                                text=True, timeout=SOLVE_TIMEOUT)
                    finally:
                        os.close(output)
                    self.assertEqual(result.returncode, 1, result)
                    self.assertEqual(result.stderr, "orvex-make-tables: cannot write standard output\n")
                    contents = read_files(directory)
                    self.assertEqual(set(contents), files_of(*POSITIONS))
                    for name, sizes in POSITIONS.items():
                        for suffix, positions in zip((".nbw", ".nbb"), sizes):
                            self.assertEqual(len(contents[name + suffix]), 2 * positions, name + suffix)
                            self.assertEqual(contents[name + suffix + ".emd"][:8], b"ORVXTBZ1", name + suffix)
                    made.append(contents)
        self.assertTrue(all(contents == made[0] for contents in made))

    def test_bad_arguments_and_options_make_nothing(self):
        # (arguments, exit status, the stream that carries the usage); run
        # in an empty directory, which must stay empty.
        cases = [
            ([], 2, "stderr"),
            ([""], 2, "stderr"),
            (["a", "b"], 2, "stderr"),
            (["--help"], 0, "stdout"),
            (["-h"], 0, "stdout"),
            (["tables", "--help"], 0, "stdout"),
            (["-x"], 2, "stderr"),
            (["--directory=tables"], 2, "stderr"),
            (["tables", "-v"], 2, "stderr"),
        ]
        for args, status, stream in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as scratch:
                result = subprocess.run([TOOL, *args], cwd=scratch, capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, status, result)
                other = "stdout" if stream == "stderr" else "stderr"
                self.assertIn(USAGE, getattr(result, stream))
                self.assertEqual(getattr(result, other), "")
                self.assertEqual(os.listdir(scratch), [])
        with tempfile.NamedTemporaryFile() as not_a_directory:
            result = subprocess.run([TOOL, not_a_directory.name], capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    unittest.main()
