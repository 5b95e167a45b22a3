"""The TFTP commands: the client against tftpd-hpa, the server against tftp-hpa's client and a
raw peer that tries to reach files outside the served folder."""

import os
import socket
import struct
import threading

import pytest

from driven_movie import start_client
from loopback import LOOPBACK, free_port
from tftp_peers import raw_request, tftp_client, tftpd

LABELS = {
    "get": ("getfile", "host,port,remote,local"),
    "send": ("sendfile", "host,port,local,remote"),
    "total": ("tftp_getfilesize", '"total"'),
    "progress": ("tftp_getprogress", '"progress"'),
    "timeout": ("tftp_timeout", "ms"),
    "blocksize": ("tftp_blocksize", "size"),
    "mode": ("tftp_transfermode", "word"),
    "chdir": ("changedir", "folder"),
    "start": ("startfileserver", "port"),
    "stop": ("stopfileserver", ""),
    "abort": ("tftp_abort", ""),
}


@pytest.fixture
def client(build_projector, start_projector, wine, tmp_path):
    fixture = start_client(build_projector, start_projector, wine, tmp_path / "local", LABELS,
                           "tftpclient")
    fixture.set(host=LOOPBACK)
    return fixture


@pytest.fixture
def served(tmp_path):
    folder = tmp_path / "served"
    folder.mkdir()
    with tftpd(folder) as port:
        yield folder, port


def test_get_and_send_with_the_counters(client, served):
    folder, port = served
    body = os.urandom(10000)
    (folder / "ten.bin").write_bytes(body)
    client.run("get", port=port, remote="ten.bin", local=client.file("ten.bin"))
    assert (client.folder / "ten.bin").read_bytes() == body
    client.run("progress")
    assert client.get("progress") == "10000"
    client.run("total")
    assert client.get("total") == "0"
    (client.folder / "five.bin").write_bytes(os.urandom(5000))
    client.run("send", port=port, local=client.file("five.bin"), remote="five.bin")
    assert (folder / "five.bin").read_bytes() == (client.folder / "five.bin").read_bytes()
    client.run("total")
    assert client.get("total") == "5000"


@pytest.mark.parametrize("block_size", [512, 1500, 8192])
def test_block_sizes_round_trip(client, served, block_size):
    folder, port = served
    body = os.urandom(block_size * 3)  # ends with an empty block
    (folder / "b.bin").write_bytes(body)
    client.run("blocksize", size=block_size)
    client.run("get", port=port, remote="b.bin", local=client.file("b.bin"))
    assert (client.folder / "b.bin").read_bytes() == body


def test_netascii_mode_and_a_lower_case_word(client, served):
    folder, port = served
    (folder / "t.txt").write_bytes(b"one\ntwo\n")
    client.run("mode", word="octet")  # not a word of the command: octet stays
    client.run("get", port=port, remote="t.txt", local=client.file("o.txt"))
    assert (client.folder / "o.txt").read_bytes() == b"one\ntwo\n"
    client.run("mode", word="Ascii")
    client.run("get", port=port, remote="t.txt", local=client.file("a.txt"))
    assert (client.folder / "a.txt").read_bytes() == b"one\r\ntwo\r\n"


def test_missing_file_and_silent_host_fail_and_leave_no_file(client, served):
    folder, port = served
    report = client.run("get", error_button=True, port=port, remote="none.bin",
                        local=client.file("none.bin"))
    assert report is not None
    silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    silent.bind((LOOPBACK, 0))
    with silent:
        client.run("timeout", ms=1000)
        report = client.run("get", error_button=True, port=silent.getsockname()[1],
                            remote="x.bin", local=client.file("x.bin"))
    assert report is not None and "in time" in str(report), report
    assert list(client.folder.iterdir()) == []


def test_lost_blocks_are_asked_for_again(client):
    """A raw peer that drops its second block once: the client's acknowledgement comes again."""
    peer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    peer.bind((LOOPBACK, 0))
    peer.settimeout(10)
    body = os.urandom(1200)

    def serve():
        _, client_address = peer.recvfrom(1000)
        blocks = [body[0:512], body[512:1024], body[1024:]]
        sent_second = False
        block = 1
        peer.sendto(struct.pack("!HH", 3, 1) + blocks[0], client_address)
        while block <= 3:
            ack, _ = peer.recvfrom(1000)
            acked = struct.unpack("!HH", ack)[1]
            if acked == 1 and not sent_second:
                sent_second = True  # dropped: nothing goes out
                continue
            if acked == block:
                block += 1
            if block <= 3:
                peer.sendto(struct.pack("!HH", 3, block) + blocks[block - 1], client_address)

    with peer:
        thread = threading.Thread(target=serve, daemon=True)
        thread.start()
        client.run("blocksize", size=512)
        client.run("get", port=peer.getsockname()[1], remote="r.bin", local=client.file("r.bin"))
        thread.join(10)
    assert (client.folder / "r.bin").read_bytes() == body


@pytest.fixture
def file_server(client, tmp_path):
    folder = tmp_path / "server"
    folder.mkdir()
    (folder / "inside.txt").write_bytes(b"inside")
    (tmp_path / "secret.txt").write_bytes(b"outside")
    port = free_port(socket.SOCK_DGRAM)
    client.run("chdir", folder=client.wine.windows_path(folder))
    client.run("start", port=port)
    yield folder, port
    client.run("stop")


def test_server_serves_and_accepts_inside_its_folder(client, file_server, tmp_path):
    folder, port = file_server
    body = os.urandom(70000)
    (tmp_path / "up.bin").write_bytes(body)
    done = tftp_client(port, "put", "up.bin", tmp_path / "up.bin", tmp_path)
    assert done.returncode == 0, done.stderr
    assert (folder / "up.bin").read_bytes() == body
    done = tftp_client(port, "get", "inside.txt", tmp_path / "got.txt", tmp_path)
    assert done.returncode == 0 and (tmp_path / "got.txt").read_bytes() == b"inside"
    # Options (a block size) from the raw peer: the server acknowledges them.
    code, body = raw_request(port, 1, b"inside.txt", options=b"blksize\0" b"1400\0")
    assert code == 6 and b"blksize\x001400" in body, body
    # A later change of the current folder does not move the server.
    client.run("chdir", folder=client.wine.windows_path(tmp_path))
    assert raw_request(port, 1, b"secret.txt")[0] == 5


@pytest.mark.parametrize("name", [
    b"../secret.txt", b"..\\secret.txt", b"/etc/passwd", b"C:\\windows\\win.ini", b"c:secret.txt",
    b"sub/../../secret.txt", b"\\\\host\\share\\x", b"inside.txt:stream", b"...\\secret.txt",
    b"CON", b"%2e%2e/secret.txt",
])
def test_server_refuses_names_that_leave_its_folder(client, file_server, tmp_path, name):
    folder, port = file_server
    for opcode in (1, 2):
        code, body = raw_request(port, opcode, name, data=b"written")
        assert code == 5, (name, opcode, body)
    assert (tmp_path / "secret.txt").read_bytes() == b"outside"
    assert sorted(p.name for p in folder.iterdir()) == ["inside.txt"]
