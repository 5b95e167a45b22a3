"""MySQL commands driven by movies against a MariaDB server of the test's own on loopback,
spoken to by the projector's own protocol client."""

import socket
import time

import pytest

from mariadb_server import DATABASE, PASSWORD, USER, free_port, started_server
from swfasm import Actions, Movie
from test_files import DONE, call, finish, run, trace_vars, traced, traced_utf8, win


@pytest.fixture(scope="module")
def mariadb(tmp_path_factory):
    yield from started_server(tmp_path_factory.mktemp("mariadb"))


def connect(a: Actions, server, password: str = PASSWORD, compression: str = "",
            result: str = "ok") -> None:
    call(a, "mysqlconnect", f"host,port,compression,user,password,db,{result}",
         {"host": "127.0.0.1", "port": str(server.port), "compression": compression,
          "user": USER, "password": password, "db": DATABASE})


def test_wrong_password_and_no_server_give_false_and_a_reason(run_movie, mariadb):
    a = Actions()
    connect(a, mariadb, password="wrong", result="wrong")
    call(a, "mysqlgetlasterror", "why")
    call(a, "mysqlconnect", "\"127.0.0.1\",port,\"\",\"u\",\"p\",\"\",none",
         {"port": str(free_port())})
    call(a, "mysqlgetlasterror", "nowhere")
    call(a, "mysqlisconnected", "connected")
    trace_vars(a, "wrong", "why", "none", "nowhere", "connected")
    values = traced(run(run_movie, a))
    assert values["wrong"] == "false"
    assert values["why"].startswith("Access denied for user 'vantrel'")
    assert PASSWORD not in values["why"]
    assert values["none"] == "false"
    assert values["nowhere"].startswith("Can't connect to MySQL server on '127.0.0.1'")
    assert values["connected"] == "false"


def test_latin1_text_round_trips_through_the_server(run_movie, mariadb):
    a = Actions()
    connect(a, mariadb)
    call(a, "mysqlquery", "sql,made",
         {"sql": "CREATE TEMPORARY TABLE w (id INT, v VARCHAR(20)) CHARACTER SET utf8mb4"})
    call(a, "mysqlquery", "sql,put", {"sql": "INSERT INTO w VALUES (1, 'caf\u00e9'), (2, 'Gr\u00f6\u00dfe')"})
    call(a, "mysqlquery", "sql,got", {"sql": "SELECT v, HEX(v), CHAR_LENGTH(v) FROM w ORDER BY id"})
    call(a, "mysqlgetresults", "\"\",\"\",rows")
    call(a, "mysqlgetfield", "\"2\",\"1\",second")
    trace_vars(a, "ok", "made", "put", "got", "rows", "second")
    values = traced_utf8(run(run_movie, a))
    assert values == {"ok": "true", "made": "true", "put": "true", "got": "true",
                      "rows": "caf\u00e9,636166C3A9,4;Gr\u00f6\u00dfe,4772C3B6C39F65,5",
                      "second": "Gr\u00f6\u00dfe"}


def test_a_server_that_never_greets_is_given_up_after_30_seconds(run_movie):
    with socket.socket() as silent:
        silent.bind(("127.0.0.1", 0))
        silent.listen(1)
        a = Actions()
        call(a, "mysqlconnect", "\"127.0.0.1\",port,\"\",\"u\",\"p\",\"\",ok",
             {"port": str(silent.getsockname()[1])})
        call(a, "mysqlgetlasterror", "why")
        trace_vars(a, "ok", "why")
        started = time.monotonic()
        values = traced(run(run_movie, a, timeout=90))
        waited = time.monotonic() - started
    assert values["ok"] == "false"
    assert values["why"].startswith("Lost connection to MySQL server")
    assert 29 < waited < 75


@pytest.mark.parametrize("compression", ["", "TRUE"])
def test_rows_nulls_and_insert_ids(run_movie, mariadb, compression, tmp_path):
    table = "people" + ("c" if compression else "")
    out = tmp_path / "results.txt"
    a = Actions()
    connect(a, mariadb, compression=compression)
    call(a, "mysqlquery", "sql,created", {"sql": f"CREATE TABLE {table} (id INT AUTO_INCREMENT "
                                                 "PRIMARY KEY, name VARCHAR(20)) CHARACTER SET utf8mb4"})
    call(a, "mysqlquery", "sql,inserted", {"sql": f"INSERT INTO {table} (name) VALUES ('a'), (NULL)"})
    call(a, "mysqlquery", "sql,inserted2", {"sql": f"INSERT INTO {table} (name) VALUES ('c')"})
    call(a, "mysqlgetlastinsertedid", "id")
    call(a, "mysqlquery", "sql,selected", {"sql": f"SELECT id, name FROM {table} ORDER BY id"})
    call(a, "mysqlgetnumberofrows", "rows")
    call(a, "mysqlgetresults", "\"\",\"\",results")
    call(a, "savetofile", "out,results", {"out": win(out)})
    call(a, "mysqlgetfield", "\"2\",\"2\",null")
    call(a, "mysqlgetfield", "\"0\",\"1\",stay")
    call(a, "mysqlgetfield", "\"9\",\"0\",nofield")
    call(a, "mysqlquery", "sql,bad", {"sql": "SELECT * FROM nowhere"})
    call(a, "mysqlgetlasterror", "error")
    call(a, "mysqlgetstat", "stat")
    call(a, "mysqlquery", "sql,again", {"sql": f"SELECT name FROM {table} WHERE id = 3"})
    call(a, "mysqlclose", "")
    call(a, "mysqlisconnected", "closed")
    call(a, "mysqlgetresults", "\"\",\"\",kept")
    trace_vars(a, "ok", "created", "inserted", "id", "selected", "rows", "null", "stay",
               "nofield", "bad", "error", "stat", "closed", "kept")
    values = traced(run(run_movie, a))
    assert values["ok"] == values["created"] == values["inserted"] == values["selected"] == "true"
    assert values["id"] == "3"
    assert values["rows"] == "3"
    assert out.read_bytes() == b"1,a;2,;3,c"
    assert values["null"] == "" and values["stay"] == "2" and values["nofield"] == ""
    assert values["bad"] == "false"
    assert "nowhere" in values["error"]
    assert values["stat"].startswith("Uptime: ")
    assert values["closed"] == "false" and values["kept"] == "c"


def test_megabyte_blob_comes_whole(run_movie, mariadb, tmp_path):
    blob = bytes(0x20 + (i * 7 + i // 251) % 0x5F for i in range(1 << 20))
    mariadb.sql(f"CREATE TABLE {DATABASE}.blobs (data LONGBLOB);"
                f"INSERT INTO {DATABASE}.blobs VALUES (X'{blob.hex()}');")
    out = tmp_path / "blob.bin"
    a = Actions()
    connect(a, mariadb, compression="true")
    call(a, "mysqlquery", "\"SELECT data FROM blobs\",selected")
    call(a, "mysqlgetnumberofrows", "rows")
    call(a, "mysqlgetresults", "\"\",\"\",data")
    call(a, "savetofile", "out,data", {"out": win(out)})
    trace_vars(a, "ok", "selected", "rows")
    values = traced(run(run_movie, a))
    assert values == {"ok": "true", "selected": "true", "rows": "1"}
    assert out.read_bytes() == blob


def wait_for_file(flag, go_to: int) -> tuple[Actions, Actions]:
    """Two frames that loop until the test creates `flag`, then go to frame `go_to`."""
    check = Actions()
    call(check, "fileexists", "flag,seen", {"flag": win(flag)})
    check.push("seen").get_variable().push("true").equals2().not_().if_("wait")
    check.goto_frame(go_to).play()
    check.label("wait")
    back = Actions()
    back.goto_frame(go_to - 2).play()
    return check, back


def test_server_stopped_between_queries_is_reconnected(build_projector, start_projector,
                                                       mariadb, tmp_path):
    stopped, restarted = tmp_path / "stopped", tmp_path / "restarted"
    first = Actions()
    connect(first, mariadb)
    call(first, "mysqlquery", "\"SELECT 1\",first")
    trace_vars(first, "ok", "first")
    first.trace_text("queried")
    down = Actions()
    call(down, "mysqlquery", "\"SELECT 2\",second")
    call(down, "mysqlgetlasterror", "why")
    call(down, "mysqlisconnected", "connected")
    trace_vars(down, "second", "why", "connected")
    down.trace_text("failed")
    up = Actions()
    call(up, "mysqlquery", "\"SELECT 3\",third")
    call(up, "mysqlgetresults", "\"\",\"\",three")
    call(up, "mysqlisconnected", "again")
    trace_vars(up, "third", "three", "again")
    finish(up)
    movie = Movie(width=320, height=240, frame_rate=30)
    movie.frame(first)
    for frame in wait_for_file(stopped, 3):
        movie.frame(frame)
    movie.frame(down)
    for frame in wait_for_file(restarted, 6):
        movie.frame(frame)
    movie.frame(up)
    projector = start_projector(build_projector(movie.to_bytes(), name="reconnect"))
    assert projector.wait_trace("queried", 60), projector.result().stderr[-2000:]
    mariadb.stop()
    stopped.touch()
    assert projector.wait_trace("failed", 60)
    mariadb.start()
    restarted.touch()
    assert projector.wait_trace(DONE, 60)
    projector.stop("trace")
    values = traced(projector.result())
    assert values["ok"] == values["first"] == "true"
    assert values["second"] == "false"
    assert values["why"].startswith("Can't connect to MySQL server")
    assert values["connected"] == "false"
    assert values["third"] == "true" and values["three"] == "3" and values["again"] == "true"


def test_hundred_thousand_rows(run_movie, mariadb, tmp_path):
    mariadb.sql(f"USE {DATABASE}; CREATE TABLE IF NOT EXISTS hundred (x INT PRIMARY KEY, t VARCHAR(20));"
                f"INSERT IGNORE INTO hundred SELECT seq, CONCAT('row', seq) "
                f"FROM seq_1_to_100000;")
    out = tmp_path / "rows.txt"
    a = Actions()
    connect(a, mariadb)
    call(a, "mysqlquery", "sql,selected", {"sql": "SELECT x, t FROM hundred ORDER BY x"})
    call(a, "mysqlgetnumberofrows", "rows")
    call(a, "mysqlgetresults", "\"\",\"\",results")
    call(a, "savetofile", "out,results", {"out": win(out)})
    trace_vars(a, "selected", "rows")
    values = traced(run(run_movie, a, timeout=240))
    assert values == {"selected": "true", "rows": "100000"}
    assert out.read_text() == ";".join(f"{i},row{i}" for i in range(1, 100001))
