#!/usr/bin/env python3
"""Writes demo/demo.swf, the movie that scripts/demo packs into a projector.

The movie shows its background colour, reports what the host told it at start (the "vtp_"
variables) through trace, puts the computer's name into the window title, then counts seconds
in its trace output until the window is closed (Escape closes it).

    demo/make_demo.py            # rewrites demo/demo.swf
    demo/make_demo.py --check    # exit code 1 when demo/demo.swf is not what this script makes
"""

import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))

from swfasm import Actions, Movie  # noqa: E402

FRAME_RATE = 12
SHOWN_VARIABLES = ("vtp_appdir", "vtp_windows", "vtp_computername", "vtp_winverstring")


def trace_named(a: Actions, name: str) -> Actions:
    """trace(name + " = " + name's value)."""
    return a.push(name + " = ", name).get_variable().string_add().trace()


def greeting() -> Actions:
    a = Actions()
    a.trace_text("Vantrel demo: starting")
    return a.set_var("seconds", 0)


def report() -> Actions:
    # One frame later than the start: the host has written the start-up variables by then.
    a = Actions()
    for name in SHOWN_VARIABLES:
        trace_named(a, name)
    a.push("title", "Vantrel demo on ", "vtp_computername").get_variable().string_add()
    a.set_variable()
    a.fscommand("vantrel.setwindowtitle", "title")
    return a.trace_text("Vantrel demo: ready")


def count_second() -> Actions:
    a = Actions()
    a.push("seconds", "seconds").get_variable().increment().set_variable()
    a.push("Vantrel demo: running for ", "seconds").get_variable().string_add()
    a.push(" s").string_add().trace()
    return a.goto_label("second").play()


def build() -> bytes:
    movie = Movie(width=640, height=480, frame_rate=FRAME_RATE, version=8, background=0x1E4D7A)
    movie.frame(greeting(), label="start")
    movie.frame(report(), label="report")
    movie.frame(label="second")
    for _ in range(FRAME_RATE - 2):
        movie.frame()
    movie.frame(count_second())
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
