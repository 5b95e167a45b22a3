#!/usr/bin/python3
"""A movie command's round trip under Wine: fscommand of a trivial command ("vantrel.appdir",
which writes one variable) until the movie sees its result, timed by the movie itself with
getTimer() over many calls, and a loop of the same length without the command for comparison.

    VANTREL_BIN=build/win64/bin /usr/bin/python3 bench/bench_round_trip.py [calls]

Prints figures only; it never fails on a time."""

import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from bench_startup import build  # noqa: E402
from conftest import Wine, parse_debug_strings, pe_bits, trace_lines, vantrel_bin  # noqa: E402
from swfasm import Actions, Movie  # noqa: E402

RUN_LIMIT = 120.0


def timed_loop(actions: Actions, name: str, calls: int, with_command: bool) -> Actions:
    """Runs `calls` iterations; each one clears d, optionally asks the host to fill it, and
    counts the iterations where the movie sees a non-empty d. Traces the time and the count."""
    actions.set_var("i", 0).set_var("seen", 0)
    actions.push("t0").get_time().set_variable()
    actions.label(f"{name}_loop")
    actions.set_var("d", "")
    if with_command:
        actions.fscommand("vantrel.appdir", "d")
    actions.push("d").get_variable().push("").equals2().if_(f"{name}_empty")
    actions.push("seen", "seen").get_variable().increment().set_variable()
    actions.label(f"{name}_empty")
    actions.push("i", "i").get_variable().increment().set_variable()
    actions.push("i").get_variable().push(calls).less2().if_(f"{name}_loop")
    actions.push("result", f"{name} ").get_time().push("t0").get_variable().subtract()
    actions.string_add().push(" ms seen ").string_add().push("seen").get_variable().string_add()
    actions.set_variable().trace_var("result")
    return actions


def main() -> None:
    calls = int(sys.argv[1]) if len(sys.argv) > 1 else 50000
    bin_dir = vantrel_bin()
    actions = Actions()
    timed_loop(actions, "bare", calls, with_command=False)
    timed_loop(actions, "command", calls, with_command=True)
    actions.fscommand("vantrel.exit", "")
    movie = Movie(width=320, height=240, frame_rate=24).frame(actions)
    with tempfile.TemporaryDirectory(prefix="bench-round-trip-") as scratch:
        folder = Path(scratch)
        wine = Wine(pe_bits(bin_dir / "vantrel.exe") or 64, folder)
        exe = build(wine, bin_dir, folder, movie, "bench-round-trip.exe")
        err = folder / "run.err"
        proc = wine.popen([exe], folder / "run.out", err, debug="-all,+debugstr")
        started = time.monotonic()
        while proc.poll() is None and time.monotonic() - started < RUN_LIMIT:
            time.sleep(0.05)
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        traces = trace_lines(parse_debug_strings(err.read_text(errors="replace")))
    figures = {}
    for line in traces:
        m = re.fullmatch(r"(bare|command) (\d+) ms seen (\d+)", line)
        if m:
            figures[m.group(1)] = (int(m.group(2)), int(m.group(3)))
    if set(figures) != {"bare", "command"}:
        sys.exit(f"the movie did not report both loops; traces: {traces}")
    bare_ms, _ = figures["bare"]
    command_ms, seen = figures["command"]
    print(f"{calls} calls of vantrel.appdir, result seen by the movie {seen} times")
    print(f"  loop with the command: {command_ms} ms, bare loop: {bare_ms} ms")
    print(f"  round trip: {(command_ms - bare_ms) * 1000 / calls:.1f} us per call")


if __name__ == "__main__":
    main()
