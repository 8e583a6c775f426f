#!/usr/bin/env python3
"""orvex-perft: per-move lines in generation order, the total, and exit
status 2 with a message on standard error for a bad FEN."""
import os
import subprocess
import sys
import unittest

BIN = os.path.join(os.environ.get("ORVEX_BIN_DIR", "build/bin"), "orvex-perft")
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"


def run(*args):
    return subprocess.run([BIN, *args], capture_output=True, text=True, timeout=120)


class PerftToolTest(unittest.TestCase):
    def test_root_moves_in_generation_order_then_total(self):
        result = run("2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], "h2h3 20")
        self.assertEqual(lines[19], "b1c3 20")
        self.assertEqual(lines[-1], "total 400")
        self.assertEqual(len(lines), 21)

    def test_castling_and_promotion_texts(self):
        lines = run("1", KIWIPETE).stdout.splitlines()
        self.assertIn("e1g1 1", lines)
        self.assertIn("e1c1 1", lines)
        self.assertEqual(lines[-1], "total 48")
        promo = run("1", "4k3/1P6/8/8/8/8/8/4K3 w - -").stdout.splitlines()
        self.assertEqual(promo[:4], ["b7b8q 1", "b7b8r 1", "b7b8n 1", "b7b8b 1"])

    def test_published_count(self):
        lines = run("3", KIWIPETE).stdout.splitlines()
        self.assertEqual(lines[-1], "total 97862")
        self.assertEqual(sum(int(l.split()[1]) for l in lines[:-1]), 97862)

    def test_bad_input(self):
        for args in (["3", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -"],
                     ["3", "not a fen"],
                     ["3", "8/8/8/8/8/8/8/8 w - -"],
                     ["x", KIWIPETE],
                     ["3"]):
            result = run(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stdout, "", args)
            self.assertTrue(result.stderr.strip(), args)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
