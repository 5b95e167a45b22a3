"""The mail commands: sends through aiosmtpd with and without log-in, direct delivery to the
exchanger that dnsmasq names, and the hand-over to the user's mail program. No mail program
exists here, so vantrel-mail-provider.dll stands in for one: registered as the default mail
client, it receives what the system's simple MAPI passes on, records it and gives the answer the
test chooses."""

import re
import time

import pytest

from conftest import Wine
from driven_movie import start_client
from loopback import free_port
from mail_peers import mx_dns, smtp_server

LABELS = {
    "adv": ("sendmail_adv", "server,user,pass,sender,to,bcc,subject,body,last"),
    "noauth": ("sendmail_adv_noauth", "server,sender,to,bcc,subject,body,last"),
    "direct": ("sendmail", 'sender,to,subject,body,"sent"'),
    "dns": ("sendmail_dnsserver", "dns"),
    "program": ("sendmail_clientside", "to,subject,body,files"),
    "folder": ("getcurrentdir", '"cwd"'),
}

MAIL_CLIENTS = "HKLM\\Software\\Clients\\Mail"
STAND_IN = "Vantrel Test Mail"
MAPI_LOGON_UI, MAPI_DIALOG = 0x1, 0x8
MAPI_USER_ABORT, MAPI_E_FAILURE, MAPI_E_LOGIN_FAILURE = 1, 2, 3


@pytest.fixture
def client(build_projector, start_projector, wine, tmp_path):
    fixture = start_client(build_projector, start_projector, wine, tmp_path / "files", LABELS,
                           "mailclient")
    fixture.set(user="", **{"pass": ""}, sender="ann@here.test", bcc="", subject="Hello", body="Line 1\n.Line 2",
                last="", files="")
    return fixture


class MailProgram:
    """The stand-in mail program's record of the messages handed to it and its next answer."""

    def __init__(self, folder):
        self.log = folder / "mapi.log"

    def answer(self, code: int) -> None:
        (self.log.parent / "answer.txt").write_text(str(code))

    def messages(self) -> list[dict]:
        """One dict per message: flags, owner, subject, body, recipients [(class, name,
        address)], files [(path, name)]."""
        if not self.log.exists():
            return []
        messages, message = [], None
        for line in self.log.read_bytes().decode("latin-1").split("\r\n"):
            name, _, value = line.partition(" ")
            value = re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n"}.get(m[1], m[1]), value)
            if name == "flags":
                message = {"flags": int(value), "recipients": [], "files": []}
            elif name == "recipient":
                kind, _, rest = value.partition(" ")
                message["recipients"].append((kind, *rest.split("|")))
            elif name == "file":
                message["files"].append(tuple(value.split("|")))
            elif name == "end":
                messages.append(message)
            elif name:
                message[name] = value
        return messages


@pytest.fixture
def mail_program(wine, bin_dir, tmp_path, monkeypatch):
    """The stand-in registered as the prefix's default mail client for projectors started from
    now on; the registration before the test comes back afterwards."""
    provider = bin_dir / "vantrel-mail-provider.dll"
    assert provider.exists(), provider
    scratch = tmp_path / "reg"
    folder = tmp_path / "mail program"
    folder.mkdir()
    before = wine.reg_query(MAIL_CLIENTS, scratch)

    def reg(*args):
        done = wine.run(["reg", *args, "/f"], scratch)
        assert done.returncode == 0, done.stderr

    reg("add", MAIL_CLIENTS, "/ve", "/d", STAND_IN)
    reg("add", f"{MAIL_CLIENTS}\\{STAND_IN}", "/v", "DLLPath", "/d", Wine.windows_path(provider))
    monkeypatch.setitem(wine.env, "VANTREL_MAPI_LOG", Wine.windows_path(folder / "mapi.log"))
    yield MailProgram(folder)
    if before is None:
        reg("delete", MAIL_CLIENTS)
        return
    reg("delete", f"{MAIL_CLIENTS}\\{STAND_IN}")
    if "" in before:
        reg("add", MAIL_CLIENTS, "/ve", "/d", before[""][1])
    else:
        reg("delete", MAIL_CLIENTS, "/ve")


@pytest.fixture
def program_client(mail_program, client):
    return client


def windows_enabled(client) -> bool:
    return all(window["enabled"] for window in client.projector.windows())


def text_of(message) -> str:
    part = message.get_body(preferencelist=("plain", "html"))
    return part.get_content(), part.get_content_type()


def test_server_send_with_log_in_to_two_recipients_and_a_blind_copy(client):
    with smtp_server(credentials=("ann", "pw 1")) as inbox:
        client.run("adv", server=f"{inbox.host}:{inbox.port}", user="ann", **{"pass": "pw 1"},
                   to="b@there.test;c@there.test", bcc="d@there.test")
        client.wait(lambda: inbox.messages, "mail")
    (sender, recipients, message), = inbox.messages
    assert sender == "ann@here.test"
    assert recipients == ["b@there.test", "c@there.test", "d@there.test"]
    assert "d@there.test" not in str(message)
    assert message["Subject"] == "Hello"
    # The text part travels in Base64 with CR LF line ends.
    assert text_of(message) == ("Line 1\r\n.Line 2", "text/plain")
    assert inbox.logins and inbox.logins[0][1:] == ("ann", "pw 1")


def test_html_body_and_attachments(client):
    (client.folder / "one.txt").write_bytes(b"first file")
    (client.folder / "two.bin").write_bytes(bytes(range(256)))
    with smtp_server() as inbox:
        server = f"{inbox.host}:{inbox.port}"
        client.run("adv", server=server, to="b@there.test", body="<b>hi</b>", last="html")
        client.run("adv", server=server, to="b@there.test",
                   last=f"{client.file('one.txt')};{client.file('two.bin')}")
        client.run("noauth", server=server, to="b@there.test", body="<b>hi</b>", last="html")
        client.wait(lambda: len(inbox.messages) == 3, "three mails")
    html, files, plain = (m for _, _, m in inbox.messages)
    assert text_of(html)[1] == "text/html" and not list(html.iter_attachments())
    attachments = {a.get_filename(): a.get_content() for a in files.iter_attachments()}
    assert attachments == {"one.txt": b"first file", "two.bin": bytes(range(256))}
    assert text_of(files)[1] == "text/plain"
    assert text_of(plain) == ("<b>hi</b>", "text/plain")


def test_failed_server_send_is_silent_and_frees_the_next(client):
    client.run("adv", server=f"127.0.0.1:{free_port()}", to="b@there.test")
    with smtp_server(credentials=("ann", "right")) as inbox:
        client.run("adv", server=f"{inbox.host}:{inbox.port}", user="ann", to="b@there.test",
                   **{"pass": "wrong"})
        assert inbox.messages == []
        client.run("noauth", server=f"{inbox.host}:{inbox.port}", to="b@there.test")
        assert inbox.messages == []  # the server requires a log-in


def test_direct_send_to_the_exchanger(client):
    with smtp_server(host="127.0.0.37", port=25) as inbox, \
            mx_dns({"there.test": [("mx1.there.test", 10, "127.0.0.37")]}) as dns:
        client.run("dns", dns=dns)
        client.set(sent="none")
        started = time.monotonic()
        client.run("direct", to="b@there.test")
        assert client.get("sent") == "true"
        assert time.monotonic() - started >= 3.5
        assert len(inbox.messages) == 1
        client.run("direct", to="b@nomx.test")
        assert client.get("sent") == "true"  # no exchanger: nothing written
        assert len(inbox.messages) == 1


def test_direct_send_falls_back_to_the_next_exchanger(client):
    # The preferred exchanger (10) refuses every connection: its 20 attempts, each followed by
    # the 4 s pause, come first; then the next exchanger (20) takes the mail.
    with smtp_server(host="127.0.0.39", port=25) as inbox, \
            mx_dns({"there.test": [("mx2.there.test", 20, "127.0.0.39"),
                                   ("mx1.there.test", 10, "127.0.0.38")]}) as dns:
        client.run("dns", dns=dns)
        client.hold = 150.0
        started = time.monotonic()
        client.run("direct", to="b@there.test")
        assert client.get("sent") == "true"
        assert time.monotonic() - started >= 20 * 4 + 4
        assert [recipients for _, recipients, _ in inbox.messages] == [["b@there.test"]]


def test_mail_program_gets_the_prepared_message_with_its_send_window(mail_program,
                                                                     program_client):
    client = program_client
    (client.folder / "one.txt").write_bytes(b"first file")
    (client.folder / "two words.bin").write_bytes(b"second file")
    client.run("folder")
    folder = client.get("cwd")
    client.run("program", to="b@there.test", subject="Hello, you", body="Line 1\r\nLine 2",
               files=f"{client.file('one.txt')};;{client.file('two words.bin')}")
    message, = mail_program.messages()
    assert message["flags"] == MAPI_LOGON_UI | MAPI_DIALOG
    assert message["owner"] == "disabled"  # the movie's window waits for the send window
    assert message["subject"] == "Hello, you"
    assert message["body"] == "Line 1\r\nLine 2"
    assert message["recipients"] == [("to", "b@there.test", "SMTP:b@there.test")]
    assert message["files"] == [(client.file("one.txt"), ""), (client.file("two words.bin"), "")]
    assert windows_enabled(client)
    client.run("folder")
    assert client.get("cwd") == folder  # the mail program moved it; the command moves it back


def test_message_without_attachments(mail_program, program_client):
    program_client.run("program", to="b@there.test", subject="", body="", files="")
    message, = mail_program.messages()
    assert (message["subject"], message["body"], message["files"]) == ("", "", [])
    assert message["recipients"] == [("to", "b@there.test", "SMTP:b@there.test")]


@pytest.mark.parametrize("answer, error", [
    (MAPI_USER_ABORT, "The mail was not sent: the user cancelled it."),
    (MAPI_E_FAILURE, "The mail program could not send the mail (MAPI error 2)."),
    (MAPI_E_LOGIN_FAILURE, "The mail program could not send the mail (MAPI error 3)."),
])
def test_mail_program_failures_are_reported(mail_program, program_client, answer, error):
    client = program_client
    client.run("folder")
    folder = client.get("cwd")
    mail_program.answer(answer)
    report = client.run("program", error_button=True, to="b@there.test", subject="Hi", body="x")
    assert report is not None, "no error report"
    assert error in "\n".join(c["text"] for c in report["children"])
    assert [m["subject"] for m in mail_program.messages()] == ["Hi"]
    assert windows_enabled(client)
    client.run("folder")
    assert client.get("cwd") == folder
