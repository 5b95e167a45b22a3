#!/usr/bin/env python3
"""Remote-control server figures against a running movie under Wine, from clients on loopback:
requests per second and the 99th-percentile latency of "get" with 1, 4, 16 and 48 clients at
once (each client sends one request per connection, the next as soon as the answer is in), and
the latency of a held request's release.

With --old, a second build (for instance an older commit's build/win64/bin) runs beside the
tested one and the two are measured in turns within the same run, so that the machine's load
changes both alike. Every loop is bounded in count and in time; nothing fails on a figure.

    VANTREL_BIN=build/win64/bin python3 bench/bench_remote_control.py \\
        [--clients 1,4,16,48] [--seconds 4] [--rounds 2] [--old OLD_BIN_DIR]
"""

import argparse
import socket
import statistics
import sys
import tempfile
import threading
import time
from contextlib import ExitStack
from dataclasses import dataclass, field
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from conftest import Wine, _kill, parse_debug_strings, pe_bits, trace_lines, vantrel_bin  # noqa: E402
from swfasm import Actions, Movie  # noqa: E402

LOOPBACK = "127.0.0.1"
CLIENT_TIMEOUT = 10.0
MAX_REQUESTS = 50000  # per measurement, whatever its time
HELD_ROUNDS = 40
HELD_SECONDS = 30.0
START_SECONDS = 30.0


def free_port() -> int:
    with socket.socket() as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


def exchange(port: int, target: str) -> bytes:
    with socket.create_connection((LOOPBACK, port), timeout=CLIENT_TIMEOUT) as s:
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
    """One build's projector under Wine, serving on its own port, with its traces read from its
    standard error file."""

    def __init__(self, name: str, bin_dir: Path, scratch: Path) -> None:
        self.name = name
        self.port = free_port()
        folder = scratch / name
        folder.mkdir()
        wine = Wine(pe_bits(bin_dir / "vantrel.exe") or 64, folder)
        (folder / "movie.swf").write_bytes(bench_movie(self.port))
        exe = folder / f"bench-{name}.exe"
        built = wine.run([bin_dir / "vantrel-build.exe", "--movie",
                          Wine.windows_path(folder / "movie.swf"), "--out",
                          Wine.windows_path(exe)], folder)
        if built.returncode != 0:
            raise RuntimeError(f"{name}: the builder failed:\n{built.stderr}")
        self.stderr = folder / "stderr.txt"
        self.process = wine.popen([exe], folder / "stdout.txt", self.stderr,
                                  debug="-all,+debugstr")
        if not self.wait_traces("ready", 1, START_SECONDS):
            self.close()
            raise RuntimeError(f"{name}: the movie did not start its server")

    def traces(self) -> list[str]:
        return trace_lines(parse_debug_strings(self.stderr.read_text(errors="replace")))

    def wait_traces(self, text: str, count: int, seconds: float) -> bool:
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.process.poll() is None:
            if self.traces().count(text) >= count:
                return True
            time.sleep(0.005)
        return False

    def close(self) -> None:
        if self.process.poll() is None:
            try:
                exchange(self.port, "/?gotolabel&quit")
                self.process.wait(10)
            except Exception:  # noqa: BLE001 - ended by force below
                pass
        if self.process.poll() is None:
            _kill(self.process)


@dataclass
class GetFigures:
    """What the clients of one or more measurements saw."""

    answered: int = 0
    failed: int = 0
    seconds: float = 0.0
    latencies: list[float] = field(default_factory=list)
    failures: set[str] = field(default_factory=set)  # what went wrong, each kind once

    def add(self, other: "GetFigures") -> None:
        self.answered += other.answered
        self.failed += other.failed
        self.seconds += other.seconds
        self.latencies += other.latencies
        self.failures |= other.failures

    def rate(self) -> float:
        return self.answered / self.seconds if self.seconds else 0.0

    def p99_ms(self) -> float:
        if not self.latencies:
            return float("nan")
        ordered = sorted(self.latencies)
        return 1000 * ordered[min(len(ordered) - 1, int(0.99 * len(ordered)))]


def bench_get(port: int, clients: int, seconds: float) -> GetFigures:
    """`clients` threads, each sending "get" requests one connection after the other, for
    `seconds` (and MAX_REQUESTS in all at most)."""
    per_client = MAX_REQUESTS // clients
    results = [GetFigures() for _ in range(clients)]
    start = threading.Barrier(clients + 1)

    def client(mine: GetFigures) -> None:
        start.wait()
        deadline = time.monotonic() + seconds
        while mine.answered + mine.failed < per_client and time.monotonic() < deadline:
            sent = time.perf_counter()
            try:
                answer = exchange(port, "/?get&score")
            except OSError as error:
                answer = error
            if answer == b"12\r\n":
                mine.answered += 1
                mine.latencies.append(time.perf_counter() - sent)
            else:
                mine.failed += 1
                mine.failures.add(repr(answer))

    threads = [threading.Thread(target=client, args=(r,)) for r in results]
    for t in threads:
        t.start()
    start.wait()
    began = time.monotonic()
    for t in threads:
        t.join()
    total = GetFigures(seconds=time.monotonic() - began)
    for r in results:
        total.add(r)
    return total


def bench_held(running: Running) -> list[float]:
    """Seconds from sending the releasing request to the held client's answer, per round."""
    latencies = []
    deadline = time.monotonic() + HELD_SECONDS
    holding = running.traces().count("holding")
    for round_number in range(HELD_ROUNDS):
        if time.monotonic() >= deadline:
            break
        label = "hold" if round_number % 2 == 0 else "hold2"
        held = socket.create_connection((LOOPBACK, running.port), timeout=CLIENT_TIMEOUT)
        held.sendall(f"GET /?gotolabel_ret&{label}&{round_number} HTTP/1.0\r\n\r\n".encode())
        if not running.wait_traces("holding", holding + round_number + 1, 10):
            held.close()
            break
        answer: list[bytes] = []
        reader = threading.Thread(target=lambda: answer.append(read_to_close(held)))
        reader.start()
        released_at = time.monotonic()
        exchange(running.port, "/?gotolabel&release")
        reader.join()
        arrived = time.monotonic()
        held.close()
        if answer != [b"released\r\n"]:
            raise RuntimeError(f"unexpected held answer {answer!r}")
        latencies.append(arrived - released_at)
    return latencies


def print_get_table(builds: list[Running], figures: dict, counts: list[int]) -> None:
    head = "| clients |" + "".join(f" {b.name} requests/s | {b.name} p99 ms |" for b in builds)
    print(head)
    print("|---:|" + "---:|---:|" * len(builds))
    for clients in counts:
        row = f"| {clients} |"
        for b in builds:
            f = figures[b.name, clients]
            failed = f" ({f.failed} failed)" if f.failed else ""
            row += f" {f.rate():.0f}{failed} | {f.p99_ms():.1f} |"
        print(row)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--clients", default="1,4,16,48",
                        help="comma-separated numbers of clients at once")
    parser.add_argument("--seconds", type=float, default=4.0, help="per measurement")
    parser.add_argument("--rounds", type=int, default=2, help="measurements per build and count")
    parser.add_argument("--old", type=Path, help="bin folder of a build to compare with")
    args = parser.parse_args()
    counts = [int(c) for c in args.clients.split(",")]
    dirs = {"new": vantrel_bin().resolve()}
    if args.old:
        dirs = {"old": args.old.resolve(), **dirs}
    for bin_dir in dirs.values():
        if not (bin_dir / "vantrel.exe").exists():
            print(f"no vantrel.exe in {bin_dir}; build first", file=sys.stderr)
            return 1

    with tempfile.TemporaryDirectory(prefix="bench-remote-") as scratch_text, ExitStack() as stack:
        builds = []
        for name, bin_dir in dirs.items():
            running = Running(name, bin_dir, Path(scratch_text))
            stack.callback(running.close)
            builds.append(running)
        figures = {(b.name, c): GetFigures() for b in builds for c in counts}
        for clients in counts:
            for round_number in range(args.rounds):
                # Alternating the order keeps a trend in the machine's load from favouring one.
                ordered = builds if round_number % 2 == 0 else builds[::-1]
                for b in ordered:
                    figures[b.name, clients].add(bench_get(b.port, clients, args.seconds))
        print(f"get: {args.rounds} measurements of {args.seconds:g} s per build and client count,"
              " builds taking turns")
        for b in builds:
            print(f"  {b.name}: {dirs[b.name]}")
        print_get_table(builds, figures, counts)
        for (name, clients), f in figures.items():
            for failure in sorted(f.failures):
                print(f"{name}, {clients} clients: failed with {failure}")
        for b in builds:
            latencies = bench_held(b)
            if latencies:
                ms = sorted(1000 * x for x in latencies)
                print(f"{b.name}: held request release, {len(ms)} rounds: median "
                      f"{statistics.median(ms):.1f} ms, min {ms[0]:.1f} ms, max {ms[-1]:.1f} ms"
                      " (from sending the releasing request to the held client's answer)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
