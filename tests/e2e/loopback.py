"""Loopback helpers the end-to-end tests share: a free port and a plain HTTP GET."""

import socket

LOOPBACK = "127.0.0.1"


def free_port(kind=socket.SOCK_STREAM) -> int:
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


def http_get(port: int, query: str, timeout: float = 10.0) -> bytes:
    """Sends "GET /?query" as HTTP/1.0 and reads until the server closes the connection."""
    with socket.create_connection((LOOPBACK, port), timeout=timeout) as s:
        s.sendall(f"GET /?{query} HTTP/1.0\r\n\r\n".encode())
        chunks = []
        while data := s.recv(65536):
            chunks.append(data)
    return b"".join(chunks)
