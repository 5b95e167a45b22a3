"""Database commands driven by movies against real drivers: unixODBC with the SQLite ODBC driver
on a file, and a MariaDB server of the test's own on loopback through the MariaDB ODBC driver
(both reached through Wine's odbc32). Long results are saved by the movie with savetofile and
read from the Linux side."""

import pytest

from mariadb_server import DATABASE, PASSWORD, USER, started_server
from swfasm import Actions
from test_dialogs import TITLE, dialogs, finished, texts  # noqa: F401 (dialogs is a fixture)
from test_files import call, run, trace_vars, traced, traced_utf8, win


def odbc_quoted(value: str) -> str:
    return "{" + value.replace("}", "}}") + "}"


@pytest.fixture(scope="module")
def mariadb(tmp_path_factory):
    yield from started_server(tmp_path_factory.mktemp("mariadb"))


def mariadb_text(server, password: str = PASSWORD) -> str:
    return (f"Driver={{MariaDB Unicode}};Server=127.0.0.1;Port={server.port};"
            f"Database={DATABASE};UID={USER};PWD={odbc_quoted(password)}")


def connect(a: Actions, text: str, result: str = "ok") -> None:
    call(a, "connecttodb_ado", "text", {"text": text})
    call(a, "dbsuccess", result)


def test_sqlite_file_round_trip(run_movie, tmp_path):
    db = tmp_path / "people.db"
    out = tmp_path / "out.txt"
    a = Actions()
    connect(a, f"Driver={{SQLite3}};Database={db}")
    call(a, "rundbquery", "sql", {"sql": "CREATE TABLE p (id INTEGER, name TEXT)"})
    call(a, "rundbquery", "sql", {"sql": "INSERT INTO p VALUES (1, 'ann'), (2, NULL), (3, 'a<b')"})
    call(a, "selectfromdb", "sql", {"sql": "SELECT id, name FROM p ORDER BY id"})
    call(a, "getrecordcount", "count")
    call(a, "getfieldfromdb", "\"name\",\"2\",null")
    call(a, "getdelfromdb", "del,\"\",\"\"")
    call(a, "gethtmlfromdb", "html")
    call(a, "savetofile", "out,html", {"out": win(out)})
    call(a, "closedb", "")
    call(a, "dbsuccess", "closed")
    trace_vars(a, "ok", "count", "null", "del", "closed")
    values = traced(run(run_movie, a))
    assert values == {"ok": "true", "count": "3", "null": "", "del": "1,ann;2,;3,a<b",
                      "closed": "false"}
    assert out.read_bytes().startswith(b"<table>\r   <tr>\r      <td>1</td>\r")


def test_latin1_text_round_trips_through_the_database(run_movie, tmp_path):
    db = tmp_path / "words.db"
    a = Actions()
    connect(a, f"Driver={{SQLite3}};Database={db}")
    call(a, "rundbquery", "sql", {"sql": "CREATE TABLE w (v TEXT)"})
    call(a, "rundbquery", "sql", {"sql": "INSERT INTO w VALUES ('caf\u00e9'), ('Gr\u00f6\u00dfe')"})
    call(a, "selectfromdb", "sql", {"sql": "SELECT v, hex(v) AS h FROM w ORDER BY rowid"})
    call(a, "getfieldfromdb", "\"v\",\"1\",first")
    call(a, "getdelfromdb", "del,\"\",\"\"")
    trace_vars(a, "ok", "first", "del")
    values = traced_utf8(run(run_movie, a))
    assert values == {"ok": "true", "first": "caf\u00e9",
                      "del": "caf\u00e9,636166C3A9;Gr\u00f6\u00dfe,4772C3B6C39F65"}


def test_mariadb_wrong_password_is_silent_and_false(run_movie, mariadb):
    a = Actions()
    connect(a, mariadb_text(mariadb, "wrong"), "wrong")
    connect(a, mariadb_text(mariadb), "right")
    trace_vars(a, "wrong", "right")
    result = run(run_movie, a)
    assert traced(result) == {"wrong": "false", "right": "true"}


def test_mariadb_nulls_and_blobs(run_movie, mariadb, tmp_path):
    blob = bytes((i * 7 + i // 251) & 0xFF for i in range(1 << 20))
    mariadb.sql(f"CREATE TABLE {DATABASE}.files (id INT PRIMARY KEY, name VARCHAR(40), "
                f"data LONGBLOB) CHARACTER SET utf8mb4;"
                f"INSERT INTO {DATABASE}.files VALUES (1, 'one', X'{blob.hex()}'), "
                f"(2, NULL, NULL);")
    blob_file = tmp_path / "blob.bin"
    null_file = tmp_path / "null.bin"
    a = Actions()
    connect(a, mariadb_text(mariadb))
    call(a, "rundbquery", "sql", {"sql": "INSERT INTO files VALUES (3, 'three', NULL)"})
    call(a, "selectfromdb", "sql", {"sql": "SELECT id, name, data FROM files ORDER BY id"})
    call(a, "getblobfromdb", "\"data\",\"1\"," + win(blob_file))
    call(a, "getblobfromdb", "\"data\",\"2\"," + win(null_file))
    call(a, "getfieldfromdb", "\"name\",\"2\",null")
    call(a, "getfieldfromdb", "\"id\",\"9\",last")
    trace_vars(a, "ok", "null", "last")
    values = traced(run(run_movie, a))
    assert values == {"ok": "true", "null": "", "last": "3"}
    assert blob_file.read_bytes() == blob
    assert null_file.read_bytes() == b""
    assert mariadb.sql(f"SELECT name FROM {DATABASE}.files WHERE id = 3").strip() == "three"


def test_mariadb_hundred_thousand_rows(run_movie, mariadb, tmp_path):
    mariadb.sql(f"USE {DATABASE}; CREATE TABLE n (x INT PRIMARY KEY, t VARCHAR(20));"
                f"INSERT INTO n SELECT seq, CONCAT('row', seq) FROM seq_1_to_100000;")
    out = tmp_path / "rows.txt"
    a = Actions()
    connect(a, mariadb_text(mariadb))
    call(a, "selectfromdb", "sql", {"sql": "SELECT x, t FROM n ORDER BY x"})
    call(a, "getrecordcount", "count")
    call(a, "getdelfromdb", "rows,\"\",\"\"")
    call(a, "savetofile", "out,rows", {"out": win(out)})
    trace_vars(a, "ok", "count")
    values = traced(run(run_movie, a, timeout=240))
    assert values == {"ok": "true", "count": "100000"}
    expected = ";".join(f"{i},row{i}" for i in range(1, 100001))
    assert out.read_text() == expected


def test_rundbquery_failure_shows_its_own_message_and_goes_on(dialogs, tmp_path):
    db = tmp_path / "empty.db"
    projector = dialogs([("connecttodb_ado", "text"), ("rundbquery", "sql"), ("dbsuccess", "ok")],
                        results=["ok"],
                        variables={"text": f"Driver={{SQLite3}};Database={db}",
                                   "sql": "DROP TABLE nowhere"})
    box = projector.press(TITLE, "OK", timeout=30)
    assert box is not None, projector.describe()
    [message] = [t for t in texts(box) if t.startswith("SQL query has failed")]
    assert message.startswith("SQL query has failed for the following reason: ")
    assert "no such table: nowhere" in message
    assert message.endswith(" SQL statement: DROP TABLE nowhere")
    assert finished(projector) == {"ok": "true"}
