#!/usr/bin/python3
"""Script speed of the built-in player against the Ruffle web player, in one run.

    /usr/bin/python3 bench/bench_against_ruffle.py [--runs N] [--skip-wine] [--skip-before]

Times the five one-frame movies of bench/script_movies.py (a counting loop of 5.1 million
actions, 200,000 calls of a one-line function, 100,000 Array.push calls, 20,000 properties set
and read by computed names, 50,000 single-character string appends) on:

- "before": our engine at commit b5a30a9, before time-based limits (built from `git archive` in
  build/bench-before/, its 2,000,000-action budget lifted so that the loops finish at all);
- "native": this tree's engine, an optimised native build (build/native-release/);
- "wine": this tree's engine built for Windows (build/win64/, the win64 preset) under Wine;
- "ruffle": the Ruffle web player (npm @ruffle-rs/ruffle, installed into build/ruffle/) in
  Debian's headless Chromium, on a page served from 127.0.0.1 only.

Ours are timed by bench_player (bench/bench_player.cpp) around the frame; Ruffle by the movie
itself with getTimer, as traced. Each figure is the best of --runs runs (5 by default): the
machine is shared, and the fastest run is the one least disturbed by anything else. Peak
memory: the process's peak resident set (bench_player; under Wine the peak working set), and
for Ruffle the peak resident set of Chromium's renderer process that ran the movie.

Prints a table and the speed-up against Ruffle; never fails on a time.
"""

from __future__ import annotations

import argparse
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
BUILD = REPO / "build"
sys.path.insert(0, str(REPO / "bench"))

from script_movies import MOVIES  # noqa: E402

BEFORE_COMMIT = "b5a30a9"
RUFFLE_PACKAGE = "@ruffle-rs/ruffle"
RUN_LIMIT = 120.0
TRACE = re.compile(r": (\d+) ms \(")


def run(cmd, **kw) -> subprocess.CompletedProcess:
    return subprocess.run(cmd, check=True, **kw)


def cmake_build(source: Path, build: Path, extra: list[str]) -> Path:
    if not (build / "build.ninja").exists():
        run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
             "-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_C_COMPILER=clang", *extra],
            stdout=subprocess.DEVNULL)
    run(["cmake", "--build", build, "--target", "bench_player"], stdout=subprocess.DEVNULL)
    return build / "bench" / "bench_player"


def build_before() -> Path:
    """The engine as it was before this work, with bench_player added to it."""
    source = BUILD / "bench-before" / "src"
    if not (source / "CMakeLists.txt").exists():
        source.mkdir(parents=True, exist_ok=True)
        archive = subprocess.run(["git", "-C", REPO, "archive", BEFORE_COMMIT], check=True,
                                 stdout=subprocess.PIPE).stdout
        run(["tar", "-x", "-C", source], input=archive)
    shutil.copy(REPO / "bench" / "bench_player.cpp", source / "bench" / "bench_player.cpp")
    return cmake_build(source, BUILD / "bench-before" / "build",
                       ["-DCMAKE_CXX_FLAGS=-DVANTREL_BENCH_LIFT_ACTION_BUDGET"])


def build_native() -> Path:
    return cmake_build(REPO, BUILD / "native-release", [])


def build_windows() -> Path:
    if not (BUILD / "win64" / "build.ninja").exists():
        run(["cmake", "--preset", "win64"], cwd=REPO, stdout=subprocess.DEVNULL)
    run(["cmake", "--build", "--preset", "win64", "--target", "bench_player"], cwd=REPO,
        stdout=subprocess.DEVNULL)
    found = list((BUILD / "win64").rglob("bench_player.exe"))
    if not found:
        sys.exit("bench_player.exe was not built")
    return found[0]


def parse_ours(output: str) -> tuple[float, int, str]:
    ms = re.search(r"^frames_ms: ([\d.]+)", output, re.M)
    kb = re.search(r"^peak_kb: (-?\d+)", output, re.M)
    traced = re.search(r"^trace: (.*)$", output, re.M)
    if not ms or not kb:
        raise RuntimeError(f"no figures in: {output!r}")
    return float(ms.group(1)), int(kb.group(1)), traced.group(1) if traced else "(no trace)"


def run_native(program: Path, movie: Path) -> tuple[float, int, str]:
    done = subprocess.run([program, movie], capture_output=True, text=True, timeout=RUN_LIMIT)
    return parse_ours(done.stdout)


def run_wine(program: Path, movie: Path) -> tuple[float, int, str]:
    env = dict(os.environ, VANTREL_WINE_BITS="64")
    done = subprocess.run([REPO / "scripts" / "wine-run", program, movie], capture_output=True,
                          text=True, timeout=RUN_LIMIT, env=env)
    return parse_ours(done.stdout.replace("\r", ""))


# --- Ruffle in headless Chromium ---------------------------------------------------------------

PAGE = """<!doctype html>
<html><body>
<script>
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  letterbox: "off", warnOnUnsupportedContent: false, logLevel: "info", publicPath: "ruffle/",
  preferredRenderer: "canvas"};
</script>
<script src="ruffle/ruffle.js"></script>
<script>
// Traces reach the page's console through Ruffle's log at level info.
window.addEventListener("load", () => {
  const movie = new URLSearchParams(location.search).get("movie");
  const player = window.RufflePlayer.newest().createPlayer();
  player.style.width = "320px";
  player.style.height = "240px";
  document.body.appendChild(player);
  const report = (text) => console.log("BENCH-TRACE " + text);
  // The element keeps the observer for the instance that the load makes.
  player.traceObserver = report;
  player.onFSCommand = (command) => { console.log("BENCH-QUIT " + command); return true; };
  player.load({url: movie, allowScriptAccess: true}).catch((e) => console.log("BENCH-ERROR " + e));
});
</script>
</body></html>
"""


def install_ruffle() -> Path:
    folder = BUILD / "ruffle"
    package = folder / "node_modules" / "@ruffle-rs" / "ruffle"
    if not (package / "ruffle.js").exists():
        folder.mkdir(parents=True, exist_ok=True)
        run(["npm", "install", "--no-audit", "--no-fund", "--prefix", folder, RUFFLE_PACKAGE],
            stdout=subprocess.DEVNULL)
    site = folder / "site"
    if site.exists():
        shutil.rmtree(site)
    site.mkdir()
    shutil.copytree(package, site / "ruffle")
    (site / "index.html").write_text(PAGE)
    return site


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".swf": "application/x-shockwave-flash"}

    def log_message(self, *args):
        pass


def serve(site: Path) -> tuple[http.server.ThreadingHTTPServer, int]:
    handler = lambda *a, **k: QuietHandler(*a, directory=str(site), **k)  # noqa: E731
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, server.server_address[1]


def process_tree(root: int) -> list[int]:
    children: dict[int, list[int]] = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append(int(entry.name))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def renderer_peak_kb(pids: list[int], peaks: dict[int, int]) -> None:
    for pid in pids:
        try:
            if b"--type=renderer" not in Path(f"/proc/{pid}/cmdline").read_bytes():
                continue
            status = Path(f"/proc/{pid}/status").read_text()
        except OSError:
            continue
        hwm = re.search(r"^VmHWM:\s+(\d+) kB", status, re.M)
        if hwm:
            peaks[pid] = max(peaks.get(pid, 0), int(hwm.group(1)))


def run_ruffle(port: int, movie_name: str) -> tuple[float, int, str]:
    profile = tempfile.mkdtemp(prefix="bench-chromium-")
    log = Path(profile) / "stderr.txt"
    url = f"http://127.0.0.1:{port}/index.html?movie={movie_name}"
    with open(log, "wb") as err:
        browser = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-extensions", "--mute-audio", "--enable-logging=stderr", "--v=0",
             f"--user-data-dir={profile}", url],
            stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
    peaks: dict[int, int] = {}
    traced = None
    started = time.monotonic()
    try:
        while time.monotonic() - started < RUN_LIMIT:
            renderer_peak_kb(process_tree(browser.pid), peaks)
            text = log.read_text(errors="replace")
            # Ruffle logs each trace at level info (the observer is set on instances only).
            found = (re.search(r'BENCH-TRACE ([^"]*)"', text)
                     or re.search(r"log_adapter\.rs:\d+%c (.*?) color: ", text))
            if found:
                traced = found.group(1)
                break
            if "BENCH-ERROR" in text or browser.poll() is not None:
                break
            time.sleep(0.05)
        renderer_peak_kb(process_tree(browser.pid), peaks)
    finally:
        # Chromium's helpers (the crash handler) leave its process group: end them by id too.
        leftovers = process_tree(browser.pid)
        if browser.poll() is None:
            os.killpg(browser.pid, 15)
            try:
                browser.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(browser.pid, 9)
                browser.wait()
        for pid in leftovers:
            try:
                os.kill(pid, 15)
            except OSError:
                pass
        shutil.rmtree(profile, ignore_errors=True)
    if traced is None:
        raise RuntimeError(f"Ruffle traced nothing for {movie_name}")
    ms = TRACE.search(traced)
    return float(ms.group(1)) if ms else float("nan"), max(peaks.values(), default=-1), traced


# --- the run -----------------------------------------------------------------------------------

def best_of(runs: int, measure) -> tuple[float, int, str]:
    results = [measure() for _ in range(runs)]
    return (min(r[0] for r in results), max(r[1] for r in results), results[-1][2])


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--skip-wine", action="store_true")
    parser.add_argument("--skip-before", action="store_true")
    args = parser.parse_args()

    movies = BUILD / "bench-movies"
    movies.mkdir(parents=True, exist_ok=True)
    for name, make in MOVIES.items():
        (movies / f"{name}.swf").write_bytes(make().to_bytes())

    print("building ...", flush=True)
    players = {"native": lambda m, p=build_native(): run_native(p, m)}
    if not args.skip_before:
        players = {"before": lambda m, p=build_before(): run_native(p, m), **players}
    if not args.skip_wine:
        players["wine"] = lambda m, p=build_windows(): run_wine(p, m)
    site = install_ruffle()
    for name in MOVIES:
        shutil.copy(movies / f"{name}.swf", site / f"{name}.swf")
    server, port = serve(site)

    results: dict[str, dict[str, tuple[float, int, str]]] = {}
    try:
        for name in MOVIES:
            movie = movies / f"{name}.swf"
            row = {}
            for player, measure in players.items():
                row[player] = best_of(args.runs, lambda: measure(movie))
            row["ruffle"] = best_of(args.runs, lambda: run_ruffle(port, f"{name}.swf"))
            results[name] = row
            print(f"  {name}: " + ", ".join(f"{p} {r[0]:.0f} ms" for p, r in row.items()),
                  flush=True)
    finally:
        server.shutdown()

    columns = list(players) + ["ruffle"]
    print()
    print("Time of the frame in ms (best of %d runs); peak memory in MB" % args.runs)
    print(f"{'movie':<22}" + "".join(f"{c:>10}" for c in columns)
          + "".join(f"{'ruffle/' + c:>16}" for c in columns if c in ("native", "wine")))
    for name, row in results.items():
        line = f"{name:<22}" + "".join(f"{row[c][0]:>10.0f}" for c in columns)
        for c in ("native", "wine"):
            if c in row:
                line += f"{row['ruffle'][0] / max(row[c][0], 0.5):>15.1f}x"
        print(line)
    print()
    print(f"{'peak memory (MB)':<22}" + "".join(f"{c:>10}" for c in columns))
    for name, row in results.items():
        print(f"{name:<22}" + "".join(f"{row[c][1] / 1024:>10.1f}" for c in columns))
    print()
    print("What each traced (last run):")
    for name, row in results.items():
        for c in columns:
            print(f"  {name:<20} {c:<7} {row[c][2]}")


if __name__ == "__main__":
    main()
