"""A MariaDB server of the test's own: a private data folder, loopback only, a free port, started
and stopped by the fixture and bounded in time."""

import os
import shutil
import socket
import subprocess
import time
from pathlib import Path

from loopback import free_port

START_TIMEOUT = 60.0
USER = "vantrel"
PASSWORD = "pa;ss\"w}rd"
DATABASE = "vantrel"


class MariaDb:
    def __init__(self, folder: Path):
        self.folder = folder
        self.data = folder / "data"
        self.socket = folder / "mysqld.sock"
        self.port = free_port()
        self.process: subprocess.Popen | None = None
        self.log = folder / "server.log"

    def install(self) -> None:
        self.data.mkdir(parents=True)
        user = ["--user=root"] if os.geteuid() == 0 else []
        done = subprocess.run(
            ["mariadb-install-db", "--no-defaults", f"--datadir={self.data}",
             "--auth-root-authentication-method=socket", "--skip-test-db", *user],
            capture_output=True, text=True, timeout=120)
        assert done.returncode == 0, done.stdout + done.stderr

    def start(self) -> None:
        user = ["--user=root"] if os.geteuid() == 0 else []
        self.process = subprocess.Popen(
            ["/usr/sbin/mariadbd", "--no-defaults", f"--datadir={self.data}",
             f"--socket={self.socket}", f"--port={self.port}", "--bind-address=127.0.0.1",
             f"--pid-file={self.folder / 'mysqld.pid'}", f"--log-error={self.log}",
             "--skip-name-resolve", "--innodb-buffer-pool-size=32M",
             "--max-allowed-packet=64M", *user],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            assert self.process.poll() is None, self.log.read_text(errors="replace")[-3000:]
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                time.sleep(0.1)
        raise AssertionError("the MariaDB server did not start: " + self.log.read_text()[-3000:])

    def stop(self) -> None:
        if self.process is None:
            return
        self.process.terminate()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(10)
        self.process = None

    def sql(self, statement: str) -> str:
        done = subprocess.run(
            ["mariadb", "--no-defaults", f"--socket={self.socket}", "-uroot", "-N", "-B"],
            input=statement, capture_output=True, text=True, timeout=120)
        assert done.returncode == 0, done.stderr
        return done.stdout

    def add_user(self) -> None:
        quoted = PASSWORD.replace("\\", "\\\\").replace("'", "\\'")
        self.sql(f"CREATE DATABASE {DATABASE} CHARACTER SET utf8mb4;"
                 f"CREATE USER '{USER}'@'127.0.0.1' IDENTIFIED BY '{quoted}';"
                 f"GRANT ALL ON {DATABASE}.* TO '{USER}'@'127.0.0.1';")


def started_server(folder: Path):
    """Yields a running server with the test user and database; stops it afterwards."""
    if shutil.which("mariadb-install-db") is None:
        raise AssertionError("mariadb-server is not installed (scripts/setup installs it)")
    server = MariaDb(folder)
    server.install()
    server.start()
    try:
        server.add_user()
        yield server
    finally:
        server.stop()
