"""The bundled demo: its movie is what demo/make_demo.py makes, and the projector that
scripts/demo builds from it starts, reports the start-up variables, retitles its window, draws
its buttons and text field, and answers real clicks on its buttons with what the host says."""

import importlib.util
import re

import pytest

from conftest import REPO, Wine

DEMO = REPO / "demo"


def load_make_demo():
    spec = importlib.util.spec_from_file_location("make_demo", DEMO / "make_demo.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


make_demo = load_make_demo()


def test_committed_demo_movie_is_up_to_date():
    assert (DEMO / "demo.swf").read_bytes() == make_demo.build(), \
        "demo/demo.swf differs from what demo/make_demo.py writes: run it and commit the result"


def test_build_projector_packs_the_movie(build_projector):
    movie = (DEMO / "demo.swf").read_bytes()
    exe = build_projector(movie, settings=(DEMO / "demo.ini").read_text(), name="packed")
    data = exe.read_bytes()
    assert data[:2] == b"MZ"
    assert movie in data


def test_build_projector_reports_the_builders_error(build_projector):
    with pytest.raises(pytest.fail.Exception, match="no-such-key"):
        build_projector((DEMO / "demo.swf").read_bytes(), settings={"no-such-key": "1"})


@pytest.fixture
def demo_run(build_projector, start_projector):
    exe = build_projector((DEMO / "demo.swf").read_bytes(),
                          settings=(DEMO / "demo.ini").read_text(), name="vantrel-demo")
    with start_projector(exe) as running:
        yield running


def test_demo_reports_start_up_variables(demo_run):
    assert demo_run.wait_trace("Vantrel demo: ready"), demo_run.describe()
    values = dict(line.split(" = ", 1) for line in demo_run.traces() if " = " in line)
    assert values["vtp_appdir"].lower() == Wine.windows_path(demo_run.stdout_path.parent).lower()
    assert values["vtp_windows"].lower() == "c:\\windows"
    assert values["vtp_computername"] != ""
    assert "vtp_winverstring" in values


def test_demo_window_takes_the_computer_name_as_title(demo_run):
    assert demo_run.wait_trace("Vantrel demo: ready"), demo_run.describe()
    name = next(line.split(" = ", 1)[1] for line in demo_run.traces()
                if line.startswith("vtp_computername = "))
    window = demo_run.wait_window(title=f"Vantrel demo on {name}")
    assert window is not None, (demo_run.windows(), demo_run.describe())
    left, top, right, bottom = window["client"]
    assert (right - left, bottom - top) == (640, 480)


def player_of(demo_run, wininfo) -> tuple[dict, dict]:
    """The projector's main window and its player child."""
    main = [w for w in wininfo.windows(exe=demo_run.exe, children=True) if w["class"] == "TForm1"]
    assert len(main) == 1, demo_run.describe()
    players = [c for c in main[0]["children"] if c["class"] == "VantrelPlayer"]
    assert len(players) == 1, main
    return main[0], players[0]


def stage_point(player: dict, name: str) -> tuple[int, int]:
    """The screen point at the middle of the demo button of that name (the stage is shown at
    its own size: the window's client area is the movie's)."""
    left, top, _, _ = player["rect"]
    x, y = make_demo.button_place(name)
    return (left + x + make_demo.BUTTON_WIDTH // 2, top + y + make_demo.BUTTON_HEIGHT // 2)


def test_demo_window_shows_its_buttons_and_field(demo_run):
    assert demo_run.wait_trace("Vantrel demo: ready"), demo_run.describe()
    window = demo_run.wait_window(visible=True)
    assert window is not None, demo_run.describe()
    shot = demo_run.capture(window)
    colours = shot.colours()
    button_area = make_demo.BUTTON_WIDTH * make_demo.BUTTON_HEIGHT
    # Four buttons, less their labels; the white field; the background around them.
    assert colours.get(make_demo.BUTTON_COLOUR, 0) > 3 * button_area, sorted(colours.items())[:20]
    assert colours.get(0xFFFFFF, 0) > 560 * 100
    assert colours.get(make_demo.BACKGROUND, 0) > shot.width * shot.height // 3


def test_clicked_buttons_show_what_the_host_answers(demo_run, wininfo, user_input):
    assert demo_run.wait_trace("Vantrel demo: ready"), demo_run.describe()
    name = next(line.split(" = ", 1)[1] for line in demo_run.traces()
                if line.startswith("vtp_computername = "))
    main, player = player_of(demo_run, wininfo)

    user_input.click(stage_point(player, "computer"), hwnd=main["hwnd"])
    shown = re.compile(r"shown: This computer is called (.*)\.$")
    assert demo_run.wait_trace(shown, 15), demo_run.describe()
    said = next(m.group(1) for m in map(shown.match, demo_run.traces()) if m)
    assert said.lower() == name.lower() != ""

    user_input.click(stage_point(player, "file"), hwnd=main["hwnd"])
    round_trip = re.compile(r"shown: Wrote (.*vantrel-demo\.txt) and read back: (.*)$")
    assert demo_run.wait_trace(round_trip, 15), demo_run.describe()
    match = next(m for m in map(round_trip.match, demo_run.traces()) if m)
    assert match.group(2) == "Hello from the Vantrel demo"


def test_the_move_button_moves_the_window(demo_run, wininfo, user_input):
    assert demo_run.wait_trace("Vantrel demo: ready"), demo_run.describe()
    main, player = player_of(demo_run, wininfo)
    user_input.click(stage_point(player, "move"), hwnd=main["hwnd"])
    assert demo_run.wait_trace(re.compile(r"shown: The window moved to -?\d+, -?\d+\.$"), 15), \
        demo_run.describe()
    moved, _ = player_of(demo_run, wininfo)
    assert moved["rect"][0] == main["rect"][0] + 40
    assert moved["rect"][1] == main["rect"][1] + 40
