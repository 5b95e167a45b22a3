"""A button of the built-in player is clicked by real synthesized input: the click goes through
the system's input queue into the projector's window, the button's release action calls a host
command, and the file that command writes is read back here."""

import struct

import pytest

from conftest import Wine, record_with
from swfasm import Actions, Bits, Movie, encode_rect, tag
from test_input import Input

READY = "movie buttons: ready"
SAVED = "movie buttons: saved"
WIDTH, HEIGHT = 320, 240
DEFINE_SHAPE, DEFINE_BUTTON2, PLACE_OBJECT2 = 2, 34, 26
RELEASE = 0x0008
VK_TAB, VK_ENTER = 0x09, 0x0D


@pytest.fixture
def mouse(wine, bin_dir, tmp_path):
    return Input(wine, bin_dir, tmp_path / "input")


def rectangle_shape(shape_id: int, width: int, height: int, rgb: int) -> bytes:
    """DefineShape of a filled rectangle from the origin, sizes in twips."""
    records = Bits().put(0b000101, 6)  # style change: fill style 1, move to
    records.put(16, 5).put(0, 16).put(0, 16).put(1, 1)
    for dx, dy in ((width, 0), (0, height), (-width, 0), (0, -height)):
        records.put(1, 1).put(1, 1).put(15 - 2, 4).put(1, 1).put(dx, 15).put(dy, 15)
    records.put(0, 6)
    body = struct.pack("<H", shape_id) + encode_rect(0, width, 0, height)
    body += bytes([1, 0x00]) + rgb.to_bytes(3, "big") + bytes([0, 0x10]) + records.to_bytes()
    return tag(DEFINE_SHAPE, body)


def button(button_id: int, shape_id: int, on_release: Actions) -> bytes:
    """DefineButton2 showing the shape in its up state, hit where the shape is."""
    record = bytes([0x01 | 0x08]) + struct.pack("<HH", shape_id, 1) + bytes([0x00, 0x00])
    parts = record + b"\0"
    actions = struct.pack("<HH", 0, RELEASE) + on_release.to_bytes() + b"\0"
    body = struct.pack("<HBH", button_id, 0, len(parts) + 2) + parts + actions
    return tag(DEFINE_BUTTON2, body, long_form=True)


def place(character: int, depth: int) -> bytes:
    return tag(PLACE_OBJECT2, struct.pack("<BHH", 0x06, depth, character) + b"\0")


def button_movie(out_path: str) -> bytes:
    """A button over the left half of the stage saves a file when released; every mouse release
    is traced with its count, and every key pressed with its code, so that a click beside the
    button or a key that presses nothing can be seen to do nothing."""
    save = Actions()
    save.set_var("file", out_path).set_var("text", "pressed by hand")
    save.set_var("args", "file,text").fscommand_var("vantrel.savetofile", "args")
    save.trace_text(SAVED)

    a = Actions()
    a.set_var("ups", 0)
    a.push("m", 0, "Object").new_object().set_variable()
    up = Actions().push("ups", "ups").get_variable().increment().set_variable()
    up.push("mouse up ").push("ups").get_variable().add2().trace()
    a.push("m").get_variable().push("onMouseUp").define_function("", [], up).set_member()
    a.push("m").get_variable().push(1, "Mouse").get_variable().push("addListener")
    a.call_method().pop()
    key = Actions().push("key down ").push(0, "Key").get_variable().push("getCode")
    key.call_method().add2().trace()
    a.push("m").get_variable().push("onKeyDown").define_function("", [], key).set_member()
    a.push("m").get_variable().push(1, "Key").get_variable().push("addListener")
    a.call_method().pop()
    a.trace_text(READY).stop()
    tags = (rectangle_shape(1, WIDTH * 10, HEIGHT * 20, 0x3060C0),
            button(2, 1, save), place(2, 1))
    return Movie(width=WIDTH, height=HEIGHT, frame_rate=20).frame(a, extra_tags=tags).to_bytes()


def click(mouse, hwnd, point) -> None:
    mouse.run("drag", "--hwnd", hwnd, "--button", "left", "--from", f"{point[0]},{point[1]}",
              "--by", "0,0")


def test_a_click_on_a_button_calls_a_host_command(build_projector, start_projector, wininfo,
                                                   mouse, tmp_path):
    out = tmp_path / "clicked.txt"
    exe = build_projector(button_movie(Wine.windows_path(out)),
                          record=record_with({2: "BT1", 5: "DES"}))
    projector = start_projector(exe)
    assert projector.wait_trace(READY, 30), projector.describe()
    main = [w for w in wininfo.windows(exe=exe, children=True) if w["class"] == "TForm1"]
    assert len(main) == 1, projector.describe()
    players = [c for c in main[0]["children"] if c["class"] == "VantrelPlayer"]
    assert len(players) == 1, main
    left, top, right, bottom = players[0]["rect"]
    middle_y = (top + bottom) // 2

    # Beside the button (the right half of the stage, however it is fitted): nothing is saved.
    click(mouse, main[0]["hwnd"], (right - (right - left) // 5, middle_y))
    assert projector.wait_trace("mouse up 1", 15), projector.describe()
    assert not out.exists()
    assert SAVED not in projector.traces()

    click(mouse, main[0]["hwnd"], (left + (right - left) // 4, middle_y))
    assert projector.wait_trace(SAVED, 15), projector.describe()
    assert projector.wait_trace("mouse up 2", 15), projector.describe()
    assert out.read_bytes() == b"pressed by hand"


def test_tab_then_enter_presses_the_button(build_projector, start_projector, tmp_path):
    out = tmp_path / "keyed.txt"
    exe = build_projector(button_movie(Wine.windows_path(out)),
                          record=record_with({2: "BT1", 5: "DES"}))
    projector = start_projector(exe)
    assert projector.wait_trace(READY, 30), projector.describe()
    projector.key(VK_ENTER)
    assert projector.wait_trace("key down 13", 15), projector.describe()
    assert not out.exists()  # Enter alone presses nothing: no button has the focus yet

    projector.key(VK_TAB)
    projector.key(VK_ENTER)
    assert projector.wait_trace(SAVED, 15), projector.describe()
    assert out.read_bytes() == b"pressed by hand"
