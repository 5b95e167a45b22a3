"""Registry, environment and command-line commands driven by movies: values the movie writes are
read back with `reg query`, values planted with `reg add` are read by the movie and traced."""

import uuid

import pytest

from swfasm import Actions, Movie
from conftest import Wine
from test_files import DONE, call, finish, run, trace_vars, traced


@pytest.fixture
def key(wine, tmp_path):
    """A key of the test's own under HKEY_CURRENT_USER\\Software, removed afterwards."""
    path = f"Software\\VantrelE2E-{uuid.uuid4().hex[:12]}"
    assert wine.run(["reg", "add", f"HKCU\\{path}", "/f"], tmp_path).returncode == 0
    yield path
    wine.run(["reg", "delete", f"HKCU\\{path}", "/f"], tmp_path)


def reg_add(wine, tmp_path, key: str, name: str, kind: str, data: str) -> None:
    done = wine.run(["reg", "add", f"HKCU\\{key}", "/v", name, "/t", kind, "/d", data, "/f"],
                    tmp_path)
    assert done.returncode == 0, done.stderr


def test_typed_writes_are_left_in_the_registry(run_movie, wine, tmp_path, key):
    a = Actions()
    call(a, "savetoreg_str", "\"2\",key,\"text\",text", {"key": key, "text": "a, b"})
    call(a, "savetoreg_int", "\"2\",key,\"number\",\"-2\"")
    call(a, "savetoreg_int", "\"2\",key,\"rounded\",\"3.9\"")
    run(run_movie, a)
    values = wine.reg_query(f"HKCU\\{key}", tmp_path)
    assert values["text"] == ("REG_SZ", "a, b")
    assert values["number"] == ("REG_DWORD", "0xfffffffe")
    assert values["rounded"] == ("REG_DWORD", "0x3")


def test_typed_reads_of_every_kind(run_movie, wine, tmp_path, key):
    reg_add(wine, tmp_path, key, "all", "REG_DWORD", "4294967295")
    reg_add(wine, tmp_path, key, "zero", "REG_DWORD", "0")
    reg_add(wine, tmp_path, key, "seven", "REG_DWORD", "7")
    reg_add(wine, tmp_path, key, "path", "REG_EXPAND_SZ", "%SystemRoot%\\x")
    reg_add(wine, tmp_path, key, "word", "REG_SZ", "hello")
    wine.run(["reg", "add", f"HKCU\\{key}\\child", "/f"], tmp_path)
    a = Actions()
    a.set_var("key", key)
    call(a, "loadfromreg_int", "\"2\",key,\"all\",all")
    call(a, "loadfromreg_bool", "\"2\",key,\"zero\",zero")
    call(a, "loadfromreg_bool", "\"2\",key,\"seven\",seven")
    call(a, "loadfromreg_str", "\"2\",key,\"path\",path")
    call(a, "loadfromreg_str", "\"6\",key,\"word\",noroot")
    call(a, "reggetvaluenames", "\"2\",key,names")
    call(a, "reggetkeynames", "\"2\",key,keys")
    call(a, "reghassubkeys", "\"2\",key,hassub")
    call(a, "regkeyexists", "\"9\",key,exists")
    trace_vars(a, "all", "zero", "seven", "path", "noroot", "names", "keys", "hassub", "exists")
    values = traced(run(run_movie, a))
    assert values["all"] == "-1"
    assert values["zero"] == "False"
    assert values["seven"] == "True"
    assert values["path"] == "%SystemRoot%\\x"
    assert values["noroot"] == ""
    assert sorted(values["names"].split(";")) == ["all", "path", "seven", "word", "zero"]
    assert values["keys"] == "child"
    assert values["hassub"] == "true"
    assert values["exists"] == "true"


def test_wrong_type_and_missing_key_leave_the_result_unset(run_movie, wine, tmp_path, key):
    reg_add(wine, tmp_path, key, "word", "REG_SZ", "hello")
    a = Actions()
    call(a, "traperrors", "")
    a.set_var("wrong", "unchanged")
    a.set_var("missing", "unchanged")
    call(a, "loadfromreg_int", "\"2\",key,\"word\",wrong", {"key": key})
    call(a, "loadfromreg_str", "\"2\",nokey,\"word\",missing", {"nokey": key + "\\none"})
    call(a, "savetoreg_str", "\"2\",nokey,\"v\",\"x\"")
    trace_vars(a, "wrong", "missing")
    values = traced(run(run_movie, a))
    assert values["wrong"] == "unchanged"
    assert values["missing"] == "unchanged"
    assert wine.reg_query(f"HKCU\\{key}\\none", tmp_path) is None


def test_wrong_type_is_reported_with_the_key_and_value(start_projector, build_projector, key,
                                                       wine, tmp_path):
    reg_add(wine, tmp_path, key, "word", "REG_SZ", "hello")
    a = Actions()
    call(a, "loadfromreg_int", "\"2\",key,\"word\",wrong", {"key": key})
    a.trace_text("after report")
    a.fscommand("vantrel.exit", "")
    a.stop()
    movie = Movie(width=320, height=240).frame(a).to_bytes()
    with start_projector(build_projector(movie)) as running:
        dialog = running.press("Error", "Ignore", timeout=30)
        assert dialog is not None, running.describe()
        texts = "\n".join(child["text"] for child in dialog["children"])
        assert (f'VTP error: VTP has encountered the following error: Unable to open key "{key}" '
                'and access value "word"\r') in texts, texts
        assert running.wait_trace("after report"), running.describe()


def test_private_settings_live_under_the_window_title(run_movie, wine, tmp_path):
    title = f"VantrelE2E Title {uuid.uuid4().hex[:12]}"
    a = Actions()
    call(a, "loadfromreg", "\"colour\",before")
    call(a, "savetoreg", "\"colour\",\"red\"")
    call(a, "loadfromreg", "\"colour\",after")
    trace_vars(a, "before", "after")
    try:
        values = traced(run(run_movie, a, settings={"title": title}))
        assert wine.reg_query(f"HKCU\\Software\\{title}", tmp_path)["colour"] == ("REG_SZ", "red")
        assert values["before"] == ""
        assert values["after"] == "red"
    finally:
        wine.run(["reg", "delete", f"HKCU\\Software\\{title}", "/f"], tmp_path)


def test_environment_and_command_line(build_projector, run_projector):
    a = Actions()
    call(a, "setenvvar", "\"VANTREL_E2E\",\"set by the movie\"")
    call(a, "getenvvar", "\"VANTREL_E2E\",env")
    call(a, "getenvvar", "\"VANTREL_E2E_UNSET\",unset")
    call(a, "cmdparameters", "\"0\",p0")
    call(a, "cmdparameters", "\"1\",p1")
    call(a, "cmdparameters", "\"2\",p2")
    call(a, "cmdparameters", "\"3\",p3")
    trace_vars(a, "env", "unset", "p0", "p1", "p2", "p3")
    finish(a)
    exe = build_projector(Movie(width=320, height=240).frame(a).to_bytes(), name="cmdline")
    result = run_projector(exe, args=("two words", "x"), until_trace=DONE)
    assert DONE in result.traces, result.stderr[-3000:]
    values = traced(result)
    assert values["env"] == "set by the movie"
    assert values["unset"] == ""
    assert values["p0"].lower() == Wine.windows_path(exe).lower()
    assert values["p1"] == "two words"
    assert values["p2"] == "x"
    assert values["p3"] == ""


def test_private_settings_follow_a_changed_window_title(run_movie, wine, tmp_path):
    title = f"VantrelE2E Title {uuid.uuid4().hex[:12]}"
    other = "Other " + title
    a = Actions()
    call(a, "savetoreg", "\"colour\",\"red\"")
    call(a, "setwindowtitle", "new", {"new": other})
    call(a, "loadfromreg", "\"colour\",renamed")
    call(a, "savetoreg", "\"colour\",\"blue\"")
    trace_vars(a, "renamed")
    try:
        values = traced(run(run_movie, a, settings={"title": title}))
        assert values["renamed"] == "", "the settings area must follow the new title"
        assert wine.reg_query(f"HKCU\\Software\\{title}", tmp_path)["colour"] == ("REG_SZ", "red")
        assert wine.reg_query(f"HKCU\\Software\\{other}", tmp_path)["colour"] == ("REG_SZ", "blue")
    finally:
        wine.run(["reg", "delete", f"HKCU\\Software\\{title}", "/f"], tmp_path)
        wine.run(["reg", "delete", f"HKCU\\Software\\{other}", "/f"], tmp_path)
