#!/usr/bin/env python3
"""Remote-control server figures against a running movie under Wine, from clients on loopback:
requests per second for "get" (one client, then several at once) and the latency of a held
request's release. Every loop is bounded in count and in time; nothing fails on a figure.

    VANTREL_BIN=build/win64/bin python3 bench/bench_remote_control.py
"""

import socket
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from conftest import Wine, _kill, parse_debug_strings, pe_bits, trace_lines, vantrel_bin  # noqa: E402
from swfasm import Actions, Movie  # noqa: E402

LOOPBACK = "127.0.0.1"
GET_REQUESTS = 2000
GET_SECONDS = 15.0
PARALLEL_CLIENTS = 4
HELD_ROUNDS = 40
HELD_SECONDS = 30.0
START_SECONDS = 30.0


def free_port() -> int:
    with socket.socket() as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


def exchange(port: int, target: str) -> bytes:
    with socket.create_connection((LOOPBACK, port), timeout=10) as s:
        s.sendall(f"GET {target} HTTP/1.0\r\n\r\n".encode())
        return read_to_close(s)


def read_to_close(s: socket.socket) -> bytes:
    chunks = []
    while data := s.recv(65536):
        chunks.append(data)
    return b"".join(chunks)


def bench_movie(port: int) -> bytes:
    """Serves on the port; "hold" and "hold2" trace and wait, "release" answers and resumes,
    "quit" ends the program. Two holding labels, since going to the current frame runs nothing."""
    movie = Movie(width=160, height=120, frame_rate=30)
    start = Actions().set_var("score", "12").fscommand("vantrel.starthttp", f'"{port}"')
    movie.frame(start.trace_text("ready").stop(), label="start")
    labelled = [
        ("hold", Actions().trace_text("holding").stop()),
        ("hold2", Actions().trace_text("holding").stop()),
        ("release", Actions().fscommand("vantrel.sethttpresponse", '"released"')
         .fscommand("vantrel.httpresume", "").stop()),
        ("quit", Actions().fscommand("vantrel.exit", "").stop()),
    ]
    for label, actions in labelled:
        movie.frame(actions, label=label)
        movie.frame(Actions().stop())
    return movie.to_bytes()


class Running:
    """The projector under Wine, with its traces read from its standard error file."""

    def __init__(self, wine: Wine, exe: Path, folder: Path) -> None:
        self.stderr = folder / "stderr.txt"
        self.process = wine.popen([exe], folder / "stdout.txt", self.stderr,
                                  debug="-all,+debugstr")

    def traces(self) -> list[str]:
        return trace_lines(parse_debug_strings(self.stderr.read_text(errors="replace")))

    def wait_traces(self, text: str, count: int, seconds: float) -> bool:
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.process.poll() is None:
            if self.traces().count(text) >= count:
                return True
            time.sleep(0.005)
        return False


def bench_get(port: int, clients: int) -> tuple[int, float]:
    """Requests answered and the seconds they took, `clients` connections at a time."""
    done = [0] * clients
    deadline = time.monotonic() + GET_SECONDS
    per_client = GET_REQUESTS // clients

    def client(index: int) -> None:
        while done[index] < per_client and time.monotonic() < deadline:
            if exchange(port, "/?get&score") != b"12\r\n":
                raise RuntimeError("unexpected answer")
            done[index] += 1

    started = time.monotonic()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return sum(done), time.monotonic() - started


def bench_held(port: int, running: Running) -> list[float]:
    """Seconds from sending the releasing request to the held client's answer, per round."""
    latencies = []
    deadline = time.monotonic() + HELD_SECONDS
    for round_number in range(HELD_ROUNDS):
        if time.monotonic() >= deadline:
            break
        label = "hold" if round_number % 2 == 0 else "hold2"
        held = socket.create_connection((LOOPBACK, port), timeout=10)
        held.sendall(f"GET /?gotolabel_ret&{label}&{round_number} HTTP/1.0\r\n\r\n".encode())
        if not running.wait_traces("holding", round_number + 1, 10):
            held.close()
            break
        answer: list[bytes] = []
        reader = threading.Thread(target=lambda: answer.append(read_to_close(held)))
        reader.start()
        released_at = time.monotonic()
        exchange(port, "/?gotolabel&release")
        reader.join()
        arrived = time.monotonic()
        held.close()
        if answer != [b"released\r\n"]:
            raise RuntimeError(f"unexpected held answer {answer!r}")
        latencies.append(arrived - released_at)
    return latencies


def main() -> int:
    bin_dir = vantrel_bin()
    if not (bin_dir / "vantrel.exe").exists():
        print(f"no vantrel.exe in {bin_dir}; build first", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="bench-remote-") as scratch_text:
        scratch = Path(scratch_text)
        wine = Wine(pe_bits(bin_dir / "vantrel.exe") or 64, scratch)
        port = free_port()
        (scratch / "movie.swf").write_bytes(bench_movie(port))
        exe = scratch / "bench.exe"
        built = wine.run([bin_dir / "vantrel-build.exe", "--movie",
                          Wine.windows_path(scratch / "movie.swf"), "--out",
                          Wine.windows_path(exe)], scratch)
        if built.returncode != 0:
            print(built.stderr, file=sys.stderr)
            return 1
        running = Running(wine, exe, scratch)
        try:
            if not running.wait_traces("ready", 1, START_SECONDS):
                print("the movie did not start its server", file=sys.stderr)
                return 1
            count, seconds = bench_get(port, 1)
            print(f"get, 1 client: {count} requests in {seconds:.2f} s = "
                  f"{count / seconds:.0f} requests/s")
            count, seconds = bench_get(port, PARALLEL_CLIENTS)
            print(f"get, {PARALLEL_CLIENTS} clients: {count} requests in {seconds:.2f} s = "
                  f"{count / seconds:.0f} requests/s")
            latencies = bench_held(port, running)
            if latencies:
                ms = sorted(1000 * x for x in latencies)
                print(f"held request release, {len(ms)} rounds: median {statistics.median(ms):.1f}"
                      f" ms, min {ms[0]:.1f} ms, max {ms[-1]:.1f} ms (from sending the releasing"
                      " request to the held client's answer)")
            exchange(port, "/?gotolabel&quit")
            running.process.wait(10)
        finally:
            if running.process.poll() is None:
                _kill(running.process)
    return 0


if __name__ == "__main__":
    sys.exit(main())
