"""Mail peers on loopback: aiosmtpd (Debian's python3-aiosmtpd) keeping every message it
accepts, with or without log-in, and dnsmasq answering MX queries on 127.0.0.2 port 53 (the
system's DNS client asks port 53 only)."""

import contextlib
import email
import email.policy
import shutil
import subprocess
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

from loopback import free_port

DNS_ADDRESS = "127.0.0.2"
DNSMASQ = shutil.which("dnsmasq") or "/usr/sbin/dnsmasq"


class Inbox:
    def __init__(self):
        self.messages = []  # (envelope sender, envelope recipients, parsed message)
        self.logins = []

    async def handle_DATA(self, server, session, envelope):
        parsed = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        self.messages.append((envelope.mail_from, list(envelope.rcpt_tos), parsed))
        return "250 OK"


@contextlib.contextmanager
def smtp_server(host: str = "127.0.0.1", port: int = 0, credentials=None):
    """An SMTP server; with credentials (user, password) it offers AUTH and requires it."""
    inbox = Inbox()

    def authenticate(server, session, envelope, mechanism, auth_data):
        inbox.logins.append((mechanism, auth_data.login.decode(), auth_data.password.decode()))
        ok = (auth_data.login.decode(), auth_data.password.decode()) == credentials
        return AuthResult(success=ok, handled=False)

    options = {}
    if credentials:
        options = dict(authenticator=authenticate, auth_require_tls=False, auth_required=True)
    controller = Controller(inbox, hostname=host, port=port or free_port(), **options)
    controller.start()
    inbox.host, inbox.port = host, controller.port
    try:
        yield inbox
    finally:
        controller.stop()


@contextlib.contextmanager
def mx_dns(records: dict[str, list[tuple[str, int, str]]]):
    """dnsmasq answering MX queries: domain -> [(exchanger name, preference, its address)];
    other names get no answer."""
    args = [DNSMASQ, "--no-daemon", "--no-resolv", "--no-hosts", "--bind-interfaces",
            f"--listen-address={DNS_ADDRESS}", "--port=53", "--user=root", "--pid-file="]
    for domain, exchangers in records.items():
        for name, preference, address in exchangers:
            args += [f"--mx-host={domain},{name},{preference}",
                     f"--host-record={name},{address}"]
    server = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(0.3)
        assert server.poll() is None, "dnsmasq did not start (is 127.0.0.2:53 in use?)"
        yield DNS_ADDRESS
    finally:
        server.terminate()
        server.wait(10)
