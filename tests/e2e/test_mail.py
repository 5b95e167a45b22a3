"""The mail commands: sends through aiosmtpd with and without log-in, direct delivery to the
exchanger that dnsmasq names. The mail program path has no peer here (this system's MAPI
reports success without sending), so only its folder rule is checked."""

import time

import pytest

from driven_movie import start_client
from loopback import free_port
from mail_peers import mx_dns, smtp_server

LABELS = {
    "adv": ("sendmail_adv", "server,user,pass,sender,to,bcc,subject,body,last"),
    "noauth": ("sendmail_adv_noauth", "server,sender,to,bcc,subject,body,last"),
    "direct": ("sendmail", 'sender,to,subject,body,"sent"'),
    "dns": ("sendmail_dnsserver", "dns"),
}


@pytest.fixture
def client(build_projector, start_projector, wine, tmp_path):
    fixture = start_client(build_projector, start_projector, wine, tmp_path / "files", LABELS,
                           "mailclient")
    fixture.set(user="", **{"pass": ""}, sender="ann@here.test", bcc="", subject="Hello", body="Line 1\n.Line 2",
                last="")
    return fixture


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
