#!/usr/bin/python3
"""Network figures under Wine, beside the tools a user would pick instead, in one run:

- download throughput of each HTTP mechanism ("httpget", "httpget_adv", "httpget_adv2",
  "http_getfile") fetching one file from a Python HTTP server on loopback, and curl and wget
  fetching the same file from the same server;
- UDP datagrams decoded per second into movie variables, and socat receiving the same
  datagrams into a file.

    VANTREL_BIN=build/win64/bin /usr/bin/python3 bench/bench_network.py [megabytes] [datagrams]

Prints figures only; it never fails on a time."""

import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

import http_peers  # noqa: E402
from bench_startup import build  # noqa: E402
from conftest import Wine, pe_bits, vantrel_bin  # noqa: E402
from driven_movie import Client, client_movie  # noqa: E402
from loopback import free_port  # noqa: E402
from test_http_client import LABELS  # noqa: E402

LIMIT = 60.0
LABELS_TIMED = sys.argv[3].split(",") if len(sys.argv) > 3 else ["grab", "adv", "adv2", "getfile"]


def wait_file(path: Path, size: int) -> float:
    start = time.monotonic()
    while not (path.exists() and path.stat().st_size == size):
        if time.monotonic() - start > LIMIT:
            raise SystemExit(f"{path} did not arrive")
        time.sleep(0.005)
    return time.monotonic()


def rate(size: int, seconds: float) -> str:
    return f"{size / seconds / 1e6:8.1f} MB/s ({seconds:.2f} s)"


class Projector:
    """The client movie running without pytest's fixtures."""

    def __init__(self, wine, bin_dir, folder, labels=None):
        port = free_port()
        labels = labels or {**LABELS, "listen": ("socketlistenon", "uport")}
        exe = build(wine, bin_dir, folder, client_movie(port, labels), "bench-network.exe")
        self.proc = wine.popen([exe], folder / "run.out", folder / "run.err")
        self.port = port
        deadline = time.monotonic() + LIMIT
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise SystemExit("the projector did not start")
                time.sleep(0.1)

    def stop(self):
        self.proc.kill()
        self.proc.wait(30)


class NoDialogs:
    def press(self, *args, **kwargs):
        return None

    def describe(self):
        return ""


def downloads(wine, client, server, size, folder):
    url = f"http://127.0.0.1:{server.port}/file/{size}"
    client.run("open", slot=1)
    for label in LABELS_TIMED:
        target = folder / f"{label}.bin"
        start = time.monotonic()
        client.run(label, url=url, file=wine.windows_path(target), slot=1)
        print(f"  vantrel {label:8} {rate(size, wait_file(target, size) - start)}")
    for tool, args in (("curl", ["curl", "-s", "-o"]), ("wget", ["wget", "-q", "-O"])):
        target = folder / f"{tool}.bin"
        start = time.monotonic()
        subprocess.run(args + [str(target), url], check=True, timeout=LIMIT)
        print(f"  {tool:16} {rate(size, time.monotonic() - start)}")


BATCH = 100  # datagrams sent before waiting for the receiver, so that no buffer overflows


def send_batches(sender, port, count, arrived) -> float:
    """Sends the datagrams in batches, waiting after each until the receiver has the batch's
    last one; returns the seconds taken, or 0 when a batch never arrived."""
    start = time.monotonic()
    for first in range(0, count, BATCH):
        last = min(first + BATCH, count) - 1
        for n in range(first, last + 1):
            sender.sendto(f"n@eq@{n}&word@eq@value{n}".encode(), ("127.0.0.1", port))
        while not arrived(last):
            if time.monotonic() - start > LIMIT:
                return 0.0
            time.sleep(0.002)
    return time.monotonic() - start


def datagrams(client, count, folder):
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp_port = free_port(socket.SOCK_DGRAM)
    client.run("listen", uport=udp_port)
    seconds = send_batches(sender, udp_port, count, lambda last: client.get("n") == str(last))
    print(f"  vantrel into variables  {count / seconds:10.0f} datagrams/s" if seconds else
          "  vantrel: a batch was lost")
    socat_port = free_port(socket.SOCK_DGRAM)
    out = folder / "socat.out"
    with open(out, "wb") as sink:
        socat = subprocess.Popen(["socat", "-u", f"UDP-RECV:{socat_port},reuseaddr", "STDOUT"],
                                 stdout=sink)
        time.sleep(0.5)
        seconds = send_batches(sender, socat_port, count,
                               lambda last: out.read_bytes().endswith(f"value{last}".encode()))
        socat.kill()
        socat.wait(10)
    print(f"  socat into a file       {count / seconds:10.0f} datagrams/s" if seconds else
          "  socat: a batch was lost")
    sender.close()


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    size = megabytes * 1_000_000
    bin_dir = vantrel_bin()
    with tempfile.TemporaryDirectory(prefix="bench-network-") as scratch:
        folder = Path(scratch)
        wine = Wine(pe_bits(bin_dir / "vantrel.exe") or 64, folder)
        projector = Projector(wine, bin_dir, folder)
        client = Client(NoDialogs(), projector.port, wine, folder)
        client.set(user="", **{"pass": ""})
        try:
            with http_peers.origin() as server:
                print(f"Download of {megabytes} MB from a Python HTTP server on loopback:")
                downloads(wine, client, server, size, folder)
            print(f"{count} UDP datagrams of two variables each on loopback, {BATCH} at a time:")
            datagrams(client, count, folder)
        finally:
            projector.stop()


if __name__ == "__main__":
    main()
