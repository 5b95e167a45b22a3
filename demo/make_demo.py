#!/usr/bin/env python3
"""Writes demo/demo.swf, the movie that scripts/demo packs into a projector.

The movie is what a new user sees first: a heading, four buttons and a text field, all drawn by
the built-in player. Each button calls the host through fscommand and shows the answer in the
field (and in its trace output, as "shown: ..."):

- "Computer name" asks for the COMPUTERNAME environment variable (getenvvar);
- "Write and read a file" writes a file into the temporary folder and reads it back
  (tempdir, savetofile, loadfromfile);
- "Move the window" moves the window 40 pixels and back at the next click (getposition,
  position);
- "Translucent window" makes the window see-through and opaque again (alpha).

At start the movie also reports what the host told it (the "vtp_" variables) through trace and
puts the computer's name into the window title. Escape closes the window.

    demo/make_demo.py            # rewrites demo/demo.swf
    demo/make_demo.py --check    # exit code 1 when demo/demo.swf is not what this script makes
"""

import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))

from swfasm import Actions, Movie  # noqa: E402

WIDTH, HEIGHT = 640, 480
FRAME_RATE = 12
BACKGROUND = 0x1E4D7A
BUTTON_COLOUR = 0x2F80C8
BUTTON_WIDTH, BUTTON_HEIGHT = 270, 60
SHOWN_VARIABLES = ("vtp_appdir", "vtp_windows", "vtp_computername", "vtp_winverstring")
OUTPUT = "_root.output"


class Var:
    """A movie variable's value, as a piece of an expression."""

    def __init__(self, name: str) -> None:
        self.name = name


def push_value(a: Actions, value) -> None:
    if isinstance(value, Var):
        a.push(value.name).get_variable()
    else:
        a.push(value)


def push_object(a: Actions, path: str) -> None:
    first, *rest = path.split(".")
    a.push(first).get_variable()
    for name in rest:
        a.push(name).get_member()


def call(a: Actions, path: str, method: str, *args) -> None:
    """path.method(args), its result dropped."""
    for value in reversed(args):
        push_value(a, value)
    a.push(len(args))
    push_object(a, path)
    a.push(method).call_method().pop()


def put(a: Actions, path: str, name: str, value) -> None:
    push_object(a, path)
    a.push(name)
    push_value(a, value)
    a.set_member()


def concat(a: Actions, *pieces) -> None:
    push_value(a, pieces[0])
    for piece in pieces[1:]:
        push_value(a, piece)
        a.string_add()


def host(a: Actions, command: str, args: str) -> None:
    """fscommand("vantrel." + command, args): names without quotes are movie variables."""
    a.set_var("args", args)
    a.fscommand_var("vantrel." + command, "args")


def show(a: Actions, *pieces) -> None:
    """Puts the text into the output field and traces it as the field holds it."""
    push_object(a, OUTPUT)
    a.push("text")
    concat(a, *pieces)
    a.set_member()
    a.push("shown: ")
    push_object(a, OUTPUT + ".text")
    a.string_add().trace()


def text_field(a: Actions, parent: str, name: str, depth: int, box, html: str,
               wrap: bool = False) -> None:
    x, y, width, height = box
    call(a, parent, "createTextField", name, depth, x, y, width, height)
    field = f"{parent}.{name}"
    put(a, field, "multiline", wrap)
    put(a, field, "wordWrap", wrap)
    put(a, field, "html", True)
    put(a, field, "selectable", False)
    put(a, field, "htmlText", html)


def rectangle(a: Actions, clip: str, colour: int, width: int, height: int) -> None:
    call(a, clip, "beginFill", colour)
    call(a, clip, "moveTo", 0, 0)
    for x, y in ((width, 0), (width, height), (0, height), (0, 0)):
        call(a, clip, "lineTo", x, y)
    call(a, clip, "endFill")


def button(a: Actions, name: str, depth: int, place, label: str, on_release: Actions) -> None:
    """A clip drawn as a button, its label in a text field, pressed by its onRelease."""
    call(a, "_root", "createEmptyMovieClip", name, depth)
    clip = "_root." + name
    rectangle(a, clip, BUTTON_COLOUR, BUTTON_WIDTH, BUTTON_HEIGHT)
    put(a, clip, "_x", place[0])
    put(a, clip, "_y", place[1])
    text_field(a, clip, "label", 1, (0, 18, BUTTON_WIDTH, 28),
               f"<p align='center'><font face='_sans' size='18' color='#FFFFFF'>{label}</font></p>")
    push_object(a, clip)
    a.push("onRelease").define_function("", [], on_release).set_member()


BUTTONS = ("computer", "file", "move", "alpha")


def button_place(name: str) -> tuple[int, int]:
    """The top left corner of the button on the stage, pixels: two rows of two."""
    index = BUTTONS.index(name)
    return (40 + (index % 2) * 290, 130 + (index // 2) * 80)


def computer_name() -> Actions:
    a = Actions()
    host(a, "getenvvar", '"COMPUTERNAME",machine')
    show(a, "This computer is called ", Var("machine"), ".")
    return a


def file_round_trip() -> Actions:
    a = Actions()
    host(a, "tempdir", "folder")
    a.push("path")
    concat(a, Var("folder"), "vantrel-demo.txt")
    a.set_variable()
    a.set_var("note", "Hello from the Vantrel demo")
    host(a, "savetofile", "path,note")
    a.set_var("back", "")
    host(a, "loadfromfile", "path,back")
    show(a, "Wrote ", Var("path"), " and read back: ", Var("back"))
    return a


def move_window() -> Actions:
    a = Actions()
    host(a, "getposition", "left,top")
    for side in ("left", "top"):
        a.push("new" + side).push(side).get_variable().to_number()
        a.push("step").get_variable().add2().set_variable()
    host(a, "position", "newleft,newtop")
    a.push("step", 0, "step").get_variable().subtract().set_variable()
    show(a, "The window moved to ", Var("newleft"), ", ", Var("newtop"), ".")
    return a


def translucent_window() -> Actions:
    a = Actions()
    # 255 and 170 take turns.
    a.push("opacity", 425, "opacity").get_variable().subtract().set_variable()
    host(a, "alpha", "opacity")
    show(a, "The window's opacity is now ", Var("opacity"), " of 255.")
    return a


def screen() -> Actions:
    a = Actions()
    a.trace_text("Vantrel demo: starting")
    a.set_var("step", 40).set_var("opacity", 255)
    text_field(a, "_root", "heading", 10, (40, 24, 560, 44),
               "<font face='_sans' size='30' color='#FFFFFF'><b>Vantrel</b></font>")
    text_field(a, "_root", "about", 11, (40, 70, 560, 40),
               "<font face='_sans' size='14' color='#D8E6F3'>A Windows projector: this movie is "
               "drawn by Vantrel's built-in player, and each button asks the host for "
               "something.</font>", wrap=True)
    buttons = (("computer", "Computer name", computer_name()),
               ("file", "Write and read a file", file_round_trip()),
               ("move", "Move the window", move_window()),
               ("alpha", "Translucent window", translucent_window()))
    for index, (name, label, on_release) in enumerate(buttons):
        button(a, name, 20 + index, button_place(name), label, on_release)
    call(a, "_root", "createTextField", "output", 30, 40, 310, 560, 130)
    for name, value in (("border", True), ("background", True), ("backgroundColor", 0xFFFFFF),
                        ("borderColor", 0x9CC3E6), ("multiline", True), ("wordWrap", True)):
        put(a, OUTPUT, name, value)
    a.push("format", 0, "TextFormat").new_object().set_variable()
    put(a, "format", "font", "_sans")
    put(a, "format", "size", 16)
    put(a, "format", "leftMargin", 6)
    call(a, OUTPUT, "setNewTextFormat", Var("format"))
    show(a, "Click a button: it calls the host, and the answer shows here.")
    return a


def trace_named(a: Actions, name: str) -> Actions:
    """trace(name + " = " + name's value)."""
    return a.push(name + " = ", name).get_variable().string_add().trace()


def report() -> Actions:
    # One frame later than the start: the host has written the start-up variables by then.
    a = Actions()
    for name in SHOWN_VARIABLES:
        trace_named(a, name)
    a.push("title", "Vantrel demo on ", "vtp_computername").get_variable().string_add()
    a.set_variable()
    a.fscommand("vantrel.setwindowtitle", "title")
    return a.trace_text("Vantrel demo: ready").stop()


def build() -> bytes:
    movie = Movie(width=WIDTH, height=HEIGHT, frame_rate=FRAME_RATE, version=8,
                  background=BACKGROUND)
    movie.frame(screen(), label="start")
    movie.frame(report(), label="report")
    return movie.to_bytes()


def main() -> int:
    target = HERE / "demo.swf"
    data = build()
    if sys.argv[1:] == ["--check"]:
        same = target.exists() and target.read_bytes() == data
        if not same:
            print(f"{target} is out of date: run {Path(__file__).name}", file=sys.stderr)
        return 0 if same else 1
    target.write_bytes(data)
    print(f"wrote {target} ({len(data)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
