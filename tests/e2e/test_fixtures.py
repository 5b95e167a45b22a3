"""Checks the end-to-end fixtures themselves: reading Wine's debug-string output, and starting,
watching and ending a Windows program. The programs run here are test-side stand-ins
(tests/support/probe.cpp), so these checks do not depend on the projector."""

import re
import socket
from contextlib import contextmanager

import pytest

import xdnd
from swfasm import Actions, Movie
from conftest import (EXAMPLE_RECORD, DebugString, parse_debug_strings, record_with,
                      settings_text, trace_lines, unescape_c)

X_TCP_PORT = 6000  # display N listens on TCP port 6000 + N


@pytest.mark.parametrize("line,expected", [
    ('0124:warn:debugstr:OutputDebugStringA "hello\\n"', DebugString(b"hello\n")),
    ('0024:trace:debugstr:OutputDebugStringA "plain"', DebugString(b"plain")),
    ('trace:debugstr:OutputDebugStringA "no thread"', DebugString(b"no thread")),
    ('0020:0024:warn:debugstr:OutputDebugStringA "with pid"', DebugString(b"with pid")),
    ('1234.567:0020:0024:trace:debugstr:OutputDebugStringA "timed"', DebugString(b"timed")),
    ('0124:warn:debugstr:OutputDebugStringA ""', DebugString(b"")),
    ('0124:warn:debugstr:OutputDebugStringA "q \\" b \\\\ t \\t r \\r"',
     DebugString(b'q " b \\ t \t r \r')),
    ('0124:warn:debugstr:OutputDebugStringA "latin \\xe9\\xff ctl \\x01"',
     DebugString(b"latin \xe9\xff ctl \x01")),
    ('0124:warn:debugstr:OutputDebugStringA "Axxx"...', DebugString(b"Axxx", truncated=True)),
])
def test_parse_one_debug_string(line, expected):
    assert parse_debug_strings(line + "\n") == [expected]


@pytest.mark.parametrize("line", [
    '0124:fixme:ole:CoInitializeEx stub "x"',
    '0124:warn:debugstr:OutputDebugStringA missing quotes',
    'OutputDebugStringA "not a wine line"',
    '',
])
def test_other_lines_are_not_debug_strings(line):
    assert parse_debug_strings(line) == []


def test_debug_strings_keep_their_order_among_other_output():
    text = ('0124:warn:debugstr:OutputDebugStringA "one"\n'
            'wine: some message\n'
            '0128:warn:debugstr:OutputDebugStringA "two"\n')
    assert [s.text for s in parse_debug_strings(text)] == ["one", "two"]


@pytest.mark.parametrize("escaped,raw", [
    ("a\\nb", b"a\nb"),
    ("\\x4", b"\x04"),
    ("\\101\\0", b"A\0"),
    ("end\\", b"end\\"),
    ("\\q", b"\\q"),
])
def test_unescape_c(escaped, raw):
    assert unescape_c(escaped) == raw


def test_text_is_decoded_in_the_ansi_code_page():
    assert DebugString(b"caf\xe9 \x80").text == "caf\u00e9 \u20ac"


@pytest.mark.parametrize("raws,lines", [
    ([b"a\n", b"b"], ["a", "b"]),
    ([b"a\r\n"], ["a"]),
    ([b"two\nlines\n"], ["two", "lines"]),
    ([b"blank\n\n"], ["blank", ""]),
    ([b""], [""]),
])
def test_trace_lines(raws, lines):
    assert trace_lines([DebugString(r) for r in raws]) == lines


@pytest.mark.parametrize("settings,text", [
    ({"title": "T", "border": "none"}, "[projector]\ntitle = T\nborder = none\n"),
    ({"a": {"k": 1}, "b": {}}, "[a]\nk = 1\n[b]\n"),
    ("raw = text\n", "raw = text\n"),
])
def test_settings_text(settings, text):
    assert settings_text(settings) == text


def test_record_with_replaces_lines_counted_from_one():
    record = record_with({2: "BT1", 34: "Yes"})
    assert len(EXAMPLE_RECORD) == 34 and len(record) == 34
    assert (record[0], record[1], record[2], record[33]) == ("NO", "BT1", "My Flash Movie", "Yes")


# --- under Wine, with the stand-in program -------------------------------------------------------


@pytest.fixture
def probe(bin_dir, tmp_path):
    """The stand-in program, copied into the test's folder: windows and keys are found by the
    program's path, which must not be shared with tests running at the same time."""
    from conftest import require
    copy = tmp_path / "probe.exe"
    copy.write_bytes(require(bin_dir / "vantrel-probe.exe").read_bytes())
    return copy


def test_run_collects_traces_and_exit_code(run_projector, probe):
    result = run_projector(probe, ["trace", "first\n", "trace", 'q " b \\ caf\u00e9', "exit", "7"])
    assert result.ended_by == "exit"
    assert result.exit_code == 7
    assert result.traces == ["first", 'q " b \\ caf\u00e9']
    assert result.duration > 0


def test_until_trace_ends_a_program_that_keeps_running(run_projector, probe):
    result = run_projector(probe, ["trace", "done", "sleep", "60000"], until_trace="done")
    assert result.ended_by == "trace"
    assert result.exit_code is None
    assert result.traces == ["done"]


def test_until_trace_takes_a_pattern(run_projector, probe):
    result = run_projector(probe, ["trace", "value 42", "sleep", "60000"],
                           until_trace=re.compile(r"^value \d+$"))
    assert result.ended_by == "trace"
    assert result.traces == ["value 42"]


def test_timeout_ends_a_program_that_never_finishes(run_projector, probe):
    result = run_projector(probe, ["trace", "started", "sleep", "60000"], timeout=2)
    assert result.timed_out
    assert result.traces == ["started"]


def test_window_seen_and_message_box_pressed(start_projector, wininfo, probe):
    with start_projector(probe, ["window", "Probe window", "msgbox", "Probe box", "Proceed?",
                                 "exit", "0"]) as running:
        window = running.wait_window(title="Probe window")
        assert window is not None, running.windows()
        assert window["visible"]
        left, top, right, bottom = window["rect"]
        assert (right - left, bottom - top) == (320, 240)
        assert window["class"] == "VantrelProbe"
        assert running.press("Probe box", "Cancel", timeout=0.5) is None
        shown = running.press("Probe box", "No")
        assert shown is not None
        assert "Proceed?" in [child["text"] for child in shown["children"]]
        assert running.wait(10) == 0
    assert running.traces() == ["answer no"]


@pytest.mark.parametrize("keys,traces", [
    ([(27, False)], ["key 27"]),
    ([(65, False), (13, False)], ["key 65", "key 13"]),
    ([(115, True)], ["key 18", "key 115", "close"]),
])
def test_keys_reach_the_window(start_projector, probe, keys, traces):
    with start_projector(probe, ["window", "Keys", "sleep", "60000"]) as running:
        assert running.wait_window(title="Keys") is not None, running.describe()
        for virtual_key, alt in keys:
            running.key(virtual_key, alt)
        assert running.wait_trace(traces[-1], 10), running.describe()
    assert running.traces() == traces


def test_close_asks_the_window_to_close(start_projector, probe):
    with start_projector(probe, ["window", "Closing", "sleep", "60000"]) as running:
        assert running.wait_window(title="Closing") is not None, running.describe()
        running.close()
        assert running.wait(10) == 0
    assert running.traces() == ["close"]


def test_press_reports_an_absent_dialog(wininfo):
    assert wininfo.press("No such dialog here", "OK", timeout=0.2) is None


def test_projector_runs_while_the_temporary_folder_is_held(wine_temp_exclusive, run_projector,
                                                           probe):
    assert run_projector(probe, ["trace", "ran"], timeout=30).traces == ["ran"]


def test_wine_temp_is_the_wine_users_temporary_folder(wine_temp, wine):
    assert wine_temp.is_dir()
    assert str(wine_temp).startswith(str(wine.prefix))


def test_capture_shows_the_window_colour(start_projector, probe):
    with start_projector(probe, ["colour", "1E4D7A", "window", "Coloured", "sleep", "60000"]) \
            as running:
        window = running.wait_window(title="Coloured")
        assert window is not None, running.describe()
        left, top, right, bottom = window["client_screen"]
        shot = running.capture(window)
        assert (shot.width, shot.height) == (right - left, bottom - top)
        assert shot.colours() == {0x1E4D7A: shot.width * shot.height}
        assert shot.pixel(0, 0) == 0x1E4D7A


@pytest.mark.parametrize("key,expected", [
    ("HKCU\\Software\\Wine\\X11 Driver", {"Managed": ("REG_SZ", "N")}),
    ("HKCU\\Software\\No Such Key Here", None),
])
def test_reg_query(wine, tmp_path, key, expected):
    values = wine.reg_query(key, tmp_path)
    if expected is None:
        assert values is None
    else:
        assert {k: values[k] for k in expected} == expected


# --- the builder fixture --------------------------------------------------------------------------


def small_movie() -> bytes:
    return Movie(width=100, height=100).frame(Actions().stop()).to_bytes()


def test_build_projector_passes_record_and_embedded_files(build_projector):
    record = record_with({3: "Fixture record title"})
    exe = build_projector(small_movie(), record=record,
                          embeds={"FIXTURE1": b"embedded-bytes-of-the-fixture-test"})
    data = exe.read_bytes()
    assert "".join(f"{line}\r\n" for line in record).encode() in data
    assert b"embedded-bytes-of-the-fixture-test" in data


def test_build_projector_refuses_settings_and_record_together(build_projector):
    with pytest.raises(ValueError):
        build_projector(small_movie(), settings={"title": "x"}, record=list(EXAMPLE_RECORD))


def test_run_movie_plays_actions_in_a_projector(run_movie):
    actions = Actions().set_var("n", 6).push("n", "n").get_variable().push(7).multiply()
    actions.set_variable().push("n is ", "n").get_variable().string_add().trace()
    actions.trace_text("done")
    result = run_movie(actions, until_trace="done")
    assert result.ended_by == "trace", result.stderr[-2000:]
    assert result.traces == ["n is 42", "done"]


def test_run_movie_ends_when_the_movie_calls_exit(run_movie):
    actions = Actions().trace_text("leaving").fscommand("vantrel.exit", "")
    result = run_movie(actions, settings={"size": "default"}, timeout=30)
    assert result.ended_by == "exit", result.stderr[-2000:]
    assert result.exit_code == 0
    assert result.traces == ["leaving"]


@contextmanager
def silent_display():
    """An X display on loopback TCP that takes connections and never answers: the name of it."""
    with socket.socket() as listener:
        for port in range(6100, 7000):
            try:
                listener.bind(("127.0.0.1", port))
                break
            except OSError:
                continue
        else:
            pytest.skip("no free port for a stand-in X display")
        listener.listen(1)
        yield f"127.0.0.1:{port - X_TCP_PORT}"


def test_a_drop_on_a_display_that_never_answers_fails(tmp_path):
    with silent_display() as display_name:
        with pytest.raises(xdnd.DropFailed, match="did not answer within 1"):
            xdnd.drop_files(display_name, "Nobody", [tmp_path], (0, 0), timeout=1)
