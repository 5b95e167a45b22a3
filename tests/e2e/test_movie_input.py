"""Keys, mouse clicks and time reach the movie of the built-in player: a real key press and a real
click go through the system's input queue into the projector's window, and the movie's Key and
Mouse listeners and its interval trace what they saw."""

import re

import pytest

from conftest import Wine, record_with
from swfasm import Actions, Movie
from test_input import Input

READY = "movie input: ready"
WIDTH, HEIGHT = 320, 240
VK_A = 0x41


@pytest.fixture
def mouse(wine, bin_dir, tmp_path):
    return Input(wine, bin_dir, tmp_path / "input")


def call_method(a: Actions, obj: str, method: str, *args) -> Actions:
    """obj.method(args...) with each argument the value of a variable; the result is dropped."""
    for name in reversed(args):
        a.push(name).get_variable()
    return a.push(len(args), obj).get_variable().push(method).call_method().pop()


def member_text(a: Actions, obj: str, member: str) -> Actions:
    return a.push(obj).get_variable().push(member).get_member()


def key_text(a: Actions, method: str) -> Actions:
    return a.push(0, "Key").get_variable().push(method).call_method()


def listener_movie() -> bytes:
    a = Actions()
    # The root is the key listener; a plain object the mouse listener.
    down = Actions().push("key down ")
    key_text(down, "getCode").add2().push(" ").add2()
    key_text(down, "getAscii").add2().trace()
    up = Actions().push("key up ")
    key_text(up, "getCode").add2().trace()
    a.define_function("onKeyDown", [], down).define_function("onKeyUp", [], up)
    a.push("me", "this").get_variable().set_variable()
    call_method(a, "Key", "addListener", "me")

    a.push("m", 0, "Object").new_object().set_variable()
    press = Actions().push("mouse down ")
    member_text(press, "_root", "_xmouse").add2().push(" ").add2()
    member_text(press, "_root", "_ymouse").add2().trace()
    a.push("m").get_variable().push("onMouseDown").define_function("", [], press).set_member()
    release = Actions().push("mouse up ")
    release.push(1, 1, "Key").get_variable().push("isDown").call_method().add2().trace()
    a.push("m").get_variable().push("onMouseUp").define_function("", [], release).set_member()
    call_method(a, "Mouse", "addListener", "m")

    # Five calls of a 30 ms interval, then it clears itself: by then the clock shows 150 ms.
    tick = Actions().push("n", "n").get_variable().increment().set_variable()
    tick.push("n").get_variable().push(5).equals2().not_().if_("more")
    tick.push("interval 5 ").get_time().push(150).less2().not_().add2().trace()
    tick.push("id").get_variable().push(1, "clearInterval").call_function().pop()
    tick.label("more")
    a.set_var("n", 0).define_function("tick", [], tick)
    a.push("id", 30, "tick").get_variable().push(2, "setInterval").call_function().set_variable()

    a.push("stage ")
    member_text(a, "Stage", "scaleMode").add2().trace()
    a.trace_text(READY)
    movie = Movie(width=WIDTH, height=HEIGHT, frame_rate=20)
    return movie.frame(a).frame(Actions().stop()).to_bytes()


def movie_point(mode: str, player_rect, screen_point) -> tuple[float, float]:
    """Where a screen point falls in the movie, fitted into the player window centred."""
    left, top, right, bottom = player_rect
    width, height = right - left, bottom - top
    sx, sy = width / WIDTH, height / HEIGHT
    if mode == "exactFit":
        scale_x, scale_y = sx, sy
    elif mode == "noScale":
        scale_x = scale_y = 1.0
    else:
        scale_x = scale_y = min(sx, sy) if mode == "showAll" else max(sx, sy)
    offset_x = (width - WIDTH * scale_x) / 2
    offset_y = (height - HEIGHT * scale_y) / 2
    return ((screen_point[0] - left - offset_x) / scale_x,
            (screen_point[1] - top - offset_y) / scale_y)


def traced(projector, prefix: str) -> str:
    lines = [line for line in projector.traces() if line.startswith(prefix)]
    assert lines, projector.describe()
    return lines[0]


def test_key_press_click_and_interval_reach_the_listeners(build_projector, start_projector,
                                                           wininfo, mouse):
    exe = build_projector(listener_movie(), record=record_with({2: "BT1", 5: "DES"}))
    projector = start_projector(exe)
    assert projector.wait_trace(READY, 30), projector.describe()
    main = [w for w in wininfo.windows(exe=exe, children=True) if w["class"] == "TForm1"]
    assert len(main) == 1, projector.describe()
    players = [c for c in main[0]["children"] if c["class"] == "VantrelPlayer"]
    assert len(players) == 1, main
    rect = players[0]["rect"]
    point = (rect[0] + (rect[2] - rect[0]) // 4, rect[1] + (rect[3] - rect[1]) // 3)

    mouse.run("drag", "--hwnd", main[0]["hwnd"], "--button", "left",
              "--from", f"{point[0]},{point[1]}", "--by", "0,0")
    assert projector.wait_trace(re.compile("^mouse up "), 15), projector.describe()
    projector.key(VK_A)
    assert projector.wait_trace(re.compile("^key up "), 15), projector.describe()
    assert projector.wait_trace(re.compile("^interval 5 "), 15), projector.describe()

    mode = traced(projector, "stage ").split()[1]
    x, y = (float(v) for v in traced(projector, "mouse down ").split()[2:])
    want_x, want_y = movie_point(mode, rect, point)
    assert abs(x - want_x) < 0.1 and abs(y - want_y) < 0.1, (x, y, want_x, want_y, mode, rect)
    # Key.isDown(1) tells of the left button: up again once it is released.
    assert traced(projector, "mouse up ") == "mouse up false", projector.describe()
    assert traced(projector, "key down ") == f"key down {VK_A} {ord('a')}", projector.describe()
    assert traced(projector, "key up ") == f"key up {VK_A}", projector.describe()
    assert traced(projector, "interval 5 ") == "interval 5 true", projector.describe()


# --- an input text field typed into ------------------------------------------------------------

TYPED = "movie input: field ready"
SAVED = "movie input: saved"
VK_BACK, VK_RETURN, VK_END, VK_LEFT = 0x08, 0x0D, 0x23, 0x25


def set_member(a: Actions, obj: str, member: str, value) -> Actions:
    return a.push(obj).get_variable().push(member, value).set_member()


def field_movie(out_path: str) -> bytes:
    """An input field over the whole stage, bound to the variable "typed"; each change is traced,
    and Enter saves the variable's text to a file through the host."""
    a = Actions()
    a.push(HEIGHT, WIDTH, 0, 0, 1, "t", 6, "_root").get_variable()
    a.push("createTextField").call_method().pop()
    set_member(a, "t", "type", "input")
    set_member(a, "t", "variable", "typed")
    set_member(a, "t", "border", True)
    changed = Actions().push("typed ").push("typed").get_variable().add2().trace()
    a.push("t").get_variable().push("onChanged").define_function("", [], changed).set_member()

    save = Actions()
    key_text(save, "getCode").push(VK_RETURN).equals2().not_().if_("other")
    save.set_var("file", out_path).set_var("args", "file,typed")
    save.fscommand_var("vantrel.savetofile", "args").trace_text(SAVED)
    save.label("other")
    a.push("k", 0, "Object").new_object().set_variable()
    a.push("k").get_variable().push("onKeyDown").define_function("", [], save).set_member()
    call_method(a, "Key", "addListener", "k")
    a.trace_text(TYPED).stop()
    return Movie(width=WIDTH, height=HEIGHT, frame_rate=20).frame(a).to_bytes()


def test_text_typed_into_a_field_reaches_a_host_command(build_projector, start_projector,
                                                         wininfo, user_input, tmp_path):
    out = tmp_path / "typed.txt"
    exe = build_projector(field_movie(Wine.windows_path(out)),
                          record=record_with({2: "BT1", 5: "DES"}))
    projector = start_projector(exe)
    assert projector.wait_trace(TYPED, 30), projector.describe()
    main = [w for w in wininfo.windows(exe=exe, children=True) if w["class"] == "TForm1"]
    assert len(main) == 1, projector.describe()
    players = [c for c in main[0]["children"] if c["class"] == "VantrelPlayer"]
    assert len(players) == 1, main
    left, top, right, bottom = players[0]["rect"]
    user_input.click(((left + right) // 2, (top + bottom) // 2), hwnd=main[0]["hwnd"])

    # "vantrl", back over the "l" to put in the "e", then a stray "x" at the end taken back.
    user_input.keys(*map(ord, "VANTRL"), VK_LEFT, ord("E"), VK_END, ord("X"), VK_BACK,
                    hwnd=main[0]["hwnd"])
    assert projector.wait_trace("typed vantrelx", 15), projector.describe()
    user_input.keys(VK_RETURN, hwnd=main[0]["hwnd"])
    assert projector.wait_trace(SAVED, 15), projector.describe()
    assert out.read_bytes() == b"vantrel"
    typed = [line for line in projector.traces() if line.startswith("typed ")]
    assert typed[-1] == "typed vantrel", typed
