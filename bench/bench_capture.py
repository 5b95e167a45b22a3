#!/usr/bin/python3
"""Capture-and-save of a 1920x1080 screen to PNG and to JPEG (bench_capture.exe of the Windows
build, under Wine), beside ImageMagick's convert of the same captured picture to PNG and to JPEG
in the same run. Prints figures only; it never fails on a time.

    VANTREL_DISPLAY=:N /usr/bin/python3 bench/bench_capture.py [RUNS]

The screen must be 1920x1080, so the benchmark starts an Xvfb of that size on display N+100
with a prefix of its own (copied from the test prefix), and stops both at the end. Ours: best of
RUNS, timed inside the process (capture, then encoding and writing). ImageMagick: best of RUNS
wall-clock runs of `convert capture.bmp out.png` and `convert capture.bmp -quality 90 out.jpg`
(PNG at its default zlib level 7 and at -quality 95, which is level 9 with adaptive filtering)."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
BIN = Path(os.environ.get("VANTREL_BIN", REPO / "build" / "win64" / "bin"))
CONVERT = "/usr/bin/convert"


def best_of(runs: int, args: list[str]) -> float:
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(args, check=True, timeout=120, stdin=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - start)
    return best * 1000


def main() -> None:
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    number = int(os.environ.get("VANTREL_DISPLAY", ":91").lstrip(":")) + 100
    display = f":{number}"
    work = Path(tempfile.mkdtemp(prefix="bench-capture-"))
    prefix = REPO / "build" / "bench-capture" / "wineprefix64"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = {**os.environ, "VANTREL_DISPLAY": display, "VANTREL_WINE_BITS": "64",
           "VANTREL_WINEPREFIX": str(prefix)}
    script = 'source scripts/wine-env && vantrel_wine_ready >/dev/null 2>&1 && ' \
             '"$WINELOADER" "$1" "$2" 1920 1080 "$3" >"$4" 2>&1; rc=$?; wineserver -k; exit $rc'
    try:
        time.sleep(1)  # Xvfb's socket; wine-env would otherwise start one of the wrong size
        out = work / "bench.txt"
        subprocess.run(["bash", "-c", script, "_", str(BIN / "bench_capture.exe"),
                        "Z:" + str(work).replace("/", "\\"), str(runs), str(out)],
                       cwd=REPO, env=env, check=True, timeout=600)
        print("Vantrel (bench_capture.exe under Wine, 1920x1080):")
        print("  " + out.read_text().replace("\n", "\n  ").rstrip())
    finally:
        xvfb.terminate()
        xvfb.wait(10)
    bmp = str(work / "capture.bmp")
    png7 = best_of(runs, [CONVERT, bmp, str(work / "im.png")])
    png9 = best_of(runs, [CONVERT, bmp, "-quality", "95", str(work / "im9.png")])
    jpeg = best_of(runs, [CONVERT, bmp, "-quality", "90", str(work / "im.jpg")])
    print("ImageMagick convert of the same capture.bmp (process start included):")
    print(f"  BMP to PNG (default): {png7:.1f} ms, {os.path.getsize(work / 'im.png')} bytes")
    print(f"  BMP to PNG (level 9, adaptive): {png9:.1f} ms, "
          f"{os.path.getsize(work / 'im9.png')} bytes")
    print(f"  BMP to JPEG q90: {jpeg:.1f} ms, {os.path.getsize(work / 'im.jpg')} bytes")
    print(f"Vantrel files: PNG {os.path.getsize(work / 'capture.png')} bytes, "
          f"JPEG {os.path.getsize(work / 'capture.jpg')} bytes")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
