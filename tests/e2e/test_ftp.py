"""The FTP commands against pyftpdlib on loopback (ftp_peers.py): one-shot jobs with their
message boxes, the background download, and the numbered sessions with their listings,
transfers, status values and protocol log."""

import os
import time

import pytest

from driven_movie import start_client
from ftp_peers import PASSWORD, USER, FtpProxy, FtpServer, vanishing_server
from loopback import LOOPBACK, free_port

TITLE = "My Flash Movie"

# label: (command, argument string); every unquoted argument is a movie variable the test sets.
LABELS = {
    "send": ("sendftpfile", "host,user,pass,folder,local,remote"),
    "mkfolder": ("makeftpfolder", "host,user,pass,folder,name"),
    "size": ("ftpfilesize", 'host,user,pass,folder,name,"size"'),
    "list": ("ftpgetfilelist", 'host,user,pass,folder,mask,word,"list"'),
    "setpassive": ("ftpsetpassive", ""),
    "get": ("ftpget", 'url,local,user,pass,"grab"'),
    "connect": ("ftp_connect", "s,server"),
    "login": ("ftp_login", "s,user,pass"),
    "passive": ("ftp_passive", "s,word"),
    "async": ("ftp_async", "s,word"),
    "files": ("ftp_getfilelist", 's,"files"'),
    "dirs": ("ftp_getdirlist", 's,"dirs"'),
    "details": ("ftp_getfilelist_det", 's,"details"'),
    "filesize": ("ftp_getfilesize", 's,name,"fsize"'),
    "exists": ("ftp_fileexists", 's,name,"exists"'),
    "chdir": ("ftp_chdir", "s,name"),
    "makedir": ("ftp_makedir", "s,name"),
    "rename": ("ftp_renamefile", "s,name,other"),
    "move": ("ftp_movefile", "s,name,other"),
    "getfile": ("ftp_getfile", "s,remote,local"),
    "sendfile": ("ftp_sendfile", "s,local,remote"),
    "mdelete": ("ftp_mdeletefile", "s,names"),
    "transfer": ("ftp_transferfile", "s,name,other,second"),
    "raw": ("ftp_sendcommand", "s,line"),
    "success": ("ftp_success", 's,"ok"'),
    "error": ("ftp_error", 's,"err"'),
    "reply": ("ftp_lastreply", 's,"reply"'),
    "dir": ("ftp_getdir", 's,"dir"'),
    "bytes": ("ftp_bytestransfered", 's,"bytes"'),
    "resumepos": ("ftp_resumeposition", 's,"resume"'),
    "busy": ("ftp_isbusy", 's,"busy"'),
    "connected": ("ftp_isconnected", 's,"connected"'),
    "logger": ("ftp_setlogger", "s"),
    "log": ("ftp_getloggerdata", '"log"'),
    "abort": ("ftp_abort", "s"),
    "noop": ("ftp_noop", "s,word"),
    "setproxy": ("ftp_setproxy", "s,ptype,pserver,pport,puser,ppass"),
    "close": ("ftp_close", "s"),
}


@pytest.fixture
def client(build_projector, start_projector, wine, tmp_path):
    fixture = start_client(build_projector, start_projector, wine, tmp_path / "local", LABELS,
                           "ftpclient")
    fixture.set(user=USER, **{"pass": PASSWORD})
    return fixture


@pytest.fixture
def server(tmp_path):
    root = tmp_path / "remote"
    root.mkdir()
    with FtpServer(root) as peer:
        yield peer


def query(client, label: str, variable: str, **variables) -> str:
    client.run(label, **variables)
    return client.get(variable)


def session(client, server, number: int = 1, passive: bool = False) -> None:
    client.run("connect", s=number, server=server.address)
    client.run("passive", s=number, word="true" if passive else "false")
    client.run("login", s=number)
    assert query(client, "success", "ok", s=number) == "true", \
        (query(client, "reply", "reply", s=number), query(client, "error", "err", s=number))


# --- one-shot jobs ---------------------------------------------------------------------------

def test_job_uploads_sizes_and_lists(client, server):
    (client.folder / "up.bin").write_bytes(os.urandom(1234))
    (server.root / "docs").mkdir()
    job = dict(host=server.address, folder="docs")
    client.run("send", local=client.file("up.bin"), remote="up.bin", **job)
    assert (server.root / "docs" / "up.bin").read_bytes() == (client.folder / "up.bin").read_bytes()
    assert query(client, "size", "size", name="up.bin", **job) == "1234"
    assert query(client, "size", "size", name="missing.bin", **job) == "-1"
    (server.root / "docs" / "b.txt").write_text("b")
    names = query(client, "list", "list", mask="", word="false", **job)
    assert sorted(names.split(",")) == ["b.txt", "up.bin"], names
    assert query(client, "list", "list", mask="", word="yes", **job) == ""
    client.run("setpassive")
    full = query(client, "list", "list", mask="", word="true", **job).split(",")
    assert len(full) == 2 and all(line.startswith("-rw") for line in full), full
    assert "PASV" in server.commands and "PORT" in " ".join(server.commands)


def test_job_failure_shows_its_message_and_uploads_nothing(client, server):
    (client.folder / "up.bin").write_bytes(b"data")
    box = client.run("send", press=(TITLE, "OK"), host=server.address, folder="nowhere",
                     local=client.file("up.bin"), remote="up.bin")
    assert box is not None and "Sendfile failed, or folder Exists." in str(box), box
    assert list(server.root.iterdir()) == []
    box = client.run("mkfolder", press=(TITLE, "OK"), host=server.address, folder="",
                     name="x", **{"pass": "wrong"})
    assert box is not None and "Makefolder failed, or folder Exists." in str(box), box


def test_background_download_reports_bytes_then_done(client, server):
    body = os.urandom(300_000)
    (server.root / "dir").mkdir()
    (server.root / "dir" / "file.zip").write_bytes(body)
    target = client.folder / "file.zip"
    client.run("get", url=f"ftp://{server.address}/dir/file.zip", local=client.file("file.zip"))
    seen = []
    client.wait(lambda: seen.append(client.get("grab")) or seen[-1] == "Done.", "done")
    assert target.read_bytes() == body
    counts = [int(v) for v in seen[:-1] if v.isdigit()]
    assert counts == sorted(counts), seen


def test_background_download_with_a_wrong_password_reports_the_refusal(client, server):
    (server.root / "f.bin").write_bytes(b"x")
    client.run("get", url=f"ftp://{server.address}/f.bin", local=client.file("f.bin"),
               **{"pass": "wrong"})
    client.wait(lambda: "530" in client.get("grab"), "refusal")
    assert not (client.folder / "f.bin").exists()


# --- sessions --------------------------------------------------------------------------------

@pytest.mark.parametrize("passive", [False, True])
def test_session_lists_in_server_order(client, server, passive):
    for name in ("a.txt", "b.txt", "c.txt"):
        (server.root / name).write_text(name * 10)
    (server.root / "sub").mkdir()
    session(client, server, passive=passive)
    assert query(client, "files", "files", s=1) == "a.txt,b.txt,c.txt"
    assert query(client, "dirs", "dirs", s=1) == "sub"
    details = query(client, "details", "details", s=1).split(";")
    assert len(details) == 3 and all(len(d.split(",")) == 6 for d in details), details
    assert details[0].startswith("a.txt,") and ",50,-rw-r--r--," in details[0], details
    assert query(client, "filesize", "fsize", s=1, name="b.txt") == "50"
    client.set(fsize="unchanged")
    assert query(client, "filesize", "fsize", s=1, name="B.TXT") == "unchanged"
    assert query(client, "exists", "exists", s=1, name="c.txt") == "true"
    assert query(client, "exists", "exists", s=1, name="sub") == "false"
    client.run("chdir", s=1, name="sub")
    assert query(client, "dir", "dir", s=1) == "/sub"
    assert query(client, "files", "files", s=1) == "."
    assert ("PASV" in server.commands) == passive


def test_session_transfers_and_file_operations(client, server):
    body = os.urandom(200_000)
    (client.folder / "up.bin").write_bytes(body)
    session(client, server)
    client.run("sendfile", s=1, local=client.file("up.bin"), remote="up.bin")
    assert (server.root / "up.bin").read_bytes() == body
    assert query(client, "bytes", "bytes", s=1) == "200000"
    client.run("getfile", s=1, remote="up.bin", local=client.file("down.bin"))
    assert (client.folder / "down.bin").read_bytes() == body
    client.run("makedir", s=1, name="keep")
    client.run("rename", s=1, name="up.bin", other="renamed.bin")
    client.run("move", s=1, name="renamed.bin", other="keep")
    assert (server.root / "keep" / "renamed.bin").exists()
    (server.root / "a.txt").write_text("a")
    (server.root / "b.txt").write_text("b")
    client.run("mdelete", s=1, names="a.txt,,b.txt")
    # The empty name fails and ends the list: b.txt stays.
    assert not (server.root / "a.txt").exists() and (server.root / "b.txt").exists()
    assert query(client, "success", "ok", s=1) == "false"


def test_failed_download_keeps_the_older_local_file(client, server):
    (client.folder / "old.bin").write_bytes(b"older")
    session(client, server)
    client.run("getfile", s=1, remote="missing.bin", local=client.file("old.bin"))
    assert query(client, "success", "ok", s=1) == "false"
    assert query(client, "error", "err", s=1) == "ftpFileNotFound"
    assert query(client, "reply", "reply", s=1).startswith("550")
    assert (client.folder / "old.bin").read_bytes() == b"older"
    assert sorted(p.name for p in client.folder.iterdir()) == ["old.bin"]


def test_wrong_password_and_refused_connection_are_recorded(client, server):
    client.run("connect", s=2, server=server.address)
    client.run("login", s=2, **{"pass": "wrong"})
    assert query(client, "success", "ok", s=2) == "false"
    assert query(client, "error", "err", s=2) == "ftpAccessDenied"
    client.run("connect", s=3, server=f"{LOOPBACK}:{free_port()}")
    assert query(client, "error", "err", s=3) == "ftpConnectionRefused"
    assert query(client, "connected", "connected", s=3) == "false"
    with vanishing_server() as port:
        client.run("connect", s=4, server=f"{LOOPBACK}:{port}")
        client.run("login", s=4)
        assert query(client, "error", "err", s=4) == "ftpPrematureDisconnect"


def test_raw_command_reply_and_log_hide_the_password(client, server):
    client.run("logger", s=1)
    session(client, server)
    client.run("raw", s=1, line="SYST")
    assert query(client, "reply", "reply", s=1).startswith("215")
    log = query(client, "log", "log")
    assert "PASS ****" in log and PASSWORD not in log, log
    assert "> SYST" in log and "< 215" in log, log


def test_server_to_server_copy(client, server, tmp_path):
    body = os.urandom(50_000)
    (server.root / "src.bin").write_bytes(body)
    other_root = tmp_path / "other"
    other_root.mkdir()
    with FtpServer(other_root) as other:
        session(client, server, 1)
        session(client, other, 2)
        client.run("transfer", s=1, name="src.bin", other="copy.bin", second=2)
        assert query(client, "success", "ok", s=1) == "true", client.get("reply")
        assert (other_root / "copy.bin").read_bytes() == body


def test_async_download_polls_busy_and_abort_ends_it(client, tmp_path):
    root = tmp_path / "slow"
    root.mkdir()
    (root / "big.bin").write_bytes(os.urandom(400_000))
    with FtpServer(root, read_limit=50_000) as slow:
        session(client, slow)
        client.run("async", s=1, word="true")
        client.run("getfile", s=1, remote="big.bin", local=client.file("big.bin"))
        assert query(client, "busy", "busy", s=1) == "true"
        client.run("abort", s=1)
        client.wait(lambda: query(client, "busy", "busy", s=1) == "false", "abort")
        assert query(client, "error", "err", s=1) == "ftpCanceled"
        assert not (client.folder / "big.bin").exists()
        client.run("close", s=1)


def interrupted_download(client, server, name: str) -> int:
    """Starts an asynchronous download of name, aborts it once part has come and gives the
    size of the partial file it left."""
    client.run("async", s=1, word="true")
    client.run("getfile", s=1, remote=name, local=client.file(name))
    client.wait(lambda: int(query(client, "bytes", "bytes", s=1)) >= 60_000, "first part")
    client.run("abort", s=1)
    client.wait(lambda: query(client, "busy", "busy", s=1) == "false", "abort")
    assert query(client, "error", "err", s=1) == "ftpCanceled"
    assert not (client.folder / name).exists()
    return (client.folder / f"{name}.part").stat().st_size


# What happens to the remote side between the interrupted download and the next one: nothing
# (the download continues), the file is rewritten, or another file of the same time is fetched
# to the same local name (both start again).
@pytest.mark.parametrize("change", ["none", "rewritten", "other file"])
def test_interrupted_download_continues_from_its_partial_file(client, tmp_path, change):
    root = tmp_path / "slow"
    root.mkdir()
    body = os.urandom(1_200_000)
    (root / "big.bin").write_bytes(body)
    remote = "big.bin"
    with FtpServer(root, read_limit=200_000) as slow:
        session(client, slow)
        kept = interrupted_download(client, slow, "big.bin")
        assert 0 < kept < len(body)
        assert (client.folder / "big.bin.part").read_bytes() == body[:kept]
        if change == "rewritten":
            body = os.urandom(700_000)
            (root / "big.bin").write_bytes(body)
            os.utime(root / "big.bin", (1_000_000_000, 1_000_000_000))
        elif change == "other file":
            body = os.urandom(700_000)
            remote = "other.bin"
            (root / remote).write_bytes(body)
            os.utime(root / remote, ns=(0, (root / "big.bin").stat().st_mtime_ns))
        # The abort closed the connection; the log-in opens it again.
        client.run("login", s=1)
        client.run("getfile", s=1, remote=remote, local=client.file("big.bin"))
        continues = change == "none"
        if continues:
            client.wait(lambda: query(client, "resumepos", "resume", s=1) == str(kept),
                        "resume position while under way")
        client.wait(lambda: query(client, "busy", "busy", s=1) == "false", "download")
        assert query(client, "success", "ok", s=1) == "true", client.get("reply")
        assert (client.folder / "big.bin").read_bytes() == body
        assert not (client.folder / "big.bin.part").exists()
        assert query(client, "resumepos", "resume", s=1) == "0"
        assert (f"REST {kept}" in slow.commands) == continues, slow.commands
        moved = len(body) - kept if continues else len(body)
        assert query(client, "bytes", "bytes", s=1) == str(moved)


def test_keep_alive_sends_noop_on_a_quiet_connection(client, server):
    session(client, server)
    client.run("noop", s=1, word="true")
    # The interval is 30 seconds of quiet; a little more is allowed for a loaded machine.
    deadline = time.monotonic() + 45
    while "NOOP" not in server.commands:
        assert time.monotonic() < deadline, server.commands
        time.sleep(0.2)
    assert query(client, "connected", "connected", s=1) == "true"
    (server.root / "a.txt").write_text("a")
    assert query(client, "files", "files", s=1) == "a.txt"
    assert query(client, "success", "ok", s=1) == "true"


# Proxy type word: what the proxy reads before it relays to the server.
PROXY_LOGINS = [
    ("Host", [f"USER {USER}@{{server}}"]),
    ("HostUser", ["USER fw", "PASS fw pass", f"USER {USER}@{{server}}"]),
    ("Open", ["USER fw", "PASS fw pass", "OPEN {server}"]),
    ("Site", ["USER fw", "PASS fw pass", "SITE {server}"]),
    ("UserSite", [f"USER {USER}@fw@{{server}}", f"PASS {PASSWORD}@fw pass"]),
]


def test_login_through_each_proxy_type(client, server):
    (server.root / "a.txt").write_text("a")
    with FtpProxy("fw", "fw pass") as proxy:
        client.run("connect", s=1, server=server.address)
        for word, expected in PROXY_LOGINS:
            proxy.lines.clear()
            server.commands.clear()
            client.run("setproxy", s=1, ptype=word, pserver=LOOPBACK, pport=proxy.port,
                       puser="fw", ppass="fw pass")
            client.run("login", s=1)
            assert query(client, "success", "ok", s=1) == "true", (word, client.get("reply"))
            assert proxy.lines == [line.format(server=server.address) for line in expected], word
            start = server.commands.index(f"USER {USER}")
            assert server.commands[start + 1] == f"PASS {PASSWORD}", (word, server.commands)
            assert query(client, "files", "files", s=1) == "a.txt", word
        client.run("setproxy", s=1, ptype="Host", pserver="", pport=21, puser="", ppass="")
        client.run("login", s=1)
        assert query(client, "error", "err", s=1) == "ftpNoProxyServer"
