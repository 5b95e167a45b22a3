"""The bundled demo: its movie is what demo/make_demo.py makes, and the projector that
scripts/demo builds from it starts, reports the start-up variables and retitles its window."""

import importlib.util

import pytest

from conftest import REPO, Wine

DEMO = REPO / "demo"


def load_make_demo():
    spec = importlib.util.spec_from_file_location("make_demo", DEMO / "make_demo.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def test_committed_demo_movie_is_up_to_date():
    assert (DEMO / "demo.swf").read_bytes() == load_make_demo().build(), \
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


def test_demo_window_shows_the_movie_background(demo_run):
    assert demo_run.wait_trace("Vantrel demo: ready"), demo_run.describe()
    window = demo_run.wait_window(visible=True)
    assert window is not None, demo_run.describe()
    shot = demo_run.capture(window)
    assert shot.colours() == {0x1E4D7A: shot.width * shot.height}
