#!/usr/bin/python3
"""100,000 rows from a MariaDB server of the run's own (loopback, private data folder), fetched
three ways in one run: the projector's own MySQL client (mysqlquery + mysqlgetresults), the
database commands through the MariaDB ODBC driver (selectfromdb + getdelfromdb), both timed by
the movie with getTimer(), and the `mariadb` command-line client printing the same rows.

    VANTREL_BIN=build/win64/bin /usr/bin/python3 bench/bench_databases.py [rows]

Prints figures only; it never fails on a time."""

import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from bench_startup import build  # noqa: E402
from conftest import Wine, parse_debug_strings, pe_bits, trace_lines, vantrel_bin  # noqa: E402
from mariadb_server import DATABASE, PASSWORD, USER, started_server  # noqa: E402
from swfasm import Actions, Movie  # noqa: E402

RUN_LIMIT = 600.0
QUERY = "SELECT x, t FROM rows_table ORDER BY x"


def call(a: Actions, command: str, args: str, variables: dict[str, str]) -> None:
    for name, value in variables.items():
        a.set_var(name, value)
    a.set_var("args", args)
    a.fscommand_var("vantrel." + command, "args")


def timed(a: Actions, name: str, steps) -> None:
    """Runs the steps between two getTimer() readings; traces "<name> <ms> ms <length>"."""
    a.push("t0").get_time().set_variable()
    steps(a)
    a.push("result", f"{name} ").get_time().push("t0").get_variable().subtract().string_add()
    a.push(" ms ").string_add().push("text").get_variable().push("length").get_member()
    a.string_add().set_variable().trace_var("result")


def movie_for(server) -> Movie:
    a = Actions()
    call(a, "mysqlconnect", "\"127.0.0.1\",port,\"\",user,password,db,ok",
         {"port": str(server.port), "user": USER, "password": PASSWORD, "db": DATABASE})
    timed(a, "mysql", lambda a: (
        call(a, "mysqlquery", "sql,done", {"sql": QUERY}),
        call(a, "mysqlgetresults", "\"\",\"\",text", {})))
    odbc = (f"Driver={{MariaDB Unicode}};Server=127.0.0.1;Port={server.port};Database={DATABASE};"
            f"UID={USER};PWD={{{PASSWORD.replace('}', '}}')}}}")
    call(a, "connecttodb_ado", "odbc", {"odbc": odbc})
    timed(a, "odbc", lambda a: (
        call(a, "selectfromdb", "sql", {"sql": QUERY}),
        call(a, "getdelfromdb", "text,\"\",\"\"", {})))
    a.fscommand("vantrel.exit", "")
    return Movie(width=320, height=240, frame_rate=24).frame(a)


def main() -> None:
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
    bin_dir = vantrel_bin()
    with tempfile.TemporaryDirectory(prefix="bench-databases-") as scratch:
        folder = Path(scratch)
        for server in started_server(folder / "mariadb"):
            server.sql(f"USE {DATABASE}; CREATE TABLE rows_table (x INT PRIMARY KEY, t VARCHAR(20));"
                       f"INSERT INTO rows_table SELECT seq, CONCAT('row', seq) "
                       f"FROM seq_1_to_{rows};")
            started = time.monotonic()
            cli = subprocess.run(
                ["mariadb", "--no-defaults", "-h127.0.0.1", f"-P{server.port}", f"-u{USER}",
                 "-N", "-B", DATABASE, "-e", QUERY],
                env={**os.environ, "MYSQL_PWD": PASSWORD}, capture_output=True, timeout=RUN_LIMIT)
            cli_ms = (time.monotonic() - started) * 1000
            cli_rows = cli.stdout.count(b"\n")

            wine = Wine(pe_bits(bin_dir / "vantrel.exe") or 64, folder)
            exe = build(wine, bin_dir, folder, movie_for(server), "bench-databases.exe")
            err = folder / "run.err"
            proc = wine.popen([exe], folder / "run.out", err, debug="-all,+debugstr")
            try:
                proc.wait(RUN_LIMIT)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
            traces = trace_lines(parse_debug_strings(err.read_text(errors="replace")))
    figures = {}
    for line in traces:
        m = re.fullmatch(r"(mysql|odbc) (\d+) ms (\d+)", line)
        if m:
            figures[m.group(1)] = (int(m.group(2)), int(m.group(3)))
    if set(figures) != {"mysql", "odbc"}:
        sys.exit(f"the movie did not report both fetches; traces: {traces}")
    print(f"{rows} rows of (INT, VARCHAR) from MariaDB on loopback, in one run:")
    print(f"  mysqlquery + mysqlgetresults (own client, under Wine): {figures['mysql'][0]} ms, "
          f"{figures['mysql'][1]} characters")
    print(f"  selectfromdb + getdelfromdb (MariaDB ODBC driver, under Wine): "
          f"{figures['odbc'][0]} ms, {figures['odbc'][1]} characters")
    print(f"  mariadb command-line client (process start to last row, native): {cli_ms:.0f} ms, "
          f"{cli_rows} rows")


if __name__ == "__main__":
    main()
