#!/usr/bin/python3
"""File transfer figures under Wine, beside the tools a user would pick instead, in one run:

- FTP download and upload of one file through an FTP session ("ftp_getfile", "ftp_sendfile")
  against pyftpdlib on loopback, and curl doing the same against the same server;
- TFTP download of one file ("getfile") from tftpd-hpa, and tftp-hpa's client fetching it.

    VANTREL_BIN=build/win64/bin /usr/bin/python3 bench/bench_file_transfer.py [MB FTP] [MB TFTP]

Prints figures only; it never fails on a time."""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from bench_network import NoDialogs, Projector, rate  # noqa: E402
from conftest import Wine, pe_bits, vantrel_bin  # noqa: E402
from driven_movie import Client  # noqa: E402
from ftp_peers import PASSWORD, USER, FtpServer  # noqa: E402
from tftp_peers import tftp_client, tftpd  # noqa: E402
import test_ftp  # noqa: E402
import test_tftp  # noqa: E402

LIMIT = 600.0


def timed(action) -> float:
    start = time.monotonic()
    action()
    return time.monotonic() - start


def ftp(client, wine, folder, size):
    remote = folder / "remote"
    remote.mkdir()
    (remote / "big.bin").write_bytes(os.urandom(size))
    (folder / "up.bin").write_bytes(os.urandom(size))
    with FtpServer(remote) as server:
        client.run("connect", s=1, server=server.address)
        client.run("passive", s=1, word="true")
        client.run("login", s=1, user=USER, **{"pass": PASSWORD})
        down = timed(lambda: client.run("getfile", s=1, remote="big.bin",
                                        local=wine.windows_path(folder / "down.bin")))
        assert (folder / "down.bin").stat().st_size == size
        print(f"  vantrel ftp_getfile   {rate(size, down)}")
        up = timed(lambda: client.run("sendfile", s=1, local=wine.windows_path(folder / "up.bin"),
                                      remote="up.bin"))
        assert (remote / "up.bin").stat().st_size == size
        print(f"  vantrel ftp_sendfile  {rate(size, up)}")
        url = f"ftp://{USER}:{PASSWORD.replace(' ', '%20')}@{server.address}"
        down = timed(lambda: subprocess.run(["curl", "-s", "-o", str(folder / "curl.bin"),
                                             f"{url}/big.bin"], check=True, timeout=LIMIT))
        print(f"  curl download         {rate(size, down)}")
        up = timed(lambda: subprocess.run(["curl", "-s", "-T", str(folder / "up.bin"),
                                           f"{url}/curl-up.bin"], check=True, timeout=LIMIT))
        print(f"  curl upload           {rate(size, up)}")
        client.run("close", s=1)


def tftp(client, wine, folder, size):
    served = folder / "served"
    served.mkdir()
    (served / "t.bin").write_bytes(os.urandom(size))
    with tftpd(served) as port:
        for block in (512, 1500, 8192):
            client.run("blocksize", size=block)
            seconds = timed(lambda: client.run("get", host="127.0.0.1", port=port, remote="t.bin",
                                               local=wine.windows_path(folder / "t.bin")))
            assert (folder / "t.bin").stat().st_size == size
            print(f"  vantrel getfile, blocks of {block:5} {rate(size, seconds)}")
        seconds = timed(lambda: tftp_client(port, "get", "t.bin", folder / "hpa.bin", folder,
                                            timeout=LIMIT))
        print(f"  tftp-hpa get, blocks of   512    {rate(size, seconds)}")


def main():
    ftp_mb = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    tftp_mb = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    bin_dir = vantrel_bin()
    with tempfile.TemporaryDirectory(prefix="bench-transfer-") as scratch:
        folder = Path(scratch)
        wine = Wine(pe_bits(bin_dir / "vantrel.exe") or 64, folder)
        labels = {**test_ftp.LABELS, **test_tftp.LABELS}
        projector = Projector(wine, bin_dir, folder, labels)
        client = Client(NoDialogs(), projector.port, wine, folder)
        client.hold = LIMIT  # a transfer holds its remote-control request until it ends
        try:
            print(f"FTP transfer of {ftp_mb} MB with pyftpdlib on loopback (passive):")
            ftp(client, wine, folder, ftp_mb * 1_000_000)
            print(f"TFTP download of {tftp_mb} MB from tftpd-hpa on loopback:")
            tftp(client, wine, folder, tftp_mb * 1_000_000)
        finally:
            projector.stop()


if __name__ == "__main__":
    main()
