"""FTP peers on loopback: pyftpdlib (Debian's python3-pyftpdlib) serving a folder to one user,
with a log of the commands it received, and a server that greets and vanishes."""

import contextlib
import socket
import threading
from pathlib import Path

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import ThreadedFTPServer

from loopback import LOOPBACK

USER, PASSWORD = "ann", "s3cret pass"


class FtpServer:
    def __init__(self, root: Path, read_limit: int = 0):
        self.root = root
        self.commands: list[str] = []
        authorizer = DummyAuthorizer()
        authorizer.add_user(USER, PASSWORD, str(root), perm="elradfmwMT")
        recorded = self.commands

        class Handler(FTPHandler):
            def pre_process_command(self, line, cmd, arg):
                recorded.append(line)
                return super().pre_process_command(line, cmd, arg)

        Handler.authorizer = authorizer
        Handler.banner = "test server ready"
        Handler.permit_foreign_addresses = False
        if read_limit:
            class Slow(ThrottledDTPHandler):
                pass
            Slow.read_limit = read_limit
            Slow.write_limit = read_limit
            Handler.dtp_handler = Slow
        # Bound to a port of the system's choice at once: a number picked earlier could be taken
        # by another socket before the server binds it. Each server runs its own I/O loop: the
        # library's shared one would be polled by two threads when two servers run at once, and
        # closing one server would close the other's sockets.
        self.server = ThreadedFTPServer((LOOPBACK, 0), Handler, ioloop=IOLoop())
        self.port = self.server.socket.getsockname()[1]
        self.thread = threading.Thread(target=self.server.serve_forever,
                                       kwargs={"timeout": 0.1}, daemon=True)

    @property
    def address(self) -> str:
        return f"{LOOPBACK}:{self.port}"

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.close_all()
        self.thread.join(10)


@contextlib.contextmanager
def vanishing_server():
    """Greets, reads one command and closes the connection."""
    listener = socket.socket()
    listener.bind((LOOPBACK, 0))
    listener.listen(4)
    listener.settimeout(0.2)
    stop = threading.Event()

    def serve():
        while not stop.is_set():
            try:
                conn, _ = listener.accept()
            except OSError:
                continue
            with conn:
                conn.sendall(b"220 about to vanish\r\n")
                conn.settimeout(5)
                with contextlib.suppress(OSError):
                    conn.recv(1024)

    thread = threading.Thread(target=serve, daemon=True)
    thread.start()
    try:
        yield listener.getsockname()[1]
    finally:
        stop.set()
        thread.join(10)
        listener.close()
