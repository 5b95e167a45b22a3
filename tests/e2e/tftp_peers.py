"""TFTP peers on loopback: tftpd-hpa serving a folder, tftp-hpa's client, and a raw peer that
sends one request and gathers what answers it."""

import contextlib
import socket
import struct
import subprocess
import time
from pathlib import Path

from loopback import LOOPBACK, free_port

TFTPD = "/usr/sbin/in.tftpd"
TFTP = "/usr/bin/tftp"


@contextlib.contextmanager
def tftpd(folder: Path):
    """in.tftpd in the foreground on a free UDP port, files created on upload."""
    port = free_port(socket.SOCK_DGRAM)
    server = subprocess.Popen(
        [TFTPD, "-L", "-s", str(folder), "-a", f"{LOOPBACK}:{port}", "-c", "-p", "-u", "root",
         "-B", "65464"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(0.2)
        assert server.poll() is None, "in.tftpd did not start"
        yield port
    finally:
        server.terminate()
        server.wait(10)


def tftp_client(port: int, verb: str, remote: str, local: Path, folder: Path,
                timeout: float = 60) -> subprocess.CompletedProcess:
    """tftp-hpa's client: one get or put in octet mode, blocks of 512 bytes (it asks for no
    options)."""
    args = [TFTP, LOOPBACK, str(port), "-m", "octet"]
    args += ["-c", verb, str(local), remote] if verb == "put" else ["-c", verb, remote, str(local)]
    return subprocess.run(args, cwd=folder, capture_output=True, timeout=timeout)


def raw_request(port: int, opcode: int, name: bytes, data: bytes = b"", options: bytes = b"",
                timeout: float = 3.0) -> tuple[int, bytes]:
    """Sends a read (1) or write (2) request (with the options, NUL-terminated pairs) and gives
    the first answer's opcode and body; for a write answered by an acknowledgement, sends `data`
    as block 1 first."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(timeout)
        s.sendto(struct.pack("!H", opcode) + name + b"\0octet\0" + options, (LOOPBACK, port))
        answer, peer = s.recvfrom(70000)
        code = struct.unpack("!H", answer[:2])[0]
        if code == 4 and opcode == 2:
            s.sendto(struct.pack("!HH", 3, 1) + data, peer)
            s.recvfrom(70000)
        return code, answer[2:]
