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


class FtpProxy:
    """An FTP proxy on loopback that takes the log-in forms of the usual proxy types, then relays
    the control connection to the server both ways: USER user@host[:port] (also after a log-in
    to the proxy with its own user), OPEN or SITE host[:port] after that log-in, and
    USER user@proxyuser@host with PASS password@proxypassword. `lines` records what it read
    before it began to relay."""

    def __init__(self, user: str, password: str):
        self.user, self.password = user, password
        self.lines: list[str] = []
        self.listener = socket.socket()
        self.listener.bind((LOOPBACK, 0))
        self.listener.listen(4)
        self.listener.settimeout(0.2)
        self.port = self.listener.getsockname()[1]
        self.stop = threading.Event()
        self.sockets: list[socket.socket] = []
        self.thread = threading.Thread(target=self._accept, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join(10)
        self.listener.close()
        for sock in self.sockets:
            with contextlib.suppress(OSError):
                sock.close()

    def _accept(self):
        while not self.stop.is_set():
            try:
                conn, _ = self.listener.accept()
            except OSError:
                continue
            conn.settimeout(10)
            self.sockets.append(conn)
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    @staticmethod
    def _read_line(sock: socket.socket) -> str | None:
        # Byte by byte: nothing past the line may be taken from the socket before relaying.
        line = b""
        while not line.endswith(b"\r\n"):
            byte = sock.recv(1)
            if not byte:
                return None
            line += byte
        return line[:-2].decode("latin-1")

    def _reply(self, sock: socket.socket) -> str:
        while True:
            line = self._read_line(sock)
            if line is None or (len(line) >= 4 and line[:3].isdigit() and line[3] == " "):
                return line or "421 server gone"

    def _open(self, target: str) -> socket.socket:
        host, _, port = target.rpartition(":") if ":" in target else (target, "", "21")
        upstream = socket.create_connection((host, int(port)), timeout=10)
        self.sockets.append(upstream)
        self._reply(upstream)  # the greeting
        return upstream

    def _ask(self, upstream: socket.socket, line: str) -> str:
        upstream.sendall(line.encode("latin-1") + b"\r\n")
        return self._reply(upstream)

    def _serve(self, conn: socket.socket):
        def send(text: str):
            conn.sendall(text.encode("latin-1") + b"\r\n")

        with contextlib.suppress(OSError):
            send("220 proxy ready")
            proxy_user, logged_in, upstream = None, False, None
            while upstream is None:
                line = self._read_line(conn)
                if line is None:
                    return
                self.lines.append(line)
                verb, _, arg = line.partition(" ")
                verb = verb.upper()
                if verb == "USER" and "@" in arg:
                    name, _, rest = arg.partition("@")
                    suffix = ""
                    if "@" in rest:
                        given, _, rest = rest.partition("@")
                        if given != self.user:
                            send("530 unknown proxy user")
                            continue
                        suffix = "@" + self.password
                    upstream = self._open(rest)
                    send(self._ask(upstream, f"USER {name}"))
                    if suffix:
                        password = self._read_line(conn) or ""
                        self.lines.append(password)
                        if not password.endswith(suffix):
                            send("530 proxy log-in refused")
                            return
                        send(self._ask(upstream, password[:-len(suffix)]))
                elif verb == "USER":
                    proxy_user = arg
                    send("331 proxy password please")
                elif verb == "PASS":
                    logged_in = proxy_user == self.user and arg == self.password
                    send("230 proxy log-in ok" if logged_in else "530 proxy log-in refused")
                elif verb in ("OPEN", "SITE") and logged_in:
                    upstream = self._open(arg)
                    send(f"220 connected to {arg}")
                else:
                    send("530 log in to the proxy first")
            self._relay(conn, upstream)

    @staticmethod
    def _relay(conn: socket.socket, upstream: socket.socket):
        def pump(source, sink):
            with contextlib.suppress(OSError):
                while data := source.recv(65536):
                    sink.sendall(data)
            with contextlib.suppress(OSError):
                sink.shutdown(socket.SHUT_WR)

        conn.settimeout(None)
        upstream.settimeout(None)
        back = threading.Thread(target=pump, args=(upstream, conn), daemon=True)
        back.start()
        pump(conn, upstream)
        back.join(10)
