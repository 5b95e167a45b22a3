"""The standard Flash projector's own fscommands, which movies made for it call without the
"vantrel." prefix: quit, fullscreen (and Escape leaving it), exec confined to the "fscommand"
folder beside the projector, and the setting that switches them off."""

import time

import pytest

from conftest import Wine
from driven_movie import start_client
from swfasm import Actions, Movie

STILL_RUNNING = "standard: still running"
WS_CAPTION = 0x00C00000
VK_ESCAPE = 27


def quit_movie(command: str) -> Movie:
    """Frame 1 calls the command; a second later the movie says it still runs."""
    movie = Movie(width=320, height=240, frame_rate=12)
    movie.frame(Actions().fscommand(command, ""))
    for _ in range(11):
        movie.frame()
    movie.frame(Actions().trace_text(STILL_RUNNING).stop())
    return movie


@pytest.mark.parametrize("command, settings, closes", [
    ("quit", None, True),
    ("QUIT", None, True),
    ("quit", {"standard-commands": "no"}, False),
    # The prefixed name is a command of its own, and there is no "vantrel.quit".
    ("vantrel.quit", None, False),
])
def test_quit_closes_as_exit_does(run_movie, command, settings, closes):
    result = run_movie(quit_movie(command), settings=settings, until_trace=STILL_RUNNING)
    assert result.ended_by == ("exit" if closes else "trace"), result
    if closes:
        assert result.exit_code == 0, result


def main_window(projector) -> dict:
    windows = [w for w in projector.windows() if w["class"] == "TForm1"]
    assert len(windows) == 1, projector.describe()
    return windows[0]


def monitor_of(wininfo, rect) -> list:
    for monitor in wininfo.screen()["monitors"]:
        if monitor[0] <= rect[0] < monitor[2] and monitor[1] <= rect[1] < monitor[3]:
            return monitor
    raise AssertionError(f"no monitor holds {rect}")


def wait_for(condition, what, timeout: float = 20.0):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        assert time.monotonic() < deadline, what
        time.sleep(0.1)


@pytest.fixture
def windowed(build_projector, start_projector, wine, tmp_path):
    labels = {"full": ("fullscreen", "true"), "windowed": ("fullscreen", "FALSE"),
              "trap": ("trapallkeys", "true"), "free": ("trapallkeys", "false")}
    settings = {"border": "single", "size": "custom", "width": 400, "height": 300,
                "position": "custom", "left": 40, "top": 50}
    return start_client(build_projector, start_projector, wine, tmp_path / "files", labels,
                        "fullscreen", prefix="", settings=settings)


def test_fullscreen_covers_the_monitor_and_gives_the_window_back(windowed, wininfo):
    projector = windowed.projector
    before = main_window(projector)
    assert before["style"] & WS_CAPTION, before
    windowed.run("full")
    full = main_window(projector)
    assert full["rect"] == monitor_of(wininfo, before["rect"]), full
    assert not full["style"] & WS_CAPTION, full
    assert full["client"][2:] == [full["rect"][2] - full["rect"][0],
                                  full["rect"][3] - full["rect"][1]], full

    windowed.run("windowed")
    after = main_window(projector)
    assert after["rect"] == before["rect"], after
    assert after["style"] == before["style"], after


def test_escape_leaves_full_screen_unless_all_keys_are_trapped(windowed, wininfo):
    projector = windowed.projector
    before = main_window(projector)
    full_rect = monitor_of(wininfo, before["rect"])

    windowed.run("trap")
    windowed.run("full")
    projector.key(VK_ESCAPE)
    # Escape reached the movie: the window stays full screen and open.
    assert projector.wait(2) is None, projector.describe()
    assert main_window(projector)["rect"] == full_rect

    windowed.run("free")
    projector.key(VK_ESCAPE)
    wait_for(lambda: main_window(projector)["rect"] == before["rect"],
             "Escape gave the window back")
    assert projector.wait(2) is None, "Escape in full screen only leaves full screen"


def bat_writing(marker) -> bytes:
    return f'@echo off\r\necho ran> "{Wine.windows_path(marker)}"\r\n'.encode()


def test_exec_starts_only_programs_of_the_fscommand_folder(build_projector, start_projector,
                                                          wine, tmp_path):
    # The projector is built into tmp_path: its fscommand folder is beside it.
    folder = tmp_path / "fscommand"
    folder.mkdir()
    (folder / "inside.bat").write_bytes(bat_writing(tmp_path / "inside.txt"))
    outside = tmp_path / "outside.bat"
    outside.write_bytes(bat_writing(tmp_path / "outside.txt"))
    labels = {"absolute": ("exec", wine.windows_path(outside)),
              "up": ("exec", "..\\outside.bat"),
              "dots": ("exec", "..outside.bat"),
              "allowed": ("exec", "inside.bat")}
    client = start_client(build_projector, start_projector, wine, tmp_path / "files", labels,
                          "exec", prefix="")

    for label in ("absolute", "up", "dots"):
        report = client.run(label, error_button=True)
        assert report is not None and "exec refuses" in str(report), (label, report)
    client.run("allowed")
    wait_for(lambda: (tmp_path / "inside.txt").exists(), "the fscommand program ran")
    # The refused programs were asked for before the allowed one, which has run by now.
    assert not (tmp_path / "outside.txt").exists()
