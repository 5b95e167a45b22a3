"""Fixtures for the end-to-end tests: build a projector from a movie, run it under Wine, read what
the movie traced, look at its windows from outside. See README.md in this folder."""

from __future__ import annotations

import fcntl
import json
import os
import re
import secrets
import shutil
import signal
import subprocess
import sys
import time
from contextlib import contextmanager
from dataclasses import dataclass
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))

REPO = Path(__file__).resolve().parents[2]
ANSI_CODE_PAGE = "cp1252"  # what this Wine prefix uses for the A-functions
BUILD_TIMEOUT = 60.0
RUN_TIMEOUT = 20.0
SILENT_START_FAILURE_SECONDS = 10.0
HELPER_TIMEOUT = 30.0

# The settings record a build gets when its author chose nothing (lines 1 to 34).
EXAMPLE_RECORD = (
    "NO", "BT6", "My Flash Movie", "SOT0", "MAX", "347", "686", "CEN", "0", "0", "HI", "SM0",
    "LC2", "RC2", "ESC", "TR0", "125", "FI0", "10", "FO0", "10", "NO", "KAR0", "SCA0", "", "",
    "TRC0", "SIT0", "SIT0", "SC0", "", "", "LM1", "No")


def call(actions, command: str, args: str = "") -> None:
    """fscommand("vantrel." + command) with the argument string held in a variable, so that
    quotes need no escaping inside the movie."""
    actions.set_var("args", args)
    actions.fscommand_var("vantrel." + command, "args")


def record_with(changes: dict[int, str]) -> list[str]:
    """The example record with some lines (numbered from 1) replaced."""
    lines = list(EXAMPLE_RECORD)
    for number, value in changes.items():
        lines[number - 1] = value
    return lines


def vantrel_bin() -> Path:
    return Path(os.environ.get("VANTREL_BIN", REPO / "build" / "win64" / "bin"))


def pe_bits(path: Path) -> int | None:
    """32 or 64 for a PE file, None for anything else."""
    try:
        with open(path, "rb") as f:
            head = f.read(4096)
    except OSError:
        return None
    if head[:2] != b"MZ" or len(head) < 64:
        return None
    offset = int.from_bytes(head[60:64], "little")
    if head[offset: offset + 4] != b"PE\0\0":
        return None
    machine = int.from_bytes(head[offset + 4: offset + 6], "little")
    return {0x14C: 32, 0x8664: 64}.get(machine)


# --- OutputDebugStringA text as Wine prints it ---------------------------------------------------

# Wine 8 prints e.g. `0124:warn:debugstr:OutputDebugStringA "text\n"`; the class word and the
# thread prefix (with +pid also the process, with +timestamp a time) vary, and text longer than
# about 300 characters is cut and followed by `...`.
_DEBUGSTR = re.compile(
    r'^(?:[0-9a-fA-F.]+:)*(?:trace|warn|fixme|err):debugstr:OutputDebugString[AW] '
    r'"(?P<text>(?:[^"\\]|\\.)*)"(?P<cut>\.\.\.)?\s*$')
_SIMPLE_ESCAPES = {"n": 10, "r": 13, "t": 9, '"': 34, "\\": 92, "'": 39, "a": 7, "b": 8,
                   "f": 12, "v": 11, "?": 63}


def unescape_c(text: str) -> bytes:
    """Undoes the C-style escapes of Wine's debug strings: \\n, \\", \\\\, \\xNN, octal."""
    out = bytearray()
    i = 0
    while i < len(text):
        ch = text[i]
        if ch != "\\" or i + 1 == len(text):
            out += ch.encode("latin-1", errors="replace")
            i += 1
            continue
        nxt = text[i + 1]
        if nxt in _SIMPLE_ESCAPES:
            out.append(_SIMPLE_ESCAPES[nxt])
            i += 2
        elif nxt == "x":
            digits = re.match(r"[0-9a-fA-F]{1,2}", text[i + 2:])
            if digits is None:
                out += b"\\x"
                i += 2
            else:
                out.append(int(digits.group(0), 16))
                i += 2 + len(digits.group(0))
        elif nxt in "01234567":
            digits = re.match(r"[0-7]{1,3}", text[i + 1:]).group(0)
            out.append(int(digits, 8) & 0xFF)
            i += 1 + len(digits)
        else:
            out += ("\\" + nxt).encode("latin-1", errors="replace")
            i += 2
    return bytes(out)


@dataclass(frozen=True)
class DebugString:
    """One OutputDebugStringA call: its bytes, its text, and whether Wine cut it short."""

    raw: bytes
    truncated: bool = False

    @property
    def text(self) -> str:
        return self.raw.decode(ANSI_CODE_PAGE, errors="replace")


def parse_debug_strings(stderr_text: str) -> list[DebugString]:
    strings = []
    for line in stderr_text.splitlines():
        match = _DEBUGSTR.match(line)
        if match:
            strings.append(DebugString(unescape_c(match.group("text")), bool(match.group("cut"))))
    return strings


def trace_lines(strings: list[DebugString]) -> list[str]:
    """The movie's trace output as lines: each string minus one line ending, split at line ends."""
    lines: list[str] = []
    for s in strings:
        text = s.text
        if text.endswith("\r\n"):
            text = text[:-2]
        elif text.endswith("\n"):
            text = text[:-1]
        lines.extend(re.split(r"\r\n|\r|\n", text))
    return lines


# --- Wine ----------------------------------------------------------------------------------------


class Wine:
    """One Wine prefix (32 or 64 bits) set up by scripts/wine-env, with its environment."""

    def __init__(self, bits: int, scratch: Path) -> None:
        self.bits = bits
        env_file = scratch / f"wine-env-{bits}.txt"
        log = scratch / f"wine-ready-{bits}.log"
        script = ('source scripts/wine-env && vantrel_wine_ready >"$1" 2>&1 '
                  '&& env -0 >"$2"')
        with open(os.devnull, "rb") as devnull:
            rc = subprocess.run(
                ["bash", "-c", script, "_", str(log), str(env_file)], cwd=REPO, stdin=devnull,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                env={**os.environ, "VANTREL_WINE_BITS": str(bits)}, timeout=300).returncode
        if rc != 0:
            pytest.fail(f"Wine could not be made ready ({bits}-bit):\n{_read(log)}")
        self.env = dict(
            item.split("=", 1) for item in env_file.read_text().split("\0") if "=" in item)
        self.loader = self.env["WINELOADER"]
        self.prefix = Path(self.env["WINEPREFIX"])

    @staticmethod
    def windows_path(path: Path | str) -> str:
        """A Linux path as Windows programs see it (drive Z: is the Linux root)."""
        return "Z:" + str(Path(path).resolve()).replace("/", "\\")

    def popen(self, args, stdout: Path, stderr: Path, debug: str = "-all") -> subprocess.Popen:
        env = {**self.env, "WINEDEBUG": debug}
        with open(stdout, "wb") as out, open(stderr, "wb") as err, \
                open(os.devnull, "rb") as devnull:
            return subprocess.Popen([self.loader, *map(str, args)], stdin=devnull, stdout=out,
                                    stderr=err, env=env, cwd=stdout.parent)

    def run(self, args, scratch: Path, timeout: float = HELPER_TIMEOUT) -> "Completed":
        """Runs a short Windows program to its end, output through files."""
        scratch.mkdir(parents=True, exist_ok=True)
        stem = f"{Path(str(args[0])).stem}-{time.monotonic_ns()}"
        out_path, err_path = scratch / f"{stem}.out", scratch / f"{stem}.err"
        proc = self.popen(args, out_path, err_path)
        try:
            rc = proc.wait(timeout)
        except subprocess.TimeoutExpired:
            _kill(proc)
            pytest.fail(f"{args[0]} did not end within {timeout} s:\n{_read(err_path)}")
        return Completed(rc, _read(out_path), _read(err_path))

    def reg_query(self, key: str, scratch: Path) -> dict[str, tuple[str, str]] | None:
        """Values of a registry key as {name: (type, data)} ("" names the default value);
        None when the key does not exist."""
        done = self.run(["reg", "query", key], scratch)
        if done.returncode != 0:
            return None
        values = {}
        for line in done.stdout.splitlines():
            match = re.match(r"^    (.*?)    (REG_[A-Z_]+)    ?(.*)$", line.rstrip("\r"))
            if match:
                name = "" if match.group(1) == "(Default)" else match.group(1)
                values[name] = (match.group(2), match.group(3))
        return values

    def capture(self, rect, scratch: Path) -> "Capture":
        """The screen inside rect ([left, top, right, bottom], as wininfo gives it) on the Wine
        display. Layered-window alpha does not show in captures; colour keys do."""
        left, top, right, bottom = (max(0, v) for v in rect)
        width, height = right - left, bottom - top
        if width <= 0 or height <= 0:
            raise ValueError(f"empty rectangle {rect}")
        scratch.mkdir(parents=True, exist_ok=True)
        out = scratch / f"capture-{time.monotonic_ns()}.rgb"
        subprocess.run(["import", "-display", self.env["DISPLAY"], "-window", "root", "-crop",
                        f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8", f"rgb:{out}"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=HELPER_TIMEOUT)
        data = out.read_bytes()
        if len(data) != width * height * 3:
            pytest.fail(f"screen capture gave {len(data)} bytes for {width}x{height}")
        return Capture(width, height, data)


@dataclass
class Capture:
    width: int
    height: int
    rgb: bytes

    def pixel(self, x: int, y: int) -> int:
        """0xRRGGBB at (x, y) of the captured area."""
        i = (y * self.width + x) * 3
        return int.from_bytes(self.rgb[i: i + 3], "big")

    def colours(self) -> dict[int, int]:
        """How many pixels show each 0xRRGGBB colour."""
        counts: dict[int, int] = {}
        for i in range(0, len(self.rgb), 3):
            colour = int.from_bytes(self.rgb[i: i + 3], "big")
            counts[colour] = counts.get(colour, 0) + 1
        return counts


@dataclass
class Completed:
    returncode: int
    stdout: str
    stderr: str


def _read(path: Path) -> str:
    try:
        return path.read_bytes().decode("utf-8", errors="replace")
    except OSError:
        return ""


def _kill(proc: subprocess.Popen) -> None:
    """Ends one Wine process by its own Linux process: the loader is the Windows process, so this
    touches neither the wineserver nor the processes of other tests."""
    if proc.poll() is None:
        try:
            os.kill(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    proc.wait()


# --- the temporary folder of the Wine user --------------------------------------------------------

_TEMP_LOCK = "vantrel-e2e-temp.lock"


@contextmanager
def _file_lock(path: Path, mode: int):
    """A lock shared by every test process (fcntl.LOCK_SH or LOCK_EX)."""
    with open(path, "a+b") as f:
        fcntl.flock(f, mode)
        try:
            yield
        finally:
            fcntl.flock(f, fcntl.LOCK_UN)


_temp_exclusive_held = False  # flock locks of one file conflict even within one process


@contextmanager
def _temp_lock(wine: Wine, mode: int):
    global _temp_exclusive_held
    if _temp_exclusive_held:
        yield
        return
    with _file_lock(wine.prefix.parent / f"{wine.prefix.name}.{_TEMP_LOCK}", mode):
        _temp_exclusive_held = mode == fcntl.LOCK_EX
        try:
            yield
        finally:
            _temp_exclusive_held = False


# --- projectors ----------------------------------------------------------------------------------


@dataclass
class RunResult:
    traces: list[str]
    debug_strings: list[DebugString]
    exit_code: int | None  # None when the process had to be killed
    ended_by: str  # "exit", "trace" (until_trace seen, then killed) or "timeout" (killed)
    stdout: str
    stderr: str
    duration: float

    @property
    def timed_out(self) -> bool:
        return self.ended_by == "timeout"


class Projector:
    """A projector running under Wine. Use as a context manager or call stop()."""

    def __init__(self, wine: Wine, exe: Path, args, run_dir: Path, helpers: "WinInfo") -> None:
        self.exe = Path(exe)
        self.wine = wine
        self._helpers = helpers
        run_dir.mkdir(parents=True, exist_ok=True)
        self.stdout_path = run_dir / "stdout.txt"
        self.stderr_path = run_dir / "stderr.txt"
        self._lock = _temp_lock(wine, fcntl.LOCK_SH)
        self._lock.__enter__()
        self.args = list(args)
        self.started = time.monotonic()
        self.process = self._launch()
        self.started_again = False
        self.ended_by: str | None = None
        self.duration: float | None = None

    def _launch(self) -> subprocess.Popen:
        return self.wine.popen([self.exe, *self.args], self.stdout_path, self.stderr_path,
                               debug="-all,+debugstr")

    def _start_again_if_wine_failed(self) -> bool:
        """Now and then Wine fails to start a program: it ends at once, non-zero, with no output
        at all. The projector never ends that way by itself (its start failures show a message
        box), so such a start is made once more. True when it was started again."""
        if self.started_again or self.process.returncode in (None, 0):
            return False
        if time.monotonic() - self.started > SILENT_START_FAILURE_SECONDS:
            return False
        if _read(self.stdout_path) or _read(self.stderr_path):
            return False
        self.started_again = True
        self.started = time.monotonic()
        self.process = self._launch()
        return True

    def __enter__(self) -> "Projector":
        return self

    def __exit__(self, *exc) -> None:
        self.stop()

    def debug_strings(self) -> list[DebugString]:
        return parse_debug_strings(_read(self.stderr_path))

    def traces(self) -> list[str]:
        return trace_lines(self.debug_strings())

    def running(self) -> bool:
        if self.process.poll() is None:
            return True
        return self._start_again_if_wine_failed()

    def has_trace(self, wanted: str | re.Pattern) -> bool:
        """A trace line equals the text, or matches the compiled pattern (re.search)."""
        lines = self.traces()
        if isinstance(wanted, re.Pattern):
            return any(wanted.search(line) for line in lines)
        return wanted in lines

    def wait_trace(self, wanted: str | re.Pattern, timeout: float = RUN_TIMEOUT) -> bool:
        """Waits until has_trace(wanted); False when the process ended or time ran out."""
        deadline = time.monotonic() + timeout
        while True:
            if self.has_trace(wanted):
                return True
            if not self.running() or time.monotonic() >= deadline:
                return self.has_trace(wanted)
            time.sleep(0.05)

    def wait(self, timeout: float = RUN_TIMEOUT) -> int | None:
        """The exit code once the process ends by itself; None if it still runs after timeout."""
        deadline = time.monotonic() + timeout
        try:
            code = self.process.wait(timeout)
            if self._start_again_if_wine_failed():
                code = self.process.wait(max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            return None
        self._finish("exit")
        return code

    def windows(self, visible_only: bool = True) -> list[dict]:
        """The process's top-level windows as vantrel-wininfo reports them."""
        return self._helpers.windows(exe=self.exe, visible_only=visible_only)

    def wait_window(self, timeout: float = RUN_TIMEOUT, **match) -> dict | None:
        """The first visible top-level window whose fields equal the given ones (title=..., ...)."""
        deadline = time.monotonic() + timeout
        while True:
            for w in self.windows():
                if all(w.get(k) == v for k, v in match.items()):
                    return w
            if not self.running() or time.monotonic() >= deadline:
                return None
            time.sleep(0.1)

    def key(self, virtual_key: int, alt: bool = False) -> dict:
        """Types one key into its window (27 Escape, 115 with alt=True: Alt+F4)."""
        return self._helpers.key(self.exe, virtual_key, alt)

    def press(self, caption: str, button: str, timeout: float = 10.0) -> dict | None:
        """Presses a button of one of its dialogs, as WinInfo.press does."""
        return self._helpers.press(caption, button, timeout, exe=self.exe)

    def fill(self, caption: str, control_id: int, text: str, timeout: float = 10.0) -> dict | None:
        """Types a text into a control of one of its dialogs, as WinInfo.fill does."""
        return self._helpers.fill(caption, control_id, text, timeout, exe=self.exe)

    def close(self) -> None:
        """Asks its windows to close, as their close button does, once one is shown (a movie
        may trace from its first frame before the window appears)."""
        self.wait_window(RUN_TIMEOUT)
        self._helpers.close(self.exe)

    def capture(self, window: dict) -> Capture:
        """The client area of one of its windows (a dict from windows()) as shown on screen."""
        return self.wine.capture(window["client_screen"], self.stdout_path.parent)

    def stop(self, reason: str = "timeout") -> None:
        """Kills the process if it still runs; does nothing once it has ended."""
        if self.ended_by is not None:
            return
        if self.process.poll() is None:
            _kill(self.process)
            self._finish(reason)
        else:
            self._finish("exit")

    def _finish(self, reason: str) -> None:
        if self.ended_by is None:
            self.ended_by = reason
            self.duration = time.monotonic() - self.started
            self._lock.__exit__(None, None, None)

    def describe(self, lines: int = 15) -> str:
        """A failure message: state, traces so far and the end of Wine's output."""
        state = "running" if self.process.poll() is None else f"ended with exit code {self.process.returncode}"
        tail = "\n".join(_read(self.stderr_path).splitlines()[-lines:])
        return f"{self.exe.name} {state}; traces: {self.traces()!r}\nstderr (end):\n{tail}"

    def result(self) -> RunResult:
        if self.ended_by is None:
            raise RuntimeError("the projector still runs; stop() or wait() first")
        strings = self.debug_strings()
        killed = self.ended_by != "exit"
        return RunResult(trace_lines(strings), strings,
                         None if killed else self.process.returncode, self.ended_by,
                         _read(self.stdout_path), _read(self.stderr_path), self.duration or 0.0)


# --- the window inspector ------------------------------------------------------------------------


class WinInfo:
    """Runs tests/support/wininfo.cpp (vantrel-wininfo.exe) to see windows as a user would."""

    def __init__(self, wine: Wine, bin_dir: Path, scratch: Path) -> None:
        self.wine = wine
        self.exe = bin_dir / "vantrel-wininfo.exe"
        self.scratch = scratch

    def _run(self, args, timeout: float = HELPER_TIMEOUT) -> Completed:
        require(self.exe)
        return self.wine.run([self.exe, *args], self.scratch, timeout)

    def windows(self, exe: Path | str | None = None, visible_only: bool = True,
                children: bool = False) -> list[dict]:
        args = ["list"]
        if exe is not None:
            args += ["--exe", self._exe_arg(exe)]
        if not visible_only:
            args.append("--hidden")
        if children:
            args.append("--children")
        done = self._run(args)
        if done.returncode != 0:
            pytest.fail(f"vantrel-wininfo list failed ({done.returncode}):\n{done.stderr}")
        return [json.loads(line) for line in done.stdout.splitlines() if line.strip()]

    def screen(self) -> dict:
        """{"monitors": [[left, top, right, bottom], ...] in the system's order, "cursor": [x, y]}."""
        done = self._run(["screen"])
        if done.returncode != 0:
            pytest.fail(f"vantrel-wininfo screen failed ({done.returncode}):\n{done.stderr}")
        return json.loads(done.stdout)

    def key(self, exe: Path | str, virtual_key: int, alt: bool = False) -> dict:
        """Brings the program's window to the front and types one key (VK_ code), as a user."""
        args = ["key", "--exe", self._exe_arg(exe), "--vk", str(virtual_key)]
        # One keyboard for every test: no other test's typing between the focus and the key.
        with _file_lock(self.wine.prefix.parent / f"{self.wine.prefix.name}.input.lock",
                        fcntl.LOCK_EX):
            done = self._run(args + (["--alt"] if alt else []))
        if done.returncode != 0:
            pytest.fail(f"vantrel-wininfo key failed ({done.returncode}):\n{done.stderr}")
        return json.loads(done.stdout.strip().splitlines()[-1])

    def close(self, exe: Path | str) -> None:
        """Asks the program's visible windows to close, as their close button does."""
        done = self._run(["close", "--exe", self._exe_arg(exe)])
        if done.returncode != 0:
            pytest.fail(f"vantrel-wininfo close found no window ({done.returncode})")

    @staticmethod
    def _exe_arg(exe: Path | str) -> str:
        return Wine.windows_path(exe) if Path(str(exe)).is_absolute() else str(exe)

    def press(self, caption: str, button: str, timeout: float = 10.0,
              exe: Path | str | None = None) -> dict | None:
        """Presses a button (by its text, '&' ignored) of the dialog with this caption (of that
        program), waiting up to timeout for the dialog to appear. Returns what the dialog
        showed, None if absent."""
        args = ["press", "--caption", caption, "--button", button]
        return self._on_dialog(args, timeout, exe)

    def fill(self, caption: str, control_id: int, text: str, timeout: float = 10.0,
             exe: Path | str | None = None) -> dict | None:
        """Puts the text into the control with that id (an edit box, a combo box's edit field) of
        the dialog with this caption, as typing would, waiting up to timeout for the dialog.
        Returns what the dialog showed, None if absent."""
        args = ["fill", "--caption", caption, "--id", str(control_id), "--text", text]
        return self._on_dialog(args, timeout, exe)

    def _on_dialog(self, args: list, timeout: float, exe: Path | str | None) -> dict | None:
        args = args + ["--timeout", str(int(timeout * 1000))]
        if exe is not None:
            args += ["--exe", self._exe_arg(exe)]
        done = self._run(args, timeout + HELPER_TIMEOUT)
        if done.returncode == 1:
            return None
        if done.returncode != 0:
            pytest.fail(f"vantrel-wininfo {args[0]} failed ({done.returncode}):\n{done.stderr}")
        return json.loads(done.stdout.strip().splitlines()[-1])


class UserInput:
    """Runs tests/support/input_driver.cpp (vantrel-input): clicks and keys through the system's
    input queue, as a user at the mouse and keyboard would; one test's input at a time."""

    def __init__(self, wine: Wine, bin_dir: Path, scratch: Path) -> None:
        self.wine = wine
        self.exe = bin_dir / "vantrel-input.exe"
        self.scratch = scratch

    def run(self, *args) -> dict:
        require(self.exe)
        with _file_lock(self.wine.prefix.parent / f"{self.wine.prefix.name}.input.lock",
                        fcntl.LOCK_EX):
            done = self.wine.run([self.exe, *map(str, args)], self.scratch)
        if done.returncode != 0:
            pytest.fail(f"vantrel-input {args} failed ({done.returncode}):\n{done.stderr}")
        return json.loads(done.stdout.strip().splitlines()[-1])

    def click(self, point, button: str = "left", hwnd: int | None = None) -> None:
        self.run("click", "--button", button, "--at", f"{point[0]},{point[1]}",
                 *(["--hwnd", hwnd] if hwnd else []))

    def keys(self, *virtual_keys: int, hwnd: int | None = None) -> None:
        args = [a for key in virtual_keys for a in ("--vk", key)]
        self.run("keys", *args, *(["--hwnd", hwnd] if hwnd else []))


# --- fixtures ------------------------------------------------------------------------------------


def require(path: Path) -> Path:
    if not path.exists():
        pytest.fail(f"{path} is missing: build the Windows tree first "
                    "(scripts/test does; VANTREL_BIN names the folder)")
    return path


@pytest.fixture(scope="session")
def bin_dir() -> Path:
    return require(vantrel_bin())


@pytest.fixture(scope="session")
def wine(bin_dir, tmp_path_factory) -> Wine:
    """The Wine prefix matching the binaries (64-bit for an x86_64 build)."""
    programs = [bin_dir / "vantrel.exe", *sorted(bin_dir.glob("*.exe"))]
    bits = next((b for b in map(pe_bits, programs) if b is not None), None)
    if bits is None:
        pytest.fail(f"no Windows program in {bin_dir}")
    return Wine(bits, tmp_path_factory.mktemp("wine"))


class ThrowawayWine(Wine):
    """A copy of the test prefix with a wineserver of its own, for tests that change what the
    prefix's services read at start or that end the session."""

    def __init__(self, original: Wine, folder: Path) -> None:
        self.bits = original.bits
        self.prefix = folder / "prefix"
        subprocess.run(["cp", "-a", "--reflink=auto", str(original.prefix), str(self.prefix)],
                       stdin=subprocess.DEVNULL, check=True, timeout=HELPER_TIMEOUT * 10)
        self.env = {**original.env, "WINEPREFIX": str(self.prefix)}
        self.loader = original.loader
        self.start_server(folder)

    def start_server(self, scratch: Path) -> None:
        """A persistent wineserver for the copy, with its services up before any test program
        starts (the first start of a copy otherwise takes long enough to miss a test's wait)."""
        subprocess.run(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=HELPER_TIMEOUT, check=False)
        done = self.run(["cmd", "/c", "echo", "ready"], scratch, timeout=HELPER_TIMEOUT * 4)
        if "ready" not in done.stdout:
            pytest.fail(f"the copy of the prefix did not start:\n{done.stderr}")

    def stop_server(self) -> None:
        """Ends every program of the copy and its wineserver (start_server starts it again)."""
        for flag in ("-k", "-w"):
            subprocess.run(["wineserver", flag], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=HELPER_TIMEOUT, check=False)


@pytest.fixture
def throwaway_prefix(wine, bin_dir, tmp_path):
    """(ThrowawayWine, WinInfo): a copy of the prefix, removed with its server after the test."""
    folder = tmp_path / "throwaway"
    folder.mkdir()
    copy = ThrowawayWine(wine, folder)
    try:
        yield copy, WinInfo(copy, bin_dir, folder / "wininfo")
    finally:
        copy.stop_server()
        shutil.rmtree(copy.prefix, ignore_errors=True)


@pytest.fixture(scope="session")
def wininfo(wine, bin_dir, tmp_path_factory) -> WinInfo:
    return WinInfo(wine, bin_dir, tmp_path_factory.mktemp("wininfo"))


@pytest.fixture(scope="session")
def user_input(wine, bin_dir, tmp_path_factory) -> UserInput:
    return UserInput(wine, bin_dir, tmp_path_factory.mktemp("input"))


@pytest.fixture(scope="session")
def wine_temp(wine, tmp_path_factory) -> Path:
    """The Wine user's temporary folder (where the projector writes rf.swf and zav2uri.ini)."""
    scratch = tmp_path_factory.mktemp("temp")
    echoed = wine.run(["cmd", "/c", "echo", "%TEMP%"], scratch).stdout.strip()
    unix = wine.run(["winepath", "-u", echoed], scratch).stdout.strip()
    if not echoed or not unix or not Path(unix).is_dir():
        pytest.fail(f"cannot find the Wine temporary folder ({echoed!r} -> {unix!r})")
    return Path(unix)


@pytest.fixture
def wine_temp_exclusive(wine, wine_temp) -> Path:
    """The Wine temporary folder, with no other test's projector running meanwhile."""
    with _temp_lock(wine, fcntl.LOCK_EX):
        yield wine_temp


def settings_text(settings) -> str:
    """INI text for the builder from a dict ({key: value} or {section: {key: value}}) or text."""
    if isinstance(settings, str):
        return settings
    if all(isinstance(v, dict) for v in settings.values()):
        sections = settings
    else:
        sections = {"projector": settings}
    lines = []
    for section, keys in sections.items():
        lines.append(f"[{section}]")
        lines.extend(f"{k} = {v}" for k, v in keys.items())
    return "\n".join(lines) + "\n"


@pytest.fixture
def build_projector(wine, bin_dir, tmp_path):
    """build_projector(movie_bytes, settings=None, record=None, embeds={}, ocx=None,
    name="app", extra_args=(), movie_name="movie.swf") -> Path of the packed exe (in the
    test's own folder); the movie is given to the builder as a file of that name."""

    def build(movie: bytes, settings=None, record=None, embeds=None, ocx=None,
              name: str = "app", extra_args=(), movie_name: str = "movie.swf") -> Path:
        if settings is not None and record is not None:
            raise ValueError("give settings or record, not both")
        require(bin_dir / "vantrel.exe")
        folder = tmp_path / f"build-{name}"
        folder.mkdir(parents=True, exist_ok=True)
        movie_path = folder / movie_name
        movie_path.write_bytes(movie)
        # The file name gives the program its title, and one copy per title may run: names are
        # unique, so projectors of tests running at the same time never meet as two copies.
        exe = tmp_path / f"{name}-{secrets.token_hex(4)}.exe"
        args = [require(bin_dir / "vantrel-build.exe"), "--movie", Wine.windows_path(movie_path),
                "--out", Wine.windows_path(exe)]
        if settings is not None:
            ini = folder / "settings.ini"
            ini.write_bytes(settings_text(settings).encode(ANSI_CODE_PAGE))
            args += ["--settings", Wine.windows_path(ini)]
        if record is not None:
            rec = folder / "record.txt"
            rec.write_bytes("".join(f"{line}\r\n" for line in record).encode(ANSI_CODE_PAGE))
            args += ["--record", Wine.windows_path(rec)]
        for embed_name, data in (embeds or {}).items():
            path = folder / f"embed-{len(args)}.bin"
            path.write_bytes(data if isinstance(data, bytes) else Path(data).read_bytes())
            args += ["--embed", f"{embed_name}={Wine.windows_path(path)}"]
        if ocx is not None:
            args += ["--ocx", Wine.windows_path(ocx)]
        args += list(extra_args)
        done = _wine_run(args, folder)
        if done.returncode != 0 or not exe.exists():
            pytest.fail(f"vantrel-build failed ({done.returncode}):\n{done.stderr}{done.stdout}")
        return exe

    return build


def _wine_run(args, folder: Path) -> Completed:
    """scripts/wine-run, output through files."""
    out_path, err_path = folder / "wine-run.out", folder / "wine-run.err"
    with open(out_path, "wb") as out, open(err_path, "wb") as err, \
            open(os.devnull, "rb") as devnull:
        proc = subprocess.Popen([str(REPO / "scripts" / "wine-run"), *map(str, args)],
                                stdin=devnull, stdout=out, stderr=err, cwd=folder)
    try:
        rc = proc.wait(BUILD_TIMEOUT)
    except subprocess.TimeoutExpired:
        # The loader is a child of wine-run's shell; end it alone, then the shell ends too.
        for child in _children(proc.pid):
            try:
                os.kill(child, signal.SIGKILL)
            except ProcessLookupError:
                pass
        _kill(proc)
        pytest.fail(f"{args[0]} did not end within {BUILD_TIMEOUT} s")
    return Completed(rc, _read(out_path), _read(err_path))


def _children(pid: int) -> list[int]:
    try:
        return [int(c) for c in Path(f"/proc/{pid}/task/{pid}/children").read_text().split()]
    except OSError:
        return []


@pytest.fixture
def start_projector(wine, wininfo, tmp_path):
    """start_projector(exe, args=[]) -> Projector, running; stopped at the end of the test."""
    started: list[Projector] = []

    def start(exe: Path, args=()) -> Projector:
        projector = Projector(wine, exe, list(args), tmp_path / f"run-{len(started) + 1}", wininfo)
        started.append(projector)
        return projector

    yield start
    for projector in started:
        projector.stop()


@pytest.fixture
def run_projector(start_projector):
    """run_projector(exe, args=[], timeout=20, until_trace=None) -> RunResult.

    Waits until the process ends by itself, or until a trace line equals until_trace (then
    kills it; a compiled pattern matches with re.search), or until timeout (then kills it:
    result.timed_out)."""

    def run(exe: Path, args=(), timeout: float = RUN_TIMEOUT,
            until_trace: str | re.Pattern | None = None):
        projector = start_projector(exe, args)
        if until_trace is None:
            if projector.wait(timeout) is None:
                projector.stop("timeout")
        elif projector.wait_trace(until_trace, timeout):
            projector.stop("trace")
        else:
            projector.stop("timeout")
        return projector.result()

    return run


@pytest.fixture
def run_movie(build_projector, run_projector):
    """run_movie(movie, settings=None, record=None, args=(), timeout=20, until_trace=None)
    -> RunResult: builds a projector from a Movie, SWF bytes, or Actions (played as the only
    frame of a 320x240 movie) and runs it as run_projector does."""
    from swfasm import Actions, Movie

    def run(movie, settings=None, record=None, args=(), timeout: float = RUN_TIMEOUT,
            until_trace=None, name: str = "movie"):
        if isinstance(movie, Actions):
            movie = Movie(width=320, height=240).frame(movie)
        if isinstance(movie, Movie):
            movie = movie.to_bytes()
        exe = build_projector(movie, settings=settings, record=record, name=name)
        return run_projector(exe, args, timeout=timeout, until_trace=until_trace)

    return run
