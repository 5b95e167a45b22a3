#!/usr/bin/python3
"""Start-up time of a projector under Wine: from process start to the first trace of the movie's
first frame, and to the end of the process when that frame calls "vantrel.exit", beside the same
figure of an empty Windows program and of one that only opens and closes a window, in alternating
runs (min / median / max); and the size of vantrel.exe.

    VANTREL_BIN=build/win64/bin /usr/bin/python3 bench/bench_startup.py [runs]

VANTREL_BIN32 names the folder of the i686 build for its size (default build/win/bin).

Uses the end-to-end helpers (tests/e2e): the Wine prefix, the builder and the SWF assembler.
Prints figures only; it never fails on a time."""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from conftest import EXAMPLE_RECORD, Wine, pe_bits, vantrel_bin  # noqa: E402
from swfasm import Actions, Movie  # noqa: E402

FIRST_TRACE = b'OutputDebugStringA "first frame'
RUN_LIMIT = 30.0


def build(wine: Wine, bin_dir: Path, folder: Path, movie: Movie | None = None,
          name: str = "bench-startup.exe") -> Path:
    """Packs the movie (by default one that traces "first frame" and exits) with the example
    record at the design size."""
    if movie is None:
        movie = Movie(width=320, height=240, frame_rate=24).frame(
            Actions().trace_text("first frame").fscommand("vantrel.exit", ""))
    (folder / "movie.swf").write_bytes(movie.to_bytes())
    record = list(EXAMPLE_RECORD)
    record[4] = "DES"  # design size: no maximising in the figure
    (folder / "record.txt").write_bytes("".join(f"{line}\r\n" for line in record).encode())
    exe = folder / name
    done = wine.run([bin_dir / "vantrel-build.exe", "--movie", Wine.windows_path(folder / "movie.swf"),
                     "--record", Wine.windows_path(folder / "record.txt"),
                     "--out", Wine.windows_path(exe)], folder)
    if done.returncode != 0 or not exe.exists():
        sys.exit(f"vantrel-build failed: {done.stderr}{done.stdout}")
    return exe


def one_run(wine: Wine, exe: Path, folder: Path, index: int) -> tuple[float | None, float | None]:
    """Seconds to the first trace (None for a program that traces nothing) and to the end."""
    err = folder / f"run-{index}.err"
    started = time.monotonic()
    proc = wine.popen([exe], folder / f"run-{index}.out", err, debug="-all,+debugstr")
    seen = ended = None
    while time.monotonic() - started < RUN_LIMIT:
        if seen is None and FIRST_TRACE in err.read_bytes():
            seen = time.monotonic() - started
        if proc.poll() is not None:
            ended = time.monotonic() - started
            break
        time.sleep(0.002)
    if proc.poll() is None:
        proc.kill()
    proc.wait()
    if seen is None and FIRST_TRACE in err.read_bytes():
        seen = time.monotonic() - started
    return seen, ended


def summary(label: str, figures: list[float | None], runs: int) -> str:
    measured = [f for f in figures if f is not None]
    if not measured:
        return f"{label}: no run measured"
    return (f"{label} ({len(measured)} of {runs} runs): min {min(measured) * 1000:.0f} ms, "
            f"median {statistics.median(measured) * 1000:.0f} ms, "
            f"max {max(measured) * 1000:.0f} ms")


def sizes() -> list[str]:
    lines = []
    i686 = Path(os.environ.get("VANTREL_BIN32", REPO / "build" / "win" / "bin"))
    for label, folder in (("i686", i686), ("x86_64", vantrel_bin())):
        exe = folder / "vantrel.exe"
        if exe.exists():
            lines.append(f"vantrel.exe {label} ({pe_bits(exe)}-bit PE): {exe.stat().st_size} bytes")
        else:
            lines.append(f"vantrel.exe {label}: not built ({exe})")
    return lines


def main() -> None:
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    bin_dir = vantrel_bin()
    empty = bin_dir / "empty-windows-program.exe"
    one_window = bin_dir / "one-window-program.exe"
    with tempfile.TemporaryDirectory(prefix="bench-startup-") as scratch:
        folder = Path(scratch)
        wine = Wine(pe_bits(bin_dir / "vantrel.exe") or 64, folder)
        exe = build(wine, bin_dir, folder)
        one_run(wine, exe, folder, 0)  # warms the wineserver and the file cache
        one_run(wine, empty, folder, 0)
        one_run(wine, one_window, folder, 0)
        projector, bare, window = [], [], []
        for i in range(1, runs + 1):
            projector.append(one_run(wine, exe, folder, i))
            bare.append(one_run(wine, empty, folder, runs + i))
            window.append(one_run(wine, one_window, folder, 2 * runs + i))
    print(summary("projector, start to the first frame's first trace", [p[0] for p in projector], runs))
    print(summary("projector, start to exit (the first frame calls exit)", [p[1] for p in projector], runs))
    print(summary("empty Windows program, start to exit", [b[1] for b in bare], runs))
    print(summary("program that opens and closes one window", [w[1] for w in window], runs))
    ends = [p[1] for p in projector if p[1] is not None]
    for label, other in (("empty program", bare), ("one-window program", window)):
        other_ends = [o[1] for o in other if o[1] is not None]
        if ends and other_ends:
            print(f"ratio of the medians, projector to {label}: "
                  f"{statistics.median(ends) / statistics.median(other_ends):.2f}")
    for line in sizes():
        print(line)


if __name__ == "__main__":
    main()
