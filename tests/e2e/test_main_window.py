"""The main window as a user sees it: one projector per interesting settings record, checked from
outside with vantrel-wininfo (styles, placement, opacity, colour key), screen captures, the
temporary folder and the movie's own traces of its start-up variables."""

import re
import time

import pytest

from conftest import EXAMPLE_RECORD, Wine, record_with
from swfasm import Actions, Movie

WS_POPUP = 0x80000000
WS_CAPTION = 0x00C00000
WS_BORDER = 0x00800000
WS_DLGFRAME = 0x00400000
WS_SYSMENU = 0x00080000
WS_THICKFRAME = 0x00040000
WS_EX_DLGMODALFRAME = 0x00000001
WS_EX_TOOLWINDOW = 0x00000080
WS_EX_APPWINDOW = 0x00040000
LWA_COLORKEY = 1
LWA_ALPHA = 2

MOVIE_WIDTH, MOVIE_HEIGHT = 400, 300
SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
DESIGN_WIDTH, DESIGN_HEIGHT = 565, 401

STARTUP_VARIABLES = (
    "vtp_appdir", "vtp_programfiles", "vtp_windows", "vtp_system", "vtp_temp", "vtp_desktop",
    "vtp_personal", "vtp_favorites", "vtp_startup", "vtp_recent", "vtp_fonts", "vtp_history",
    "vtp_computername", "vtp_computercompany", "vtp_computerowner", "vtp_winverstring",
    "vtp_programs", "vtp_hdserial", "vtp_language", "vtp_winverstring_det", "vtp_servicepack")


def ready_movie(background=0x336699) -> bytes:
    """Frame 1 says "ready" and the movie stays on it."""
    return Movie(width=MOVIE_WIDTH, height=MOVIE_HEIGHT, frame_rate=24,
                 background=background).frame(Actions().trace_text("ready").stop()).to_bytes()


def main_window(projector) -> dict:
    assert projector.wait_trace("ready"), projector.describe()
    window = projector.wait_window(**{"class": "TForm1"})
    assert window is not None, (projector.windows(), projector.describe())
    return window


def size(rect) -> tuple[int, int]:
    return rect[2] - rect[0], rect[3] - rect[1]


@pytest.fixture
def window_for(build_projector, start_projector):
    """window_for(record lines) -> (main window dict, running projector)."""

    def run(record, movie=None):
        exe = build_projector(movie or ready_movie(), record=record, name="window")
        projector = start_projector(exe)
        return main_window(projector), projector

    return run


def centre_left(window) -> int:
    return (SCREEN_WIDTH - size(window["rect"])[0]) // 2


def has(bits: int, value: int) -> bool:
    return value & bits == bits


# (settings lines changed from the example record, check of the window dict)
WINDOW_CASES = {
    "example record: no border, maximised": (
        {}, lambda w: has(WS_POPUP, w["style"]) and not w["style"] & (WS_CAPTION | WS_THICKFRAME)
        and w["zoomed"] and w["title"] == "My Flash Movie"),
    "BT1 single": (
        {2: "BT1", 5: "DES"}, lambda w: has(WS_CAPTION | WS_SYSMENU, w["style"])
        and not w["style"] & (WS_THICKFRAME | WS_POPUP)),
    "BT2 sizeable": (
        {2: "BT2", 5: "DES"}, lambda w: has(WS_CAPTION | WS_THICKFRAME, w["style"])
        and not w["exstyle"] & WS_EX_TOOLWINDOW),
    "BT3 dialog": (
        {2: "BT3", 5: "DES"}, lambda w: has(WS_CAPTION, w["style"])
        and has(WS_EX_DLGMODALFRAME, w["exstyle"]) and not w["style"] & WS_THICKFRAME),
    "BT4 tool window": (
        {2: "BT4", 5: "DES"}, lambda w: has(WS_CAPTION, w["style"])
        and has(WS_EX_TOOLWINDOW, w["exstyle"]) and not w["style"] & WS_THICKFRAME),
    "BT5 sizeable tool window": (
        {2: "BT5", 5: "DES"}, lambda w: has(WS_CAPTION | WS_THICKFRAME, w["style"])
        and has(WS_EX_TOOLWINDOW, w["exstyle"])),
    "unknown border code keeps the sizeable design": (
        {2: "BTX", 5: "DES"}, lambda w: has(WS_CAPTION | WS_THICKFRAME, w["style"])),
    "SC1 drops the title bar, keeps the border": (
        {2: "BT2", 5: "DES", 30: "SC1"}, lambda w: has(WS_POPUP | WS_BORDER | WS_THICKFRAME,
                                                      w["style"]) and not w["style"] & WS_DLGFRAME),
    "title on the caption": ({3: "Hello Window", 5: "DES"}, lambda w: w["title"] == "Hello Window"),
    "design size, centred": (
        {2: "BT2", 5: "DES", 8: "DES"},
        lambda w: size(w["rect"]) == (DESIGN_WIDTH, DESIGN_HEIGHT)
        and abs(w["rect"][0] - (SCREEN_WIDTH - DESIGN_WIDTH) // 2) <= 1
        and abs(w["rect"][1] - (SCREEN_HEIGHT - DESIGN_HEIGHT) // 2) <= 1),
    "FLA client area is the movie's size": (
        {2: "BT2", 5: "FLA"}, lambda w: size(w["client"]) == (MOVIE_WIDTH, MOVIE_HEIGHT)),
    "CUS outer size from lines 6 and 7": (
        {2: "BT2", 5: "CUS", 6: "250", 7: "333"}, lambda w: size(w["rect"]) == (333, 250)),
    "CUS position from lines 9 and 10": (
        {2: "BT2", 5: "DES", 8: "CUS", 9: "40", 10: "70"}, lambda w: w["rect"][:2] == [70, 40]),
    # Off-screen until the program is activated again, which other programs on the shared
    # display may cause at any time: then it is back at its centred place.
    "MIN starts off-screen at the movie's size": (
        {2: "BT2", 5: "MIN"}, lambda w: size(w["client"]) == (MOVIE_WIDTH, MOVIE_HEIGHT)
        and any(abs(w["rect"][0] - (centre_left(w) - shift)) <= 1 for shift in (3000, 0))),
    "SOT1 stays on top": ({5: "DES", 4: "SOT1"}, lambda w: w["topmost"]),
    "SOT0 does not": ({5: "DES"}, lambda w: not w["topmost"]),
    "TR1 with fade-in ends at the opacity": (
        {5: "DES", 16: "TR1", 17: "125", 18: "FI1", 19: "10"},
        lambda w: w["layered"] is not None and w["layered"]["alpha"] == 125
        and has(LWA_ALPHA, w["layered"]["flags"])),
    "TR1 opacity 1 without fade steps": (
        {5: "DES", 16: "TR1", 17: "1", 18: "FI1", 19: "10"},
        lambda w: w["layered"] is not None and w["layered"]["alpha"] == 1),
    "TR1 opacity 0 stays invisible": (
        {5: "DES", 16: "TR1", 17: "0", 18: "FI1", 19: "10"},
        lambda w: w["layered"] is not None and w["layered"]["alpha"] == 0),
    "TR1 without fade-in": (
        {5: "DES", 16: "TR1", 17: "200", 18: "FI0"},
        lambda w: w["layered"] is not None and w["layered"]["alpha"] == 200),
    "opaque window is not layered": ({5: "DES"}, lambda w: w["layered"] is None),
    "line 26 alone sets no colour key": (
        {5: "DES", 26: "#00FF00"}, lambda w: w["layered"] is None),
    "SIT1 in line 29 leaves the taskbar": (
        {5: "DES", 29: "SIT1"}, lambda w: not w["exstyle"] & WS_EX_APPWINDOW and w["owner"]),
    "taskbar button by default": (
        {5: "DES"}, lambda w: has(WS_EX_APPWINDOW, w["exstyle"])),
}


@pytest.mark.parametrize("name", WINDOW_CASES)
def test_window_follows_the_settings(window_for, name):
    changes, check = WINDOW_CASES[name]
    window, projector = window_for(record_with(changes))
    assert window["class"] == "TForm1"
    assert check(window), (name, window, projector.describe())


def test_transparent_background_keys_out_the_movie_colour(window_for):
    window, projector = window_for(record_with({1: "TBG", 5: "DES", 26: "#00FF00"}))
    layered = window["layered"]
    assert layered is not None and has(LWA_COLORKEY, layered["flags"]), window
    assert layered["colorkey"].upper() == "#00FF00"


def settled_capture(projector, window, ready):
    """The window's pixels once painting has caught up (frame 1 may run before the first paint)."""
    deadline = time.monotonic() + 10
    shot = projector.capture(window)
    while not ready(shot) and time.monotonic() < deadline:
        time.sleep(0.1)
        shot = projector.capture(window)
    return shot


def test_backing_panel_colour_shows_around_an_unscaled_movie(window_for):
    # SCA1 keeps the movie at its native size in the middle; line 25 colours what is around it.
    window, projector = window_for(record_with({2: "BT2", 4: "SOT1", 5: "CUS", 6: "500",
                                                7: "600", 24: "SCA1", 25: "#FF0000"}),
                                   movie=ready_movie(background=0x0000FF))
    shot = settled_capture(projector, window, lambda s: s.pixel(3, 3) == 0xFF0000)
    assert shot.pixel(3, 3) == 0xFF0000, hex(shot.pixel(3, 3))
    assert shot.pixel(shot.width // 2, shot.height // 2) == 0x0000FF
    inside = shot.colours().get(0x0000FF, 0)
    assert abs(inside - MOVIE_WIDTH * MOVIE_HEIGHT) < MOVIE_WIDTH * 4, inside


def test_movie_fills_the_window_by_default(window_for):
    window, projector = window_for(record_with({2: "BT2", 4: "SOT1", 5: "CUS", 6: "500",
                                                7: "600", 25: "#FF0000"}),
                                   movie=ready_movie(background=0x0000FF))
    shot = settled_capture(projector, window, lambda s: s.pixel(3, 3) == 0x0000FF)
    assert shot.pixel(3, 3) == 0x0000FF
    assert shot.colours().get(0xFF0000, 0) == 0


def trace_startup_variables() -> Actions:
    a = Actions()
    for name in STARTUP_VARIABLES:
        a.push(f"{name} = ").push(name).get_variable().string_add().trace()
    return a.trace_text("variables done").fscommand("vantrel.exit", "")


def test_first_frame_sees_the_start_up_variables(build_projector, start_projector, wine, tmp_path):
    exe = build_projector(Movie(width=320, height=240).frame(trace_startup_variables()).to_bytes(),
                          record=record_with({5: "DES"}), name="variables")
    projector = start_projector(exe)
    assert projector.wait() == 0, projector.describe()
    traces = projector.traces()
    assert "variables done" in traces, traces
    values = dict(line.split(" = ", 1) for line in traces if " = " in line)
    assert list(values) == list(STARTUP_VARIABLES)
    temp = wine.run(["cmd", "/c", "echo", "%TEMP%"], tmp_path).stdout.strip()
    expected = {
        "vtp_appdir": Wine.windows_path(projector.stdout_path.parent),
        "vtp_windows": "C:\\windows",
        "vtp_system": "C:\\windows\\system32",
        "vtp_fonts": "C:\\windows\\Fonts",
        "vtp_temp": temp.rstrip("\\"),
        "vtp_winverstring": "",
        "vtp_winverstring_det": "MS OS unknown",
        "vtp_servicepack": "Service Pack 1",
    }
    for name, value in expected.items():
        assert values[name].lower() == value.lower(), (name, values[name], value)
    assert values["vtp_programfiles"].lower().startswith("c:\\program files")
    assert re.fullmatch(r"[0-9A-F]{4}-[0-9A-F]{4}", values["vtp_hdserial"]), values["vtp_hdserial"]
    assert values["vtp_language"] != ""
    assert values["vtp_computername"] != ""
    for folder in ("vtp_desktop", "vtp_personal", "vtp_startup", "vtp_programs", "vtp_recent"):
        assert re.match(r"^[A-Za-z]:\\", values[folder]), (folder, values[folder])


def leftovers(folder) -> list[str]:
    return sorted(p.name for p in folder.iterdir()
                  if re.fullmatch(r"rf\d*\.swf", p.name, re.I) or p.name.lower() == "zav2uri.ini")


@pytest.mark.parametrize("planted", [[], ["rf.swf"], ["rf.swf", "rf1.swf"]])
def test_movie_and_settings_files_are_gone_after_start(build_projector, start_projector,
                                                       wine_temp_exclusive, planted):
    exe = build_projector(ready_movie(), record=record_with({5: "DES"}), name="temp")
    before = {name: f"planted {name}".encode() for name in planted + ["zav2uri.ini"]}
    for name, data in before.items():
        (wine_temp_exclusive / name).write_bytes(data)
    try:
        projector = start_projector(exe)
        main_window(projector)
        # The movie went to the first free name and was deleted; planted files stay as they were,
        # except a stale settings copy, which is overwritten and removed.
        assert leftovers(wine_temp_exclusive) == sorted(planted)
        for name in planted:
            assert (wine_temp_exclusive / name).read_bytes() == before[name]
    finally:
        for name in before:
            (wine_temp_exclusive / name).unlink(missing_ok=True)


def test_bad_number_in_the_settings_stops_the_set_up(build_projector, start_projector,
                                                     wine_temp_exclusive):
    # The builder refuses such a record, so a good one of the same length is patched afterwards.
    good = record_with({3: "Bad Record", 5: "DES", 9: "123"})
    bad = record_with({3: "Bad Record", 5: "DES", 9: "12a"})
    exe = build_projector(ready_movie(), record=good, name="badnumber")
    data = exe.read_bytes()
    good_text, bad_text = ("".join(f"{line}\r\n" for line in r).encode() for r in (good, bad))
    assert data.count(good_text) == 1
    exe.write_bytes(data.replace(good_text, bad_text))
    projector = start_projector(exe)
    box = projector.press("Bad Record", "OK", timeout=20)
    assert box is not None, projector.describe()
    assert "'12a' is not a valid integer value" in str(box), box
    window = projector.wait_window(**{"class": "TForm1"})
    assert window is not None and window["title"] == "Bad Record", projector.windows()
    # Lines before the bad one were applied; the movie never started and left no file behind.
    assert not projector.wait_trace("ready", timeout=2), projector.describe()
    assert leftovers(wine_temp_exclusive) == []


def test_exit_command_ends_the_program(run_movie):
    result = run_movie(Actions().trace_text("bye").fscommand("vantrel.exit", ""),
                       record=record_with({5: "DES"}))
    assert result.ended_by == "exit" and result.exit_code == 0, result
    assert result.traces == ["bye"]
