#!/usr/bin/python3
"""Frame cost of the renderer on a busy movie (bench/busy_movie.py: 500 shapes with gradients
and strokes, 50 bitmaps, nested clips moving every frame, 30 fps) at 550x400 and 1920x1080:
natively (a release build of bench_render), under Wine (bench_render.exe of the Windows build),
and, in the same run, the Ruffle web player in headless Chromium playing the same movie at the
same sizes. Prints figures only; it never fails on a time.

    /usr/bin/python3 bench/bench_render.py [SECONDS_PER_RUFFLE_RUN]

Ours: CPU time per frame measured inside the process over 120 frames, each frame played and
drawn where it changed (the movie changes almost everywhere every frame). Ruffle: the CPU time
Chromium's processes spend while it plays the movie for the given seconds, less what the same
page without a movie spends, divided by the frames it played in that time (the movie reports
each frame to the page, which passes the count on to the benchmark).

The Ruffle player is installed from npm into build/bench-render/ruffle at run time."""

import http.server
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "bench"))
sys.path.insert(0, str(REPO / "tests" / "e2e"))

import busy_movie  # noqa: E402
from release_build import release_bench  # noqa: E402

WORK = REPO / "build" / "bench-render"
SIZES = ["550x400", "1920x1080"]
FRAMES = 120


def run_native(movie: Path) -> None:
    print("== native (release build)")
    subprocess.run([str(release_bench("bench_render")), str(movie), str(FRAMES), *SIZES], check=True)


def run_wine(movie: Path) -> None:
    from conftest import Wine, pe_bits  # noqa: E402
    bin_dir = Path(os.environ.get("VANTREL_BIN", REPO / "build" / "win64" / "bin"))
    exe = bin_dir / "bench_render.exe"
    if not exe.exists():
        print(f"== Wine: {exe} is not built (cmake --build --preset win64 --target bench_render)")
        return
    print(f"== under Wine ({pe_bits(exe)}-bit build)")
    wine = Wine(pe_bits(exe), WORK)
    done = wine.run([exe, Wine.windows_path(movie), str(FRAMES), *SIZES], WORK, timeout=900)
    print(done.stdout.strip() or done.stderr.strip())


PAGE = """<!doctype html><html><body style="margin:0;overflow:hidden">
<div id="stage" style="width:{w}px;height:{h}px"></div>
<script src="ruffle/node_modules/@ruffle-rs/ruffle/ruffle.js"></script>
<script>
window.RufflePlayer = window.RufflePlayer || {{}};
window.addEventListener("load", () => {{
  const ruffle = window.RufflePlayer.newest();
  const player = ruffle.createPlayer();
  player.style.width = "{w}px"; player.style.height = "{h}px";
  document.getElementById("stage").appendChild(player);
  {load}
}});
let shown = 0;
window.frameShown = () => {{ shown += 1; }};
setInterval(() => fetch("count?frames=" + shown), 250);
</script></body></html>"""


def install_ruffle() -> bool:
    target = WORK / "ruffle"
    if (target / "node_modules" / "@ruffle-rs" / "ruffle" / "ruffle.js").exists():
        return True
    target.mkdir(parents=True, exist_ok=True)
    done = subprocess.run(["npm", "install", "--prefix", str(target), "--no-audit", "--no-fund",
                           "@ruffle-rs/ruffle"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True)
    if done.returncode != 0:
        print("Ruffle could not be installed from npm:", done.stderr.strip()[-300:])
        return False
    return True


def have_chromium() -> bool:
    """Debian's Chromium, installed with apt-get when missing and the benchmark runs as root."""
    if shutil.which("chromium"):
        return True
    if os.geteuid() == 0:
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", "chromium"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
    if shutil.which("chromium"):
        return True
    print("Chromium is not installed (apt-get install chromium)")
    return False


def session_cpu_seconds(session: int) -> float:
    """User and system CPU of every process in the session (Chromium and its helpers)."""
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == session:  # field 6 of stat: the session id
            total += int(fields[11]) + int(fields[12])
    return total / os.sysconf("SC_CLK_TCK")


class Counting(http.server.SimpleHTTPRequestHandler):
    """Serves the bench folder and keeps the last frame count a page reported."""
    frames = 0

    def do_GET(self):
        if self.path.startswith("/count?frames="):
            Counting.frames = int(self.path.split("=", 1)[1] or 0)
            self.send_response(204)
            self.end_headers()
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def chromium_cpu(url: str, size: str, seconds: float) -> tuple[float, int]:
    """CPU seconds Chromium spent and frames the page reported, over the seconds."""
    width, height = size.split("x")
    profile = tempfile.mkdtemp(prefix="bench-chromium-")
    args = ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
            "--no-first-run", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", f"--user-data-dir={profile}", f"--window-size={width},{height}",
            "--autoplay-policy=no-user-gesture-required", url]
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    # Loading the player and the movie's first frames are left out; a page without a movie
    # is given as long.
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline and Counting.frames < 10 and "empty" not in url:
        time.sleep(0.2)
    time.sleep(2 if "empty" not in url else 10)
    start, first = session_cpu_seconds(proc.pid), Counting.frames
    time.sleep(seconds)
    used, frames = session_cpu_seconds(proc.pid) - start, Counting.frames - first
    os.killpg(proc.pid, 15)
    proc.wait(timeout=30)
    shutil.rmtree(profile, ignore_errors=True)
    Counting.frames = 0
    return used, frames


def run_ruffle(movie: Path, seconds: float) -> None:
    print(f"== Ruffle {ruffle_version()} in headless Chromium (software rendering, {seconds:.0f} s a run)")
    if not have_chromium() or not install_ruffle():
        return
    for size in SIZES:
        w, h = size.split("x")
        (WORK / f"ruffle-{size}.html").write_text(PAGE.format(w=w, h=h, load=f'player.load({{url: "{movie.name}", autoplay: "on", allowScriptAccess: true, splashScreen: false, unmuteOverlay: "hidden", letterbox: "off"}});'))
        (WORK / f"empty-{size}.html").write_text(PAGE.format(w=w, h=h, load=""))
    handler = lambda *a, **k: Counting(*a, directory=str(WORK), **k)
    with socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler) as server:
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = f"http://127.0.0.1:{server.server_address[1]}"
        for size in SIZES:
            playing, frames = chromium_cpu(f"{base}/ruffle-{size}.html", size, seconds)
            idle, _ = chromium_cpu(f"{base}/empty-{size}.html", size, seconds)
            if frames == 0:
                print(f"{size}: no frame reported in {seconds:.0f} s")
                continue
            print(f"{size}: CPU per frame {1000 * (playing - idle) / frames:.2f} ms, "
                  f"{frames / seconds:.1f} frames a second (Chromium {playing:.1f} s of CPU "
                  f"playing, {idle:.1f} s with no movie, in {seconds:.0f} s)")
        server.shutdown()


def ruffle_version() -> str:
    package = WORK / "ruffle" / "node_modules" / "@ruffle-rs" / "ruffle" / "package.json"
    if package.exists():
        import json
        return json.loads(package.read_text()).get("version", "")
    return ""


def main() -> None:
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 10.0
    WORK.mkdir(parents=True, exist_ok=True)
    movie = WORK / "busy.swf"
    movie.write_bytes(busy_movie.build())
    print(f"busy movie: {busy_movie.GROUPS * busy_movie.SHAPES_PER_GROUP} gradient shapes with "
          f"strokes, {busy_movie.GROUPS} bitmaps, {busy_movie.GROUPS} moving clips of turning "
          f"shapes, {busy_movie.RATE} fps, {movie.stat().st_size} bytes")
    run_native(movie)
    run_wine(movie)
    run_ruffle(movie, seconds)


if __name__ == "__main__":
    main()
