"""Runs Orvex programs for end-to-end tests.

Every run happens in a fresh scratch directory that holds the Orvex.ini the
test asks for (and any other files), with TEMP pointing at that directory
too, so nothing a program writes leaks between tests.

One-shot run (feed all input, wait for the end):

    with EngineRun(ini="log_file=orvex.log\\n") as engine:
        result = engine.run("xboard\\nquit\\n")
        self.assertEqual(result.returncode, 0)
        records = parse_log(engine.read("orvex.log"))

Conversation (send a line, wait for an answer):

    with EngineRun() as engine:
        with engine.start() as process:
            process.send("ping 7")
            process.expect("pong 7")

Environment (set by CTest): ORVEX_BIN_DIR holds the programs,
ORVEX_SOURCE_DIR the source tree. Without them the default build tree
<source>/build/bin is used.
"""

import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import time
from dataclasses import dataclass

SOURCE_DIR = os.environ.get(
    "ORVEX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BIN_DIR = os.path.abspath(os.environ.get("ORVEX_BIN_DIR", os.path.join(SOURCE_DIR, "build", "bin")))

# Every release, newest first; "8.75" is the main one.
RELEASES = ["8.75", "8.32", "7.51", "6.15", "5.22", "5.0", "4.7", "2.76"]

DEFAULT_TIMEOUT = 60.0


def program_path(release="8.75"):
    return os.path.join(BIN_DIR, "orvex-" + release)


def _closed_pipe():
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


# Standard outputs that take nothing, for a tool whose report is lost:
# (case, opens a descriptor for it).
LOST_STANDARD_OUTPUTS = [
    ("full device", lambda: os.open("/dev/full", os.O_WRONLY)),
    ("reader gone", _closed_pipe),
]


def has_sanitizer_runtime(program):
    """A sanitizer runtime reserves terabytes of address space at start-up,
    so an address-space limit would stop the program before its first line.
    Its entry symbols are named in every such program, linked in statically
    or loaded from a shared library."""
    with open(program, "rb") as f:
        contents = f.read()
    return any(symbol in contents for symbol in (b"__asan_init", b"__tsan_init"))


# Preloaded, it makes the reads of one file fail part way
# (tests/preload/failing_read.cpp).
FAILING_READ_LIBRARY = os.path.join(BIN_DIR, "liborvex_failing_read.so")


def failing_read_environment(name, after):
    """The variables that make every read of the file with base name `name`
    fail with EIO from byte `after` on (a read that crosses it is cut there),
    to be added to a program's environment."""
    if not os.path.isfile(FAILING_READ_LIBRARY):
        raise AssertionError("not built: " + FAILING_READ_LIBRARY)
    # The address sanitizer's runtime, a shared library in gcc's builds,
    # refuses to start when another library comes before it.
    asan = os.environ.get("ASAN_OPTIONS")
    return {
        "LD_PRELOAD": FAILING_READ_LIBRARY,
        "ORVEX_FAIL_READ_NAME": name,
        "ORVEX_FAIL_READ_AFTER": str(after),
        "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0",
    }


def find_tool(name):
    """An outside program used as a test peer; Debian puts games, and the
    chess tools among them, in /usr/games, which root's PATH lacks."""
    return shutil.which(name, path=os.environ.get("PATH", "") + os.pathsep + "/usr/games")


def built_releases():
    """Releases whose program exists (a build may hold 8.75 only)."""
    return [r for r in RELEASES if os.path.exists(program_path(r))]


@dataclass
class Result:
    stdout: str
    stderr: str
    returncode: int

    @property
    def lines(self):
        """Standard output as lines without their line ends."""
        return self.stdout.splitlines()


# One log record: kind letter, time stamp (None in releases without one), text.
@dataclass
class LogRecord:
    kind: str
    stamp: int
    text: str


_STAMPED = re.compile(r"^([RGIO]): \((-?\d+)\) (.*)$")
_UNSTAMPED = re.compile(r"^([IO]):(.*)$")


def parse_log(text):
    """Splits a log into records; a line that is no record is an error."""
    records = []
    for line in text.splitlines():
        match = _STAMPED.match(line)
        if match:
            records.append(LogRecord(match.group(1), int(match.group(2)), match.group(3)))
            continue
        match = _UNSTAMPED.match(line)
        if not match:
            raise AssertionError("not a log record: %r" % line)
        records.append(LogRecord(match.group(1), None, match.group(2)))
    return records


class EngineRun:
    """A scratch directory to run one program in (a context manager)."""

    def __init__(self, ini=None, release="8.75", files=None, env=None):
        """ini: contents of Orvex.ini (None: no file). files: {name: text or
        bytes}. env: variables added to the programs' environment."""
        self.release = release
        self.extra_environment = dict(env or {})
        self.program = program_path(release)
        self.directory = tempfile.mkdtemp(prefix="orvex-e2e-")
        if ini is not None:
            self.write("Orvex.ini", ini)
        for name, contents in (files or {}).items():
            self.write(name, contents)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.directory, ignore_errors=True)
        return False

    def path(self, name):
        return os.path.join(self.directory, name)

    def write(self, name, contents):
        mode = "wb" if isinstance(contents, bytes) else "w"
        with open(self.path(name), mode, **({} if mode == "wb" else {"newline": ""})) as f:
            f.write(contents)

    def read(self, name):
        with open(self.path(name), encoding="utf-8", errors="replace", newline="") as f:
            return f.read()

    def read_bytes(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(self.path(name))

    def environment(self):
        env = dict(os.environ)
        env.update(self.extra_environment)
        env["TEMP"] = self.directory
        return env

    def run(self, input_text, timeout=DEFAULT_TIMEOUT, preexec=None):
        """Feeds all of input_text, closes standard input, waits for the end.
        preexec: called in the child before the program starts (a resource
        limit, another user)."""
        data = input_text.encode() if isinstance(input_text, str) else input_text
        try:
            completed = subprocess.run(
                [self.program], input=data, cwd=self.directory, env=self.environment(),
                capture_output=True, timeout=timeout, preexec_fn=preexec)
        except subprocess.TimeoutExpired as error:
            raise AssertionError("%s did not end within %s s; output so far:\n%s" % (
                self.program, timeout, (error.stdout or b"").decode(errors="replace")))
        return Result(completed.stdout.decode(errors="replace"),
                      completed.stderr.decode(errors="replace"), completed.returncode)

    def start(self, preexec=None):
        """Starts the program for a conversation (see EngineProcess); preexec
        as for run."""
        return EngineProcess(self.program, self.directory, self.environment(), preexec)


class EngineProcess:
    """A running program: send lines, wait for lines. A context manager that
    kills the program if it is still running at the end."""

    def __init__(self, program, directory, env, preexec=None):
        self.process = subprocess.Popen(
            [program], cwd=directory, env=env, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec)
        self.received = []  # every standard output line read so far, in order
        self.stderr_lines = []  # standard error, collected as it comes
        self._lines = queue.Queue()
        self._stdout_reader = threading.Thread(target=self._read_stdout, daemon=True)
        self._stdout_reader.start()
        self._stderr_reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._stderr_reader.start()

    def _read_stdout(self):
        for raw in self.process.stdout:
            self._lines.put(raw.decode(errors="replace").rstrip("\n"))
        self._lines.put(None)  # end of output

    def _read_stderr(self):
        # Drained all the time so that a chatty program never blocks on it.
        for raw in self.process.stderr:
            self.stderr_lines.append(raw.decode(errors="replace").rstrip("\n"))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        # The readers see the end of the pipes once the program is gone.
        self._stdout_reader.join(5)
        self._stderr_reader.join(5)
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            try:
                stream.close()
            except OSError:  # stdin of a killed program: the pipe is broken
                pass
        return False

    def send(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def close_input(self):
        self.process.stdin.close()

    def read_line(self, timeout=DEFAULT_TIMEOUT):
        """The next output line, or None at the end of output."""
        try:
            line = self._lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("no output within %s s; received so far:\n%s" % (
                timeout, "\n".join(self.received)))
        if line is not None:
            self.received.append(line)
        return line

    def expect(self, prefix, timeout=DEFAULT_TIMEOUT):
        """Reads until a line starting with prefix; returns it."""
        deadline = time.monotonic() + timeout
        while True:
            line = self.read_line(max(0.0, deadline - time.monotonic()))
            if line is None:
                raise AssertionError("output ended before %r; received:\n%s" % (
                    prefix, "\n".join(self.received)))
            if line.startswith(prefix):
                return line

    def expect_ponder_start(self, test, timeout=DEFAULT_TIMEOUT):
        """Reads the engine's move and the reply it goes on to ponder on;
        skips `test` when the search left none to predict."""
        self.expect("move ", timeout)
        if self.expect("Predicted answer = ", timeout) == "Predicted answer = ":
            test.skipTest("the search left no reply to ponder on")

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end; returns its exit code."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("program did not end within %s s" % timeout)
        self._stderr_reader.join(timeout)
        return code
