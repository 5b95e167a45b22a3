"""Dialog commands driven by movies: message boxes, the file dialog, the folder picker and the tips
box found, filled and pressed from outside as a user would; status bars; and the remote-control
server answering while a dialog is open."""

import shutil
import socket
import uuid

import pytest

from conftest import Wine, call
from loopback import free_port
from swfasm import Actions, Movie

READY = "dialogs: ready"
TITLE = "Dialog Test"
PLAIN = {"border": "single", "size": "custom", "width": 400, "height": 300,
         "position": "centred", "title": TITLE}
FILE_NAME_BOX = 0x47C  # cmb13, the file dialog's name field
FILE_TYPE_BOX = 0x470  # cmb1
FILE_TYPE_LABEL = 0x441  # stc2


def dialog_movie(commands, results=(), variables=None) -> bytes:
    """Frame 1 shows the window; frame 2 sets the variables, runs the commands, traces
    "name=value" of each result and READY, and stops."""
    a = Actions()
    for name, value in (variables or {}).items():
        a.set_var(name, value)
    for command, args in commands:
        call(a, command, args)
    for name in results:
        a.push(name + "=").push(name).get_variable().string_add().trace()
    a.trace_text(READY).stop()
    return Movie(width=320, height=240, frame_rate=12).frame().frame(a).to_bytes()


@pytest.fixture
def dialogs(build_projector, start_projector):
    """dialogs(commands, results, variables, settings) -> the running projector."""

    def start(commands, results=(), variables=None, settings=None, name="dialogs"):
        exe = build_projector(dialog_movie(commands, results, variables),
                              settings=settings or PLAIN, name=name)
        return start_projector(exe)

    return start


def finished(projector) -> dict[str, str]:
    assert projector.wait_trace(READY, 30), projector.describe()
    return dict(line.split("=", 1) for line in projector.traces() if "=" in line)


def texts(dialog: dict) -> list[str]:
    return [c["text"] for c in dialog["children"] if c["visible"]]


# --- message boxes --------------------------------------------------------------------------------

@pytest.mark.parametrize("kind, caption, button, result", [
    ("confirm", "Confirm", "Cancel", "false"),
    ("empty", TITLE, "OK", "true"),
])
def test_prompt_adv_tells_which_button_was_pressed(dialogs, kind, caption, button, result):
    projector = dialogs([("prompt_adv", f'"Go on?","{kind}",answer')], results=["answer"])
    box = projector.press(caption, button, timeout=30)
    assert box is not None and "Go on?" in texts(box), projector.describe()
    assert finished(projector) == {"answer": result}


# --- the file dialog ------------------------------------------------------------------------------

FILE_SETTINGS = [("browsefiletitle", '"Pick a report"'), ("browsefiledir", "folder"),
                 ("browsefile_filterlist", '"Reports|*.rpt;*.txt|All files|*.*"'),
                 ("browsefile_buttontext", '"Take"'), ("browsefile_filtertext", '"Kinds:"')]


def test_browsefile_gives_the_chosen_file(dialogs, tmp_path):
    (tmp_path / "q1.rpt").write_text("report")
    projector = dialogs(FILE_SETTINGS + [("browsefile", "chosen")], results=["chosen"],
                        variables={"folder": Wine.windows_path(tmp_path)})
    dialog = projector.fill("Pick a report", FILE_NAME_BOX, "q1.rpt", timeout=30)
    assert dialog is not None, projector.describe()
    controls = {c["id"]: c for c in dialog["children"]}
    assert controls[FILE_TYPE_BOX]["items"] == ["Reports", "All files"]
    assert controls[FILE_TYPE_LABEL]["text"] == "Kinds:"
    assert projector.press("Pick a report", "Take") is not None
    assert finished(projector) == {"chosen": Wine.windows_path(tmp_path / "q1.rpt")}


def test_browsefile_cancelled_gives_the_empty_text_and_keeps_its_settings(dialogs, tmp_path):
    projector = dialogs(FILE_SETTINGS + [("browsefile", "first"), ("browsefile", "second")],
                        results=["first", "second"],
                        variables={"folder": Wine.windows_path(tmp_path)})
    for _ in range(2):
        assert projector.press("Pick a report", "Cancel", timeout=30) is not None, \
            projector.describe()
    assert finished(projector) == {"first": "", "second": ""}


def test_a_current_folder_that_cannot_be_restored_fails_after_the_result(dialogs, tmp_path):
    gone = tmp_path / "gone"
    gone.mkdir()
    projector = dialogs([("changedir", "gone"), ("browsefile", "chosen")], results=["chosen"],
                        variables={"gone": Wine.windows_path(gone)})
    assert projector.wait_window(30, title="Open") is not None, projector.describe()
    # The folder goes while the dialog is open (Linux lets it go though the program is in it).
    gone.rmdir()
    assert projector.press("Open", "Cancel") is not None
    report = projector.press("Error", "Ignore", timeout=30)
    assert report is not None, projector.describe()
    assert any(f"cannot change to {Wine.windows_path(gone)}" in text for text in texts(report))
    assert finished(projector) == {"chosen": ""}


# --- the folder picker ----------------------------------------------------------------------------

PICKER = "Browse for Folder"


@pytest.fixture
def drive_c_folder(wine):
    """A new folder on drive C: as (Linux path, Windows path): this Wine's picker finds folders
    given by a path on C: only."""
    name = f"picker-{uuid.uuid4().hex[:8]}"
    folder = wine.prefix / "drive_c" / name
    folder.mkdir()
    yield folder, "C:\\" + name
    shutil.rmtree(folder, ignore_errors=True)


def test_the_folder_picker_gives_the_chosen_folder_and_opens_there_again(dialogs, drive_c_folder):
    folder, start = drive_c_folder
    projector = dialogs([("browsefolderdir", "start,first"), ("browsefolder", "second"),
                         ("browsefolder", "third")], results=["first", "second", "third"],
                        variables={"start": start})
    # OK takes the folder the picker shows selected: the start folder, then the one chosen last.
    for button in ("OK", "OK", "Cancel"):
        assert projector.press(PICKER, button, timeout=30) is not None, projector.describe()
    assert finished(projector) == {"first": start, "second": start, "third": ""}


# --- the tips box ---------------------------------------------------------------------------------

def test_showtips_reads_back_its_check_box(dialogs):
    projector = dialogs([("showtips", '"one;two;three",first'), ("showtips", '"x",second')],
                        results=["first", "second"])
    box = projector.press("Tips and Tricks", "Next Tip", timeout=30)
    assert box is not None, projector.describe()
    assert "Did you know..." in texts(box) and "one" in texts(box)
    [check] = [c for c in box["children"] if c["text"] == "&Show Tips on startup"]
    assert check["checked"]
    assert projector.press("Tips and Tricks", "Show Tips on startup") is not None
    box = projector.press("Tips and Tricks", "Close")
    assert "two" in texts(box)
    box = projector.press("Tips and Tricks", "Close", timeout=30)
    [check] = [c for c in box["children"] if c["text"] == "&Show Tips on startup"]
    assert not check["checked"], "the box keeps its check box's state"
    assert finished(projector) == {"first": "false", "second": "false"}


# --- status bars ----------------------------------------------------------------------------------

def test_two_status_bars_shrink_the_movie_area_and_the_window_keeps_its_size(dialogs, wininfo):
    projector = dialogs([("statusbar", ""), ("statusbartext", '"first"'), ("statusbar", ""),
                         ("statusbartext", '"second"')])
    finished(projector)
    [window] = [w for w in wininfo.windows(exe=projector.exe, children=True)
                if w["class"] == "TForm1"]
    assert window["rect"][2] - window["rect"][0] == 400
    assert window["rect"][3] - window["rect"][1] == 300
    [player] = [c for c in window["children"] if c["class"] == "VantrelPlayer"]
    bars = sorted((c["rect"] for c in window["children"] if c["class"] == "msctls_statusbar32"),
                  key=lambda r: r[1])
    left, top, right, bottom = window["client_screen"]
    assert len(bars) == 2, window
    assert player["rect"] == [left, top, right, bars[0][1]], (player, bars)
    assert bars[0][3] == bars[1][1] and bars[1][3] == bottom, bars
    assert all(b[0] == left and b[2] == right and b[3] > b[1] for b in bars), bars


def test_statusbartext_before_any_status_bar_is_reported(dialogs):
    projector = dialogs([("statusbartext", '"early"')])
    report = projector.press("Error", "Ignore", timeout=30)
    assert report is not None, projector.describe()
    assert any("There is no status bar yet" in text for text in texts(report)), report
    finished(projector)


# --- the main thread while a dialog is open -------------------------------------------------------


def test_the_remote_control_server_answers_while_a_message_box_is_open(dialogs):
    port = free_port()
    projector = dialogs([("starthttp", f'"{port}"'), ("prompt", '"Waiting"')],
                        variables={"score": "12"})
    assert projector.wait_window(30, **{"class": "#32770"}) is not None, projector.describe()
    with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
        s.sendall(b"GET /?get&score HTTP/1.0\r\n\r\n")
        answer = b"".join(iter(lambda: s.recv(65536), b""))
    assert answer == b"12\r\n"
    assert not projector.has_trace(READY), "answered while the box was open"
    assert projector.press(TITLE, "OK") is not None
    finished(projector)
