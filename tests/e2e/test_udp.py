"""UDP messaging and connectivity checks: a Python UDP peer on loopback sends datagrams to a
running projector and receives what the movie sends; the movie's variables are read back
through the remote-control server."""

import os
import shutil
import socket
import subprocess
import time
from pathlib import Path
from concurrent.futures import ThreadPoolExecutor

import pytest

from conftest import _read, call, parse_debug_strings, trace_lines
from loopback import LOOPBACK, free_port, http_get
from swfasm import Actions, Movie

PEER_TIMEOUT = 10.0


def call_then(actions: Actions, command: str, args: str) -> Actions:
    call(actions, command, args)
    return actions


def udp_movie(http_port: int, udp_port: int, second_port: int, peer_port: int) -> Movie:
    """Frame 0 starts the remote-control server (to read variables back) and the UDP listener;
    each label is a frame with its actions followed by a parking frame."""
    movie = Movie(width=320, height=240, frame_rate=12)
    start = Actions().fscommand("vantrel.starthttp", f'"{http_port}"')
    call(start, "socketlistenon", f'"{udp_port}"')
    movie.frame(start.trace_text("ready").stop())
    movie.frame(Actions().stop())
    send = Actions().set_var("message", "a@eq@1&b@eq@ two & x")
    call(send, "socketsend", f'"localhost","{peer_port}",message')
    labelled = [
        ("send", send.trace_text("sent")),
        ("badport", call_then(Actions(), "socketlistenon", '"abc"').trace_text("after bad")),
        ("relisten", call_then(Actions(), "socketlistenon", f'"{second_port}"')
         .trace_text("relistening")),
        ("off", call_then(Actions(), "socketlistenoff", "").trace_text("off")),
        ("ping", call_then(Actions(), "checkconnection_ping", '"127.0.0.1","2000",pinged')
         .trace_text("pinged")),
        ("noname", call_then(Actions(), "checkconnection_ping",
                             '"no.such.host.invalid","500",unresolved').trace_text("unresolved")),
        ("address", call_then(Actions(), "getipaddress", "address").trace_text("address")),
        ("online", call_then(call_then(Actions(), "checkconnection", "online"),
                             "checkconnection_adv", "how").trace_text("online")),
    ]
    for label, actions in labelled:
        movie.frame(actions.stop(), label=label)
        movie.frame(Actions().stop())
    return movie


class Udp:
    """The running projector with its ports, and a sender socket of the test."""

    def __init__(self, projector, http_port, udp_port, second_port, peer):
        self.projector, self.http_port = projector, http_port
        self.udp_port, self.second_port, self.peer = udp_port, second_port, peer
        self.sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sequence = 0

    def variable(self, name: str) -> bytes:
        return http_get(self.http_port, f"get&{name}")

    def goto(self, label: str, trace: str) -> None:
        assert http_get(self.http_port, f"gotolabel&{label}") == b"Gone!\r\n"
        assert self.projector.wait_trace(trace), self.projector.describe()

    def send(self, payload: bytes, port: int | None = None) -> None:
        self.sender.sendto(payload, (LOOPBACK, port or self.udp_port))

    def settle(self) -> None:
        """Sends a numbered datagram and waits until the movie has it: datagrams are applied in
        arrival order, so every earlier one has been applied too."""
        self.sequence += 1
        self.send(f"seq@eq@{self.sequence}".encode())
        wanted = f"{self.sequence}\r\n".encode()
        deadline = time.monotonic() + PEER_TIMEOUT
        while self.variable("seq") != wanted:
            assert time.monotonic() < deadline, self.projector.describe()
            time.sleep(0.05)


@pytest.fixture
def udp(build_projector, start_projector):
    http_port = free_port()
    udp_port, second_port = free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_DGRAM)
    peer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    peer.bind((LOOPBACK, 0))
    peer.settimeout(PEER_TIMEOUT)
    movie = udp_movie(http_port, udp_port, second_port, peer.getsockname()[1])
    projector = start_projector(build_projector(movie.to_bytes(), name="udp"))
    assert projector.wait_trace("ready"), projector.describe()
    fixture = Udp(projector, http_port, udp_port, second_port, peer)
    yield fixture
    fixture.sender.close()
    peer.close()


# (datagram, {variable: value as the movie holds it, None for never set})
DATAGRAM_CASES = [
    (b"score@eq@12&player@eq@Ann", {"score": "12", "player": "Ann"}),
    (b"c@eq@ 1 &d@eq@two", {"c": "1", "d": "two"}),
    (b"e@eq@1&junk&f@eq@2", {"e": "1", "f": None}),
    (b"g@eq@1&", {"g": "1"}),
    (b"h@eq@1&x@eq@&i@eq@2", {"h": "1", "x": None, "i": None}),
    (b"j@eq@", {"j": ""}),
    (b"k@eq@1@eq@2", {"k": "1"}),
    (b"l@eq@one\ntwo", {"l": "one\r\ntwo"}),
    (b"m@eq@caf\xe9", {"m": "caf\xe9"}),
]


def test_datagrams_set_the_variables_they_name(udp):
    for datagram, _ in DATAGRAM_CASES:
        udp.send(datagram)
    udp.settle()
    for datagram, expected in DATAGRAM_CASES:
        for name, value in expected.items():
            got = udp.variable(name)
            wanted = b"" if value is None else value.encode("latin-1") + b"\r\n"
            assert got == wanted, (datagram, name, got)


def test_datagrams_arrive_one_at_a_time_in_order(udp):
    for n in range(200):
        udp.send(f"n@eq@{n}&trail@eq@{n}".encode())
    udp.settle()
    assert udp.variable("n") == b"199\r\n"
    assert udp.variable("trail") == b"199\r\n"


def test_datagrams_over_8192_bytes_are_dropped(udp):
    fill = 8192 - len(b"big@eq@")
    udp.send(b"big@eq@" + b"y" * (fill + 1))
    udp.settle()
    assert udp.variable("big") == b""
    udp.send(b"big@eq@" + b"z" * fill)
    udp.settle()
    assert udp.variable("big") == b"z" * fill + b"\r\n"


def test_socketsend_sends_exactly_the_message(udp):
    udp.goto("send", "sent")
    data, _ = udp.peer.recvfrom(65536)
    assert data == b"a@eq@1&b@eq@ two & x"


def test_a_bad_port_stops_the_listener_and_a_restart_keeps_the_first_port(udp):
    # The label's actions run inside the request, so it is answered once the report is closed.
    with ThreadPoolExecutor(1) as pool:
        answer = pool.submit(http_get, udp.http_port, "gotolabel&badport")
        report = udp.projector.press("Error", "Ignore")
        assert answer.result() == b"Gone!\r\n"
    assert report is not None, udp.projector.describe()
    assert "abc" in str(report), report
    assert udp.projector.wait_trace("after bad"), udp.projector.describe()
    udp.send(b"stopped@eq@yes")
    udp.goto("relisten", "relistening")
    udp.send(b"second@eq@yes", udp.second_port)
    udp.settle()
    assert udp.variable("stopped") == b""
    assert udp.variable("second") == b""


def test_listening_off_ends_delivery(udp):
    udp.settle()
    udp.goto("off", "off")
    udp.send(b"seq@eq@late")
    udp.goto("relisten", "relistening")
    udp.settle()
    assert udp.variable("seq") == f"{udp.sequence}\r\n".encode()


def test_ping_and_local_address(udp):
    udp.goto("ping", "pinged")
    assert udp.variable("pinged") == b"true\r\n"
    udp.goto("noname", "unresolved")
    assert udp.variable("unresolved") == b"false\r\n"
    udp.goto("address", "address")
    address = udp.variable("address").decode().strip()
    assert len(address.split(".")) == 4 and all(p.isdigit() for p in address.split(".")), address


def test_connection_state_as_the_system_reports_it(udp):
    udp.goto("online", "online")
    # Wine reports a LAN connection whenever the machine has an interface that is up.
    assert udp.variable("online") == b"true\r\n"
    assert udp.variable("how") == b"Connected through LAN\r\n"


# Inside a network namespace of its own, 10.77.0.0/24 is routed to the loopback interface but
# owned by nobody: an echo request sent there is dropped and never answered.
NAMESPACE_SETUP = "ip link set lo up && ip route add 10.77.0.0/24 dev lo && exec \"$@\""
SILENT_ADDRESS = "10.77.0.2"


def ping_movie() -> bytes:
    actions = Actions()
    call(actions, "checkconnection_ping", '"127.0.0.1","5000",answered')
    call(actions, "checkconnection_ping", f'"{SILENT_ADDRESS}","700",unanswered')
    actions.trace_text("answered").trace_var("answered")
    actions.trace_text("unanswered").trace_var("unanswered")
    movie = Movie(width=160, height=120, frame_rate=12)
    movie.frame(actions.stop())
    return movie.to_bytes()


@pytest.mark.skipif(os.geteuid() != 0, reason="a network namespace needs root")
def test_ping_that_gets_no_answer_times_out(build_projector, wine, tmp_path):
    exe = build_projector(ping_movie(), name="ping")
    # A prefix of its own, so that its wineserver starts inside the namespace: Wine's sockets
    # belong to the wineserver's namespace.
    prefix = tmp_path / "prefix"
    shutil.copytree(wine.prefix, prefix, symlinks=True)
    env = {**wine.env, "WINEPREFIX": str(prefix), "WINEDEBUG": "-all,+debugstr"}
    out, err = tmp_path / "ping.out", tmp_path / "ping.err"
    wanted = ["answered", "true", "unanswered", "false"]
    with open(out, "wb") as o, open(err, "wb") as e, open(os.devnull, "rb") as devnull:
        proc = subprocess.Popen(
            ["unshare", "-n", "sh", "-c", NAMESPACE_SETUP, "_", wine.loader, str(exe)],
            stdin=devnull, stdout=o, stderr=e, env=env, cwd=tmp_path)
    try:
        deadline = time.monotonic() + 60
        while len(trace_lines(parse_debug_strings(_read(err)))) < len(wanted):
            assert proc.poll() is None and time.monotonic() < deadline, _read(err)[-2000:]
            time.sleep(0.1)
    finally:
        # Ends the program with the namespace's wineserver.
        wineserver = str(Path(wine.loader).with_name("wineserver"))
        subprocess.run([wineserver, "-k"], env=env, timeout=30)
        subprocess.run([wineserver, "-w"], env=env, timeout=30)
        proc.wait(30)
    assert trace_lines(parse_debug_strings(_read(err))) == wanted
