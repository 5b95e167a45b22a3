"""The close sequence seen from outside: the closing rule of the settings against Escape, Alt+F4
and the close button, the movie's exit handler, the exit command's forced close, the fade-out
and the taskbar shown again when the window closes."""

import pytest

from conftest import record_with
from swfasm import Actions, Movie

READY = "close: ready"
HANDLER = "close: handler"
VK_ESCAPE, VK_F4, VK_A = 27, 115, 0x41


def call(a: Actions, command: str, args: str = "") -> None:
    a.set_var("args", args)
    a.fscommand_var("vantrel." + command, "args")


def close_movie(commands=(), handler_exits=False) -> bytes:
    """Frame 1 runs the commands, traces READY and stops; frame 2, labelled "bye", traces HANDLER
    and, with handler_exits, ends the movie with vantrel.exit."""
    first = Actions()
    for command, args in commands:
        call(first, command, args)
    first.trace_text(READY).stop()
    handler = Actions().trace_text(HANDLER)
    if handler_exits:
        call(handler, "exit")
    handler.stop()
    return Movie(width=320, height=240, frame_rate=20).frame(first).frame(
        handler, label="bye").to_bytes()


@pytest.fixture
def running(build_projector, start_projector):
    def start(movie: bytes, rule: str = "ESC", lines=None, args=()):
        record = record_with({2: "BT1", 5: "DES", 15: rule, **(lines or {})})
        projector = start_projector(build_projector(movie, record=record), args)
        assert projector.wait_trace(READY, 30), projector.describe()
        return projector

    return start


def request(projector, source: str) -> None:
    if source == "escape":
        projector.key(VK_ESCAPE)
    elif source == "alt-f4":
        projector.key(VK_F4, alt=True)
    else:
        projector.close()


def still_running(projector) -> bool:
    # A close that was denied leaves nothing to wait for; a granted one ends within moments.
    return projector.wait(3) is None


@pytest.mark.parametrize("rule, source, closes", [
    ("ESC", "escape", True),
    ("ESC", "alt-f4", True),
    ("ESC", "close-button", True),
    ("NOKE", "escape", False),
    ("NOKE", "alt-f4", True),
    ("NOKE", "close-button", True),
    ("AF4", "escape", False),
    ("AF4", "alt-f4", False),
    ("AF4", "close-button", False),
    ("other", "escape", True),
])
def test_closing_rule(running, rule, source, closes):
    projector = running(close_movie(), rule)
    request(projector, source)
    if closes:
        assert projector.wait(15) == 0, projector.describe()
    else:
        assert still_running(projector), projector.describe()
        assert [w for w in projector.windows() if w["class"] == "TForm1"]


def test_noke_denies_escape_then_alt_f4_closes(running):
    projector = running(close_movie(), "NOKE")
    projector.key(VK_ESCAPE)
    assert still_running(projector), projector.describe()
    projector.key(VK_F4, alt=True)
    assert projector.wait(15) == 0, projector.describe()


@pytest.mark.parametrize("rule", ["ESC", "AF4"])
def test_exit_handler_plays_its_label_and_the_window_stays(running, rule):
    projector = running(close_movie([("setexithandler", '"bye"')]), rule)
    projector.close()
    assert projector.wait_trace(HANDLER, 15), projector.describe()
    assert still_running(projector), projector.describe()


@pytest.mark.parametrize("rule", ["ESC", "NOKE", "AF4"])
def test_exit_from_the_handler_closes_at_once(running, rule):
    projector = running(close_movie([("setexithandler", '"bye"')], handler_exits=True), rule)
    projector.key(VK_F4, alt=True)
    assert projector.wait(15) == 0, projector.describe()
    assert HANDLER in projector.traces()


def test_empty_handler_label_switches_the_handler_off(running):
    projector = running(close_movie([("setexithandler", '"bye"'), ("setexithandler", '""')]))
    projector.close()
    assert projector.wait(15) == 0, projector.describe()
    assert HANDLER not in projector.traces()


def test_fade_out_ends_with_the_window_closed(running):
    lines = {16: "TR1", 17: "125", 20: "FO1", 21: "10"}
    projector = running(close_movie(), "ESC", lines)
    window = projector.wait_window(10, **{"class": "TForm1"})
    assert window["layered"]["alpha"] == 125, window
    projector.key(VK_ESCAPE)
    assert projector.wait(15) == 0, projector.describe()


def taskbar(wininfo) -> dict:
    bars = [w for w in wininfo.windows(visible_only=False) if w["class"] == "Shell_TrayWnd"]
    assert len(bars) == 1, bars
    return bars[0]


@pytest.mark.parametrize("args, end, shown_again", [
    ((), "escape", True),
    (("/s",), "screen-saver-key", False),
], ids=["closed", "terminated"])
def test_taskbar_shown_again_only_when_the_window_closes(running, wininfo, wine_temp_exclusive,
                                                        args, end, shown_again):
    was_visible = taskbar(wininfo)["visible"]
    try:
        commands = [("hidetaskbar", '"true"'), ("keypressexits", "")]
        projector = running(close_movie(commands), args=args)
        assert not taskbar(wininfo)["visible"]
        projector.key(VK_ESCAPE if end == "escape" else VK_A)
        assert projector.wait(15) == 0, projector.describe()
        assert taskbar(wininfo)["visible"] == shown_again
    finally:
        restore = running(close_movie([("hidetaskbar", '"false"' if was_visible else '"true"')]))
        restore.stop()
