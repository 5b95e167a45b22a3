"""Peers of the HTTP client tests, on loopback in the test's own process: an origin server that
records the raw requests it gets and can delay, stall, drop the connection, leave out the
length, redirect and require basic authentication, and a forwarding proxy that can require
proxy authentication."""

import base64
import functools
import http.server
import socket
import ssl
import subprocess
import threading
import time
import urllib.request
from pathlib import Path

LOOPBACK = "127.0.0.1"


@functools.lru_cache(maxsize=8)
def body_of(size: int) -> bytes:
    pattern = bytes((i * 7 + 3) % 251 for i in range(251))
    return (pattern * (size // 251 + 1))[:size]


def basic(user: str, password: str) -> str:
    return "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()


def request_lines(handler) -> bytes:
    """The request line and the header lines as the server got them, CR LF between."""
    lines = [handler.requestline] + [f"{k}: {v}" for k, v in handler.headers.items()]
    return "\r\n".join(lines).encode("latin-1")


class RecordingServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, handler):
        super().__init__((LOOPBACK, 0), handler)
        self.requests: list[bytes] = []
        self.lock = threading.Lock()
        self.release = threading.Event()  # lets a stalled answer go on
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)

    @property
    def port(self) -> int:
        return self.server_address[1]

    def record(self, raw: bytes) -> None:
        with self.lock:
            self.requests.append(raw)

    def requests_for(self, path: str) -> list[bytes]:
        with self.lock:
            return [r for r in self.requests if r.split(b" ")[1].endswith(path.encode())]

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.release.set()
        self.shutdown()
        self.server_close()
        self.thread.join(10)


class OriginHandler(http.server.BaseHTTPRequestHandler):
    """GET /file/N (N bytes), /nolength/N, /slow/N (blocks of 1 KiB, 50 ms apart),
    /stall/N (half, then waits for the release), /silent (sends nothing until the release),
    /drop/N (half, then closes), /redirect/N,
    /auth/N (user:pass), /missing."""

    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.record(self.raw_request())
        parts = self.path.strip("/").split("/")
        kind, size = parts[0], int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
        body = body_of(size)
        if kind == "file":
            self.answer(body)
        elif kind == "nolength":
            self.send_response(200)
            self.end_headers()
            self.wfile.write(body)
        elif kind == "slow":
            self.answer_in_blocks(body, pause=0.05)
        elif kind == "stall":
            self.answer_in_blocks(body[: size // 2], total=size, stall=True)
        elif kind == "silent":
            self.server.release.wait(60)
            self.close_connection = True
        elif kind == "drop":
            self.answer_in_blocks(body[: size // 2], total=size)
        elif kind == "redirect":
            self.send_response(302)
            self.send_header("Location", f"/file/{size}")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif kind == "auth":
            if self.headers.get("Authorization") != basic("user", "pass"):
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="test"')
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.answer(body)
        else:
            self.send_error(404, "Not Found")

    def raw_request(self) -> bytes:
        return request_lines(self)

    def answer(self, body: bytes) -> None:
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer_in_blocks(self, body: bytes, total=None, pause=0.0, stall=False) -> None:
        self.send_response(200)
        self.send_header("Content-Length", str(total if total is not None else len(body)))
        self.end_headers()
        for start in range(0, len(body), 1024):
            self.wfile.write(body[start:start + 1024])
            self.wfile.flush()
            time.sleep(pause)
        if stall:
            self.server.release.wait(60)
        self.close_connection = True


class ProxyHandler(http.server.BaseHTTPRequestHandler):
    """Forwards GET requests for absolute addresses; with `server.credentials` set, asks for
    them (407) first."""

    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.record(request_lines(self))
        wanted = self.server.credentials
        if wanted and self.headers.get("Proxy-Authorization") != basic(*wanted):
            self.send_response(407)
            self.send_header("Proxy-Authenticate", 'Basic realm="proxy"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        headers = {k: v for k, v in self.headers.items()
                   if k.lower() not in ("proxy-authorization", "proxy-connection", "connection")}
        try:
            with urllib.request.urlopen(urllib.request.Request(self.path, headers=headers),
                                        timeout=20) as reply:
                body = reply.read()
                status = reply.status
        except urllib.error.HTTPError as error:
            body, status = error.read(), error.code
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def origin() -> RecordingServer:
    return RecordingServer(OriginHandler)


def proxy(credentials=None) -> RecordingServer:
    server = RecordingServer(ProxyHandler)
    server.credentials = credentials
    return server


def self_signed_origin(folder: Path) -> RecordingServer:
    """The origin over TLS with a certificate no authority signed."""
    key, cert = folder / "key.pem", folder / "cert.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=localhost", "-keyout", str(key), "-out", str(cert)],
                   check=True, capture_output=True, timeout=60)
    server = origin()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server
