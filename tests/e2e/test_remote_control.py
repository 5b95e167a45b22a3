"""The movie remote-control HTTP server: a client on loopback drives a running projector with
Python sockets and sees bare answer lines; the movie starts, stops, answers and resumes."""

import select
import socket

import pytest

from loopback import LOOPBACK, free_port
from swfasm import Actions, Movie

CLIENT_TIMEOUT = 20.0
GOTO_FRAME = 20  # past the labelled frames; counted from 0 like the player's GotoFrame


def exchange(port: int, request: bytes) -> bytes:
    """Sends one request and reads until the server closes the connection."""
    with socket.create_connection((LOOPBACK, port), timeout=CLIENT_TIMEOUT) as s:
        s.sendall(request)
        return read_to_close(s)


def read_to_close(s: socket.socket) -> bytes:
    chunks = []
    while data := s.recv(65536):
        chunks.append(data)
    return b"".join(chunks)


def get(target: str) -> bytes:
    return f"GET {target} HTTP/1.0\r\n\r\n".encode()


def open_held(port: int, target: str) -> socket.socket:
    s = socket.create_connection((LOOPBACK, port), timeout=CLIENT_TIMEOUT)
    s.sendall(get(target))
    return s


def nothing_arrived(s: socket.socket) -> bool:
    readable, _, _ = select.select([s], [], [], 0.3)
    return not readable


def refused(port: int) -> bool:
    try:
        socket.create_connection((LOOPBACK, port), timeout=5).close()
    except ConnectionRefusedError:
        return True
    return False


def remote_movie(port: int, second_port: int) -> Movie:
    """Frame 0 starts the server and stops; each label is a frame with its actions followed by a
    parking frame, so that Play after a held request's label comes to rest there."""
    movie = Movie(width=320, height=240, frame_rate=12)
    start = Actions().set_var("score", "12").fscommand("vantrel.starthttp", f'"{port}"')
    movie.frame(start.trace_text("ready").stop(), label="start")
    movie.frame(Actions().stop())

    ask = Actions().push("answer", "got ").push("httpparams").get_variable().string_add()
    ask.set_variable().fscommand("vantrel.sethttpresponse", "answer")
    ask.fscommand("vantrel.httpresume", "").trace_text("asked").stop()
    labelled = [
        ("ask", ask),
        ("hold", Actions().trace_text("holding").stop()),
        # A second holding label: going to the frame the playhead is on runs no actions.
        ("hold2", Actions().trace_text("holding 2").stop()),
        ("release", Actions().fscommand("vantrel.sethttpresponse", '"released"')
         .fscommand("vantrel.httpresume", "").trace_text("released").stop()),
        ("bare", Actions().fscommand("vantrel.httpresume", "").trace_text("bare").stop()),
        ("quit", Actions().fscommand("vantrel.sethttpresponse", '"bye"')
         .fscommand("vantrel.exit", "").stop()),
    ]
    for label, actions in labelled:
        movie.frame(actions, label=label)
        movie.frame(Actions().stop())
    # Stopping, then starting again on another port: the first port stays in force.
    halt = Actions().fscommand("vantrel.sethttpresponse", '"halted"')
    movie.frame(halt.fscommand("vantrel.stophttp", "").trace_text("halted").play(), label="halt")
    restart = Actions().fscommand("vantrel.starthttp", f'"{second_port}"')
    movie.frame(restart.trace_text("restarted").stop())
    while len(movie.frames) < GOTO_FRAME:
        movie.frame(Actions().stop())
    movie.frame(Actions().trace_text(f"frame {GOTO_FRAME}").stop())
    movie.frame(Actions().stop())
    return movie


@pytest.fixture
def remote(build_projector, start_projector):
    """A running projector whose movie serves remote control on a free port."""
    port, second_port = free_port(), free_port()
    exe = build_projector(remote_movie(port, second_port).to_bytes(), name="remote")
    projector = start_projector(exe)
    assert projector.wait_trace("ready"), projector.describe()
    projector.port, projector.second_port = port, second_port
    return projector


FORM = b"Content-Type: application/x-www-form-urlencoded\r\n"
ERROR_500 = b"HTTP/1.0 500 Internal Server Error\r\n"

# (request, what the client reads: exactly, or how it begins for error answers)
PROTOCOL_CASES = [
    (get("/anything?get&score"), b"12\r\n"),
    (get("/?get&nothing"), b""),
    (get("/?set&level&5"), b"OK\r\n"),
    (get("/?get&level"), b"5\r\n"),
    (get("/?set&score"), b"OK\r\n" + ERROR_500),
    (get("/?get&score"), b"12\r\n"),
    (get("/?Get&score"), b""),
    (get("/"), ERROR_500),
    (get("/?set&spaced&a%20b+c"), b"OK\r\n"),
    (get("/?get&spaced"), b"a b c\r\n"),
    (b"POST /?ignored HTTP/1.1\r\n" + FORM + b"Content-Length: 10\r\n\r\nset&form&x", b"OK\r\n"),
    (get("/?get&form"), b"x\r\n"),
    (b"HEAD /?get&score HTTP/1.1\r\n\r\n", b"12\r\n"),
    (b"PUT /?get&score HTTP/1.1\r\n\r\n", b"HTTP/1.0 501 Not Implemented\r\n"),
    (b"nonsense\r\n\r\n", b"HTTP/1.0 400 Bad Request\r\n"),
    (b"GET /?get&score HTTP/1.0\r\nX: " + b"a" * 70000 + b"\r\n\r\n", b"HTTP/1.0 400 Bad Request\r\n"),
    (b"POST / HTTP/1.0\r\nContent-Length: 2000000\r\n\r\n", b"HTTP/1.0 400 Bad Request\r\n"),
]


def test_protocol_edge_cases(remote):
    for request, expected in PROTOCOL_CASES:
        answer = exchange(remote.port, request)
        if expected.startswith(b"HTTP/") or expected.endswith(ERROR_500):
            assert answer.startswith(expected), (request[:60], answer, remote.describe())
        else:
            assert answer == expected, (request[:60], answer, remote.describe())


def test_the_error_answer_carries_the_failure_text(remote):
    answer = exchange(remote.port, get("/?set&score"))
    assert answer.startswith(b"OK\r\n" + ERROR_500)
    head, body = answer[4:].split(b"\r\n\r\n", 1)
    assert body == b"The request has no parameter 2."
    assert b"Content-Length: 31" in head


def test_gotoframe_moves_the_playhead(remote):
    assert exchange(remote.port, get(f"/?gotoframe&{GOTO_FRAME}")) == b"Gone!\r\n"
    assert remote.wait_trace(f"frame {GOTO_FRAME}"), remote.describe()


def test_held_request_is_answered_by_the_movie(remote):
    assert exchange(remote.port, get("/?gotolabel_ret&ask&a%26b")) == b"got a&b\r\n"
    assert remote.has_trace("asked")
    assert exchange(remote.port, get("/?get&httpparams")) == b"a&b\r\n"


def test_a_release_before_any_answer_sends_an_empty_line(remote):
    held = open_held(remote.port, "/?gotolabel_ret&hold&1")
    assert remote.wait_trace("holding"), remote.describe()
    assert nothing_arrived(held)
    assert exchange(remote.port, get("/?gotolabel&bare")) == b"Gone!\r\n"
    assert read_to_close(held) == b"\r\n"
    held.close()


def test_one_resume_releases_two_held_requests(remote):
    first = open_held(remote.port, "/?gotolabel_ret&hold&1")
    assert remote.wait_trace("holding"), remote.describe()
    second = open_held(remote.port, "/?gotolabel_ret&hold2&2")
    assert remote.wait_trace("holding 2"), remote.describe()
    assert nothing_arrived(first) and nothing_arrived(second)
    assert exchange(remote.port, get("/?gotolabel&release")) == b"Gone!\r\n"
    assert read_to_close(first) == b"released\r\n"
    assert read_to_close(second) == b"released\r\n"
    first.close()
    second.close()


def test_stop_releases_a_held_request_and_a_restart_keeps_the_first_port(remote):
    held = open_held(remote.port, "/?gotolabel_ret&hold&1")
    assert remote.wait_trace("holding"), remote.describe()
    assert exchange(remote.port, get("/?gotolabel&halt")) == b"Gone!\r\n"
    assert read_to_close(held) == b"halted\r\n"
    held.close()
    assert remote.wait_trace("restarted"), remote.describe()
    assert exchange(remote.port, get("/?get&score")) == b"12\r\n"
    assert refused(remote.second_port)


def test_ending_the_program_releases_a_held_request(remote):
    held = open_held(remote.port, "/?gotolabel_ret&hold&1")
    assert remote.wait_trace("holding"), remote.describe()
    assert exchange(remote.port, get("/?gotolabel&quit")) == b"Gone!\r\n"
    assert read_to_close(held) == b"bye\r\n"
    held.close()
    assert remote.wait(CLIENT_TIMEOUT) == 0, remote.describe()


def test_a_silent_client_is_dropped(remote):
    with socket.create_connection((LOOPBACK, remote.port), timeout=CLIENT_TIMEOUT) as silent:
        assert read_to_close(silent) == b""  # closed by the server's idle time-out
    assert exchange(remote.port, get("/?get&score")) == b"12\r\n"


def test_connections_beyond_the_cap_are_refused(remote):
    idle = [socket.create_connection((LOOPBACK, remote.port), timeout=CLIENT_TIMEOUT)
            for _ in range(64)]
    try:
        answer = exchange(remote.port, get("/?get&score"))
        assert answer.startswith(b"HTTP/1.0 503 Service Unavailable\r\n"), answer
    finally:
        for s in idle:
            s.close()


def test_a_port_in_use_is_reported_and_tried_again(build_projector, start_projector, wininfo):
    busy, other = socket.socket(), free_port()
    busy.bind(("0.0.0.0", 0))
    busy.listen(1)
    port = busy.getsockname()[1]
    movie = Movie(width=320, height=240, frame_rate=12)
    first = Actions().set_var("score", "12").fscommand("vantrel.starthttp", f'"{port}"')
    movie.frame(first.trace_text("after first").play())
    second = Actions().fscommand("vantrel.starthttp", f'"{other}"').trace_text("second")
    movie.frame(second.stop())
    projector = start_projector(build_projector(movie.to_bytes(), name="busy"))
    try:
        assert projector.wait_window(title="Error"), projector.describe()
    finally:
        busy.close()
    report = wininfo.press("Error", "Ignore")
    assert report is not None, projector.describe()
    assert f"Cannot listen on port {port}: the port is in use" in str(report), report
    assert projector.wait_trace("second"), projector.describe()
    assert exchange(port, get("/?get&score")) == b"12\r\n"
    assert refused(other)
