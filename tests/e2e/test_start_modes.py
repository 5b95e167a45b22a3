"""Start modes and the start-up check seen from outside: the screen-saver switches, the
configuration window, the one-instance guard, and the player control file carried in the
executable, written to the system folder and registered through regsvr32. The real player
control cannot exist here: vantrel-register-recorder.dll stands in for it and records the
registrations regsvr32 asks of it."""

import pytest

from conftest import Wine, record_with, require
from swfasm import Actions, Movie

READY = "start: ready"
REINSTALL_TEXT = "This program needs to update the Flash player on this system."


def movie(commands=(), exits=False) -> bytes:
    a = Actions()
    for command, args in commands:
        a.set_var("args", args)
        a.fscommand_var("vantrel." + command, "args")
    a.trace_text(READY)
    if exits:
        a.fscommand("vantrel.exit", "")
    return Movie(width=320, height=240, frame_rate=20).frame(a.stop()).to_bytes()


PLAIN = record_with({2: "BT1", 5: "DES"})


def main_windows(projector) -> list[dict]:
    return [w for w in projector.windows(visible_only=False) if w["class"] == "TForm1"]


# --- start modes ------------------------------------------------------------------------------------

@pytest.mark.parametrize("args", [["/p"], ["/P", "1234"], ["/p1234"]])
def test_preview_ends_at_once_without_a_window(build_projector, run_projector, args):
    result = run_projector(build_projector(movie(), record=PLAIN), args, timeout=15)
    assert result.exit_code == 0, result
    assert READY not in result.traces


@pytest.mark.parametrize("args", [["/c"], ["/C:1234"], ["-c"], ["-C", "99"]])
def test_configuration_shows_the_about_window(build_projector, start_projector, args):
    projector = start_projector(build_projector(movie(), record=PLAIN), args)
    about = projector.wait_window(20, title="About")
    assert about is not None, projector.describe()
    assert not main_windows(projector)
    shown = projector.press("About", "Close")
    assert shown is not None, projector.describe()
    assert any(c["text"] == "Close" for c in shown["children"]), shown
    assert projector.wait(15) == 0, projector.describe()
    assert READY not in projector.traces()


@pytest.mark.parametrize("args", [["/s", "/c"], ["movie", "/C"]])
def test_c_further_along_shows_the_about_window_instead(build_projector, start_projector, args):
    projector = start_projector(build_projector(movie(), record=PLAIN), args)
    assert projector.wait_window(20, title="About") is not None, projector.describe()
    assert not [w for w in main_windows(projector) if w["visible"]], projector.describe()
    assert projector.press("About", "Close") is not None, projector.describe()
    assert projector.wait(15) == 0, projector.describe()


@pytest.mark.parametrize("args", [[], ["/s"], ["/S"], ["/sx"], ["movie"], ["/s", "/cx"]])
def test_screen_saver_and_normal_runs_show_the_main_window(build_projector, start_projector,
                                                           args):
    projector = start_projector(build_projector(movie(), record=PLAIN), args)
    assert projector.wait_trace(READY, 30), projector.describe()
    assert projector.wait_window(20, **{"class": "TForm1"}) is not None, projector.describe()


def test_second_copy_ends_and_brings_the_first_back(build_projector, start_projector):
    exe = build_projector(movie([("minimize", "")]), record=PLAIN)
    first = start_projector(exe)
    assert first.wait_trace(READY, 30), first.describe()
    window = first.wait_window(20, **{"class": "TForm1"})
    assert window is not None and window["iconic"], first.describe()
    second = start_projector(exe)
    assert second.wait(30) == 0, second.describe()
    own = [w for w in first.windows() if w["pid"] != window["pid"] and w["class"] == "TForm1"]
    assert own == [], own
    again = first.wait_window(10, hwnd=window["hwnd"])
    assert not again["iconic"], again
    assert first.running()


def test_different_programs_run_side_by_side(build_projector, start_projector):
    first = start_projector(build_projector(movie(), record=PLAIN, name="one"))
    second = start_projector(build_projector(movie(), record=PLAIN, name="two"))
    assert first.wait_trace(READY, 30), first.describe()
    assert second.wait_trace(READY, 30), second.describe()


# --- the carried player control -----------------------------------------------------------------

@pytest.fixture
def player_file(wine, wine_temp_exclusive):
    """FLASH.OCX in the prefix's system folder: absent before the test and removed after it,
    with no other projector running meanwhile."""
    path = wine.prefix / "drive_c" / "windows" / "system32" / "FLASH.OCX"

    def remove():
        if path.is_dir():
            path.rmdir()
        elif path.exists():
            path.unlink()

    remove()
    yield path
    remove()


@pytest.fixture
def register_log(wine, tmp_path, monkeypatch):
    """The file the recorder writes to; read() gives its lines as (call, file name)."""
    log = tmp_path / "register.log"
    monkeypatch.setitem(wine.env, "VANTREL_REGISTER_LOG", Wine.windows_path(log))

    def read():
        if not log.exists():
            return []
        lines = log.read_text(errors="replace").splitlines()
        return [(call, path.rsplit("\\", 1)[-1].upper()) for call, path in
                (line.split(" ", 1) for line in lines)]

    return read


@pytest.fixture
def recorder(bin_dir):
    return require(bin_dir / "vantrel-register-recorder.dll")


def test_carried_control_is_written_and_registered(build_projector, run_projector, player_file,
                                                   register_log, recorder):
    exe = build_projector(movie(exits=True), record=PLAIN, ocx=recorder)
    result = run_projector(exe)
    assert result.exit_code == 0 and READY in result.traces, result
    assert player_file.read_bytes() == recorder.read_bytes()
    assert register_log() == [("register", "FLASH.OCX")]


def test_existing_control_is_kept_and_registered_at_every_start(
        build_projector, run_projector, player_file, register_log, recorder):
    planted = recorder.read_bytes() + b"planted"
    player_file.write_bytes(planted)
    exe = build_projector(movie(exits=True), record=PLAIN, ocx=recorder)
    for _ in range(2):
        result = run_projector(exe)
        assert result.exit_code == 0 and READY in result.traces, result
    assert player_file.read_bytes() == planted
    assert register_log() == [("register", "FLASH.OCX")] * 2


def test_reinstall_replaces_and_registers_again(build_projector, run_projector, player_file,
                                                register_log, recorder):
    player_file.write_bytes(recorder.read_bytes() + b"old")
    exe = build_projector(movie(exits=True), record=record_with({2: "BT1", 5: "DES", 34: "Yes"}),
                          ocx=recorder)
    result = run_projector(exe)
    assert result.exit_code == 0 and READY in result.traces, result
    assert player_file.read_bytes() == recorder.read_bytes()
    assert register_log() == [("register", "FLASH.OCX"), ("unregister", "FLASH.OCX"),
                              ("register", "FLASH.OCX")]


@pytest.mark.parametrize("line", ["yes", "No", "other"])
def test_reinstall_only_for_exactly_yes(build_projector, run_projector, player_file,
                                        register_log, recorder, line):
    exe = build_projector(movie(exits=True), record=record_with({2: "BT1", 5: "DES", 34: line}),
                          ocx=recorder)
    result = run_projector(exe)
    assert result.exit_code == 0, result
    assert register_log() == [("register", "FLASH.OCX")]


def test_reinstall_failure_says_so_and_shows_no_window(build_projector, start_projector,
                                                       player_file, register_log, recorder):
    # A folder in the file's place can be neither deleted nor written, as a control in use.
    player_file.mkdir()
    exe = build_projector(movie(), record=record_with({2: "BT1", 5: "DES", 34: "Yes"}),
                          ocx=recorder)
    projector = start_projector(exe)
    shown = projector.press(exe.stem, "OK", timeout=30)
    assert shown is not None, projector.describe()
    assert any(REINSTALL_TEXT in c["text"] for c in shown["children"]), shown
    assert projector.wait(15) == 0, projector.describe()
    assert READY not in projector.traces()
    assert register_log() == []


def test_without_carried_control_nothing_is_written(build_projector, run_projector, player_file,
                                                    register_log):
    result = run_projector(build_projector(movie(exits=True), record=PLAIN))
    assert result.exit_code == 0 and READY in result.traces, result
    assert not player_file.exists()
    assert register_log() == []
