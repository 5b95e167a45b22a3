"""The serial port commands against a socat pseudo-terminal pair: one end is a COM port of the
Wine prefix (a link in its dosdevices folder), the test reads and writes the other end."""

import os
import select
import shutil
import signal
import subprocess
import termios
import time
import tty
from pathlib import Path

import pytest

from driven_movie import start_client

PEER_TIMEOUT = 15.0
COM_NUMBER = 47  # far above the ports the prefix maps itself

LABELS = {
    "open": ("comport_open", 'port,"9600","8",parity,"1","OFF",opened,"serialdata"'),
    "send": ("comport_send", "text"),
    "close": ("comport_close", ""),
    "line": ("comport_uselinemode", "mode,lineend"),
    "threshold": ("comport_usethreshold", "mode,block"),
    "echo": ("comport_echo", "mode"),
    "ports": ("comport_getports", "ports"),
    "exit": ("exit", ""),
}


def error_text(report) -> str:
    return "\n".join(c["text"] for c in report["children"])


class PtyPair:
    """socat's two linked pseudo-terminals: `port` is mapped as COM<COM_NUMBER>, the test
    holds `peer`."""

    def __init__(self, folder: Path, prefix: Path):
        self.link = prefix / "dosdevices" / f"com{COM_NUMBER}"
        a, b = folder / "pty-port", folder / "pty-peer"
        self.socat = subprocess.Popen(
            ["socat", f"pty,raw,echo=0,link={a}", f"pty,raw,echo=0,link={b}"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + PEER_TIMEOUT
        while not (a.exists() and b.exists()):
            assert time.monotonic() < deadline and self.socat.poll() is None, "socat did not start"
            time.sleep(0.02)
        self.link.unlink(missing_ok=True)
        self.link.symlink_to(os.path.realpath(a))
        self.peer = os.open(os.path.realpath(b), os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.peer)
        self.received = b""

    def write(self, data: bytes) -> None:
        os.write(self.peer, data)
        termios.tcdrain(self.peer)

    def read_until(self, wanted: int) -> bytes:
        """Everything the port has sent, once at least `wanted` bytes have come."""
        deadline = time.monotonic() + PEER_TIMEOUT
        while len(self.received) < wanted:
            left = deadline - time.monotonic()
            assert left > 0, f"only {len(self.received)} of {wanted} bytes came"
            ready, _, _ = select.select([self.peer], [], [], left)
            if ready:
                self.received += os.read(self.peer, 65536)
        taken, self.received = self.received, b""
        return taken

    def vanish(self) -> None:
        if self.socat.poll() is None:
            self.socat.kill()
            self.socat.wait(PEER_TIMEOUT)

    def close(self) -> None:
        self.vanish()
        os.close(self.peer)
        self.link.unlink(missing_ok=True)


@pytest.fixture
def serial(build_projector, start_projector, wine, tmp_path):
    if shutil.which("socat") is None:
        pytest.fail("socat is missing (scripts/setup installs it)")
    pair = PtyPair(tmp_path, wine.prefix)
    client = start_client(build_projector, start_projector, wine, tmp_path / "local", LABELS,
                          "serial")
    yield client, pair
    pair.close()


def open_port(client) -> None:
    client.run("open", port=COM_NUMBER, parity="N")
    assert client.get("opened") == "true"


def wait_data(client, wanted: str) -> None:
    client.wait(lambda: client.get("serialdata") == wanted, f"serialdata {wanted!r}")


def test_data_both_ways_with_the_port_listed(serial):
    client, pair = serial
    client.run("ports")
    assert f"COM{COM_NUMBER}" in client.get("ports").split(",")
    # An unknown parity word keeps the parity; the port still opens.
    client.run("open", port=COM_NUMBER, parity="n")
    assert client.get("opened") == "true"
    client.run("send", text="hello, port")
    assert pair.read_until(11) == b"hello, port"
    pair.write(b"from the peer")
    wait_data(client, "from the peer")


def test_line_mode_delivers_whole_lines(serial):
    client, pair = serial
    open_port(client)
    client.set(serialdata="none")
    client.run("line", mode="true", lineend="\r\n")
    pair.write(b"AB")
    pair.write(b"C\r\n")
    # Had "AB" gone out on its own, the latest piece would be "C\r\n".
    wait_data(client, "ABC\r\n")
    pair.write(b"one\r\ntwo\r\nthr")
    wait_data(client, "two\r\n")
    pair.write(b"ee\r\n")
    wait_data(client, "three\r\n")


def test_threshold_delivers_blocks(serial):
    client, pair = serial
    open_port(client)
    client.run("threshold", mode="true", block="4")
    pair.write(b"abcdef")
    wait_data(client, "abcd")
    pair.write(b"gh")
    wait_data(client, "efgh")


def test_a_large_burst_in_pieces_echoes_every_line_once(serial):
    client, pair = serial
    open_port(client)
    client.run("line", mode="true", lineend="\n")
    client.run("echo", mode="true")
    burst = b"".join(b"line %04d of the burst\n" % i for i in range(1000))
    for at in range(0, len(burst), 1500):
        pair.write(burst[at:at + 1500])
    assert pair.read_until(len(burst)) == burst
    wait_data(client, "line 0999 of the burst\n")


def test_a_vanished_port_closes_and_the_movie_goes_on(serial):
    client, pair = serial
    open_port(client)
    pair.write(b"before")
    wait_data(client, "before")
    pair.vanish()
    # A send may meet the port before its reader has seen the loss; once it has, the port counts
    # as closed.
    deadline = time.monotonic() + PEER_TIMEOUT
    while True:
        report = client.run("send", error_button=True, text="x")
        if "Port not open" in error_text(report):
            break
        assert time.monotonic() < deadline, error_text(report)
    client.run("close")
    report = client.run("open", error_button=True, port=COM_NUMBER, parity="N")
    assert f"Cannot open port '\\\\.\\COM{COM_NUMBER}'" in error_text(report)
    assert client.get("opened") == "false"


def test_the_program_ends_with_the_port_open(serial):
    client, pair = serial
    open_port(client)
    pair.write(b"still reading")
    wait_data(client, "still reading")
    try:
        client.run("exit")
    except (AssertionError, OSError):
        pass  # the program may end before its answer reaches the test
    assert client.projector.wait(PEER_TIMEOUT) == 0, client.projector.describe()
