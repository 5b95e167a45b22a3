"""The input filter seen from outside: files dropped on the window (a real WM_DROPFILES, made by
Wine from a drop on the X display), window drags with the mouse and Escape typed at the keyboard
through the system's input queue, and the screen-saver exits of the "/S" run."""

import json
import re
import secrets

import pytest

import xdnd
from conftest import Wine, record_with, require
from swfasm import Actions, Movie

READY = "input: ready"


def call(a: Actions, command: str, args: str = "") -> None:
    a.set_var("args", args)
    a.fscommand_var("vantrel." + command, "args")


def waiting_movie(commands, watch: str | None = None) -> bytes:
    """Frame 1 runs the commands and traces READY; with `watch`, frames 2 and 3 wait until that
    variable is not empty, then trace "name=value" of the drop variables and stop."""
    first = Actions().set_var("single", "").set_var("multi", "")
    for command, args in commands:
        call(first, command, args)
    first.trace_text(READY)
    movie = Movie(width=320, height=240, frame_rate=20).frame(first)
    if watch is None:
        return movie.frame(Actions().stop()).to_bytes()
    check = Actions()
    check.push(watch).get_variable().push("").equals2().if_("wait")
    for name in ("single", "multi"):
        check.push(name + "=").push(name).get_variable().string_add().trace()
    check.stop().label("wait")
    return movie.frame(check).frame(Actions().goto_frame(1).play()).to_bytes()


class Input:
    """vantrel-input (tests/support/input_driver.cpp)."""

    def __init__(self, wine, bin_dir, scratch):
        self.wine, self.exe, self.scratch = wine, bin_dir / "vantrel-input.exe", scratch

    def run(self, *args) -> dict:
        require(self.exe)
        done = self.wine.run([self.exe, *map(str, args)], self.scratch)
        assert done.returncode == 0, (args, done.returncode, done.stderr)
        return json.loads(done.stdout.strip().splitlines()[-1])


@pytest.fixture
def mouse(wine, bin_dir, tmp_path):
    return Input(wine, bin_dir, tmp_path / "input")


@pytest.fixture
def running(build_projector, start_projector):
    """running(movie, record, args) -> (projector, its main window) once READY is traced."""

    def start(movie: bytes, record=None, args=()):
        exe = build_projector(movie, record=record or record_with({2: "BT1", 5: "DES"}))
        projector = start_projector(exe, args)
        assert projector.wait_trace(READY, 30), projector.describe()
        windows = [w for w in projector.windows() if w["class"] == "TForm1"]
        assert len(windows) == 1, (windows, projector.describe())
        return projector, windows[0]

    return start


# --- dropped files --------------------------------------------------------------------------------

@pytest.mark.parametrize("commands, expected", [
    ([("setdnd", "single"), ("setdnd_multiple", "multi")],
     lambda a, b: {"single": b, "multi": f"|{a}|{b}"}),
    ([("setdnd_multiple", "multi")], lambda a, b: {"single": "", "multi": f"|{a}|{b}"}),
], ids=["both", "multiple-only"])
def test_dropped_files_reach_the_movie(running, wine, tmp_path, commands, expected):
    first, second = tmp_path / "first file.txt", tmp_path / "second.txt"
    first.write_text("1")
    second.write_text("2")
    title = f"Drop {secrets.token_hex(4)}"
    projector, window = running(waiting_movie(commands, watch="multi"),
                                record_with({2: "BT1", 3: title, 5: "DES"}))
    names = [Wine.windows_path(first), Wine.windows_path(second)]
    left, top, right, bottom = window["client_screen"]
    xdnd.drop_files(wine.env["DISPLAY"], title, [first, second],
                    ((left + right) // 2, (top + bottom) // 2))
    assert projector.wait_trace(re.compile("^multi="), 20), projector.describe()
    traced = dict(line.split("=", 1) for line in projector.traces() if "=" in line)
    assert traced == expected(*names), projector.describe()


# --- drags ------------------------------------------------------------------------------------------

@pytest.mark.parametrize("line, button", [
    ({13: "LC1"}, "left"),
    ({14: "RC1"}, "right"),
], ids=["left", "right"])
def test_drag_moves_the_window_with_the_cursor(running, mouse, line, button):
    record = record_with({2: "BT1", 5: "DES", 8: "CUS", 9: "100", 10: "120", **line})
    projector, window = running(waiting_movie([]), record)
    left, top, right, bottom = window["client_screen"]
    start = ((left + right) // 2, (top + bottom) // 2)
    mouse.run("drag", "--hwnd", window["hwnd"], "--button", button,
              "--from", f"{start[0]},{start[1]}", "--by", "40,30")
    moved = projector.wait_window(5, hwnd=window["hwnd"])
    assert moved["rect"] == [window["rect"][0] + 40, window["rect"][1] + 30,
                             window["rect"][2] + 40, window["rect"][3] + 30], moved


def test_without_drag_settings_the_window_stays(running, mouse):
    record = record_with({2: "BT1", 5: "DES", 8: "CUS", 9: "100", 10: "120"})
    projector, window = running(waiting_movie([]), record)
    left, top, right, bottom = window["client_screen"]
    mouse.run("drag", "--hwnd", window["hwnd"], "--button", "left",
              "--from", f"{(left + right) // 2},{(top + bottom) // 2}", "--by", "40,30")
    assert projector.wait_window(5, hwnd=window["hwnd"])["rect"] == window["rect"]


# --- Escape and the screen-saver exits ----------------------------------------------------------------

VK_ESCAPE, VK_A = 27, 0x41


def test_escape_closes_the_window(running):
    projector, window = running(waiting_movie([]))
    projector.key(VK_ESCAPE)
    assert projector.wait(15) == 0, projector.describe()


@pytest.mark.parametrize("args, commands, alt, ends", [
    (["/s"], [("keypressexits", "")], False, True),
    (["/S"], [("keypressexits", "")], False, True),
    (["/s"], [], False, False),
    (["/sx"], [("keypressexits", "")], False, False),
    ([], [("keypressexits", "")], False, False),
    (["/s"], [("keypressexits", "")], True, False),
], ids=["s-lower", "s-upper", "s-without-flag", "longer-parameter", "normal-run", "alt-key"])
def test_screen_saver_key_exit(running, args, commands, alt, ends):
    projector, window = running(waiting_movie(commands), args=args)
    projector.key(VK_A, alt=alt)
    assert (projector.wait(3 if not ends else 15) is not None) == ends, projector.describe()
    if not ends:
        # Escape still makes a close request.
        projector.key(VK_ESCAPE)
        assert projector.wait(15) == 0, projector.describe()


@pytest.mark.parametrize("distance, ends", [(5, False), (6, True)])
def test_screen_saver_mouse_exit_after_more_than_5_pixels(running, mouse, distance, ends):
    # A borderless window at the screen origin: positions in the window are screen positions.
    record = record_with({2: "BT6", 5: "DES", 8: "CUS", 9: "0", 10: "0"})
    mouse.run("move", "--to", "100,100")
    # The flag is set only after the focus click of the borderless window has moved the cursor.
    armed = Actions()
    call(armed, "mousemoveexits")
    armed.trace_text(READY).stop()
    movie = Movie(width=320, height=240, frame_rate=20)
    for _ in range(10):
        movie.frame()
    projector, window = running(movie.frame(armed).to_bytes(), record, ["/s"])
    mouse.run("move", "--to", f"{100 + distance},100")
    mouse.run("move", "--to", f"100,{100 + distance}")
    assert (projector.wait(3 if not ends else 15) is not None) == ends, projector.describe()
