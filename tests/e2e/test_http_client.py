"""The HTTP client commands against real peers on loopback (http_peers.py): a running projector
is driven through its remote-control server, which also reads its variables back; the servers
record the requests they get."""

import time

import pytest

import http_peers
from driven_movie import WAIT, start_client
from http_peers import body_of
from loopback import LOOPBACK, free_port, http_get

# label: (command, argument string); every unquoted argument is a movie variable the test sets.
LABELS = {
    "grab": ("httpget", 'url,file,"grabbed"'),
    "adv": ("httpget_adv", 'url,user,pass,file,"bytes","left","speed","total"'),
    "adv2": ("httpget_adv2", 'url,user,pass,file,"prog"'),
    "setproxy": ("http2_setproxy", "auth,phost,pport,puser,ppass"),
    "proxyget": ("http2_proxyget", 'hosthdr,url,file,"prog"'),
    "open": ("http_open", 'slot,"ok"'),
    "getfile": ("http_getfile", "slot,url,user,pass,file"),
    "getstr": ("http_getstr", "slot,url,user,pass,file"),
    "abort": ("http_abort", "slot"),
    "progress": ("http_progress", 'slot,"progress"'),
    "close": ("http_close", "slot"),
}


@pytest.fixture
def client(build_projector, start_projector, wine, tmp_path):
    fixture = start_client(build_projector, start_projector, wine, tmp_path / "downloads",
                           LABELS, "client")
    fixture.set(user="", **{"pass": ""})
    return fixture


@pytest.fixture
def origin():
    with http_peers.origin() as server:
        yield server


def url(server, path: str) -> str:
    return f"http://{LOOPBACK}:{server.port}{path}"


def header_lines(raw: bytes) -> list[str]:
    return raw.decode("latin-1").split("\r\n")


def wait_for_file(client, path, size: int) -> None:
    client.wait(lambda: path.exists() and path.stat().st_size == size, path)


# (label, request line, headers that must be there, headers that must not)
REQUEST_SHAPES = [
    ("grab", "GET /file/3000 HTTP/1.0",
     ["User-Agent: TJvHttpGrabber Component"], ["Accept:", "Cookie:"]),
    ("adv", "GET /file/3000 HTTP/1.1",
     ["User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Win32)",
      "Content-Type: application/x-www-form-urlencoded"], []),
    ("adv2", "GET /file/3000 HTTP/1.1",
     ["User-Agent: Mozilla/3.0 (compatible; )", "Accept: text/html, */*",
      "Content-Type: text/html"], []),
]


@pytest.mark.parametrize("label,request_line,present,absent", REQUEST_SHAPES)
def test_request_shape_of_each_mechanism(client, origin, label, request_line, present, absent):
    target = client.folder / f"{label}.bin"
    client.run(label, url=url(origin, "/file/3000"), file=client.file(f"{label}.bin"))
    wait_for_file(client, target, 3000)
    assert target.read_bytes() == body_of(3000)
    (raw,) = origin.requests_for("/file/3000")
    lines = header_lines(raw)
    assert lines[0] == request_line, lines
    for header in present:
        assert header in lines, (header, lines)
    for header in absent:
        assert not any(line.startswith(header) for line in lines), (header, lines)
    assert any(line.lower() in ("pragma: no-cache", "cache-control: no-cache") for line in lines)


def test_slot_request_shape_and_progress(client, origin):
    client.run("open", slot=3)
    assert client.get("ok") == "true"
    client.run("progress")
    assert client.get("progress") == ""
    target = client.folder / "slot.bin"
    client.run("getfile", url=url(origin, "/file/4000"), file=client.file("slot.bin"))
    wait_for_file(client, target, 4000)
    assert target.read_bytes() == body_of(4000)
    client.run("progress")
    assert client.get("progress") == "4000,4000"
    (raw,) = origin.requests_for("/file/4000")
    lines = header_lines(raw)
    assert lines[0] == "GET /file/4000 HTTP/1.0"
    assert "User-Agent: My Flash Movie HTTPget" in lines, lines
    assert "Accept: */*" in lines, lines


def test_grabber_percentages_rise_to_100(client, origin):
    target = client.folder / "slow.bin"
    client.run("grab", url=url(origin, "/slow/10240"), file=client.file("slow.bin"))
    seen = []
    deadline = time.monotonic() + WAIT
    while not target.exists():
        assert time.monotonic() < deadline, client.projector.describe()
        value = client.get("grabbed")
        if value and (not seen or seen[-1] != value):
            seen.append(value)
        time.sleep(0.02)
    assert client.get("grabbed") == "100"
    numbers = [int(v) for v in seen]
    assert numbers == sorted(numbers) and len(numbers) > 2, seen
    assert target.read_bytes() == body_of(10240)


def test_grabber_saves_nothing_without_a_stated_length(client, origin):
    client.run("grab", url=url(origin, "/nolength/2000"), file=client.file("none.bin"))
    client.wait(lambda: origin.requests_for("/nolength/2000"), "request")
    client.run("grab", url=url(origin, "/file/10"), file=client.file("after.bin"))
    wait_for_file(client, client.folder / "after.bin", 10)
    assert list(client.folder.iterdir()) == [client.folder / "after.bin"]


def test_blocking_get_with_basic_authentication_and_a_redirect(client, origin):
    client.run("adv2", url=url(origin, "/auth/500"), user="user", file=client.file("a.bin"),
               **{"pass": "pass"})
    assert (client.folder / "a.bin").read_bytes() == body_of(500)
    assert client.get("prog") == "OK"
    authorised = [r for r in origin.requests_for("/auth/500") if b"Authorization: Basic" in r]
    assert authorised, origin.requests
    client.run("adv2", url=url(origin, "/redirect/700"), file=client.file("r.bin"))
    assert (client.folder / "r.bin").read_bytes() == body_of(700)


def test_blocking_get_failures_are_reported_and_leave_no_file(client, origin):
    report = client.run("adv2", error_button=True, url=url(origin, "/missing"),
                        file=client.file("m.bin"))
    assert "404 Not Found" in str(report), report
    closed = free_port()
    report = client.run("adv2", error_button=True, url=f"http://{LOOPBACK}:{closed}/x",
                        file=client.file("c.bin"))
    assert report is not None
    report = client.run("adv2", error_button=True, url=url(origin, "/drop/20000"),
                        file=client.file("d.bin"))
    assert report is not None
    assert list(client.folder.iterdir()) == []


def test_https_with_an_unsigned_certificate_fails(client, tmp_path):
    with http_peers.self_signed_origin(tmp_path) as server:
        report = client.run("adv2", error_button=True,
                            url=f"https://localhost:{server.port}/file/10",
                            file=client.file("tls.bin"))
    assert report is not None
    assert list(client.folder.iterdir()) == []


def test_proxy_with_basic_authentication(client, origin):
    with http_peers.proxy(("pu", "pp")) as proxy:
        client.run("setproxy", auth="1", phost=LOOPBACK, pport=proxy.port, puser="pu", ppass="pp")
        client.run("proxyget", hosthdr=f"{LOOPBACK}:{origin.port}", url=url(origin, "/file/900"),
                   file=client.file("p.bin"))
        assert (client.folder / "p.bin").read_bytes() == body_of(900)
        lines = header_lines(proxy.requests[-1])
        # The system speaks HTTP/1.0 to a proxy.
        assert lines[0] == f"GET {url(origin, '/file/900')} HTTP/1.0", lines
        assert f"Proxy-Authorization: {http_peers.basic('pu', 'pp')}" in lines, lines


def test_ten_slots_at_once_and_an_abort(client, origin):
    for slot in range(1, 11):
        client.run("open", slot=slot)
        assert client.get("ok") == "true"
        kind = "stall" if slot == 5 else "slow"
        client.run("getfile", url=url(origin, f"/{kind}/{20480 + slot}"),
                   file=client.file(f"s{slot}.bin"))
    client.run("abort", slot=5)
    for slot in range(1, 11):
        if slot != 5:
            wait_for_file(client, client.folder / f"s{slot}.bin", 20480 + slot)
    client.run("progress", slot=5)
    received, total = client.get("progress").split(",")
    assert int(received) < int(total) == 20485
    assert not (client.folder / "s5.bin").exists()
    client.run("open", slot=11)
    assert client.get("ok") == "false"


def test_close_stops_a_stalled_download(client, origin):
    client.run("open", slot=2)
    client.run("getfile", url=url(origin, "/stall/8192"), file=client.file("st.bin"))
    client.wait(lambda: (client.run("progress"), client.get("progress"))[1].endswith(",8192"),
                "half")
    assert (client.folder / "st.bin.part").exists()
    client.run("close")
    # The close has stopped the download and waited for it: the read that was waiting is over.
    assert list(client.folder.iterdir()) == []
    report = client.run("getfile", error_button=True)
    assert "slot 2 is not open" in str(report), report


def test_getstr_reads_without_writing(client, origin):
    client.run("open", slot=1)
    client.run("getstr", url=url(origin, "/file/3000"), file=client.file("str.bin"))
    client.wait(lambda: (client.run("progress"), client.get("progress"))[1] == "3000,3000", "str")
    assert list(client.folder.iterdir()) == []


def test_ending_the_program_stops_a_running_download(client, origin):
    client.run("open", slot=1)
    client.run("getfile", url=url(origin, "/stall/8192"), file=client.file("end.bin"))
    client.wait(lambda: origin.requests_for("/stall/8192"), "request")
    client.projector.close()
    assert client.projector.wait(WAIT) == 0, client.projector.describe()
    assert not (client.folder / "end.bin").exists()


def test_ending_the_program_stops_a_download_waiting_for_a_silent_server(client, origin):
    client.run("open", slot=3)
    client.run("getfile", url=url(origin, "/silent"), file=client.file("quiet.bin"))
    client.wait(lambda: origin.requests_for("/silent"), "request")
    assert (client.folder / "quiet.bin.part").exists()
    client.projector.close()
    # The server still sends nothing: the program ends without waiting for it.
    assert client.projector.wait(10) == 0, client.projector.describe()
    assert list(client.folder.iterdir()) == []
