"""The bench's total node count is the search's signature: it must equal the
value stored in bench/signature.txt, whatever the build type."""
import os
import subprocess
import sys


def main():
    bin_dir = os.environ["ORVEX_BIN_DIR"]
    source_dir = os.environ["ORVEX_SOURCE_DIR"]
    with open(os.path.join(source_dir, "bench", "signature.txt")) as f:
        expected = f.read().split()[0]
    # A fixed amount of work, however long a sanitizer build on a busy
    # machine takes for it: the limit only catches a hang.
    result = subprocess.run([os.path.join(bin_dir, "orvex-bench"), "--signature"],
                            capture_output=True, text=True, timeout=1500)
    if result.returncode != 0:
        print("orvex-bench failed:", result.returncode, result.stderr)
        return 1
    actual = result.stdout.split()[0] if result.stdout.split() else "(nothing)"
    if actual != expected:
        print(f"signature mismatch: expected {expected}, got {actual}")
        return 1
    print(f"signature {actual}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
