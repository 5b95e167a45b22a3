"""Menu commands driven by movies: the menu bar, the host context menu and the tray menu built by
the movie and picked with the mouse and keyboard through the system's input queue; a pick plays
the frame label named by the caption."""

import pytest

from conftest import call
from swfasm import Actions, Movie

READY = "menus: ready"
PLAIN = {"border": "single", "size": "custom", "width": 400, "height": 300,
         "position": "centred", "title": "Menu Test"}
VK_RETURN, VK_DOWN, VK_F10, VK_S = 0x0D, 0x28, 0x79, 0x53


def menu_movie(commands, labels=(), after=None) -> bytes:
    """Frame 1 shows the window; frame 2 runs the commands, traces READY and stops there; each
    label is a frame that traces "picked <label>" and stops."""
    a = Actions()
    for command, args in commands:
        call(a, command, args)
    if after:
        after(a)
    a.trace_text(READY).stop()
    movie = Movie(width=320, height=240, frame_rate=12).frame().frame(a)
    for label in labels:
        movie.frame(Actions().trace_text("picked " + label).stop(), label=label)
    return movie.to_bytes()


@pytest.fixture
def menus(build_projector, start_projector):
    """menus(commands, labels, settings) -> (projector, its main window) once READY is traced."""

    def start(commands, labels=(), settings=None, name="menus", after=None):
        exe = build_projector(menu_movie(commands, labels, after), settings=settings or PLAIN,
                              name=name)
        projector = start_projector(exe)
        assert projector.wait_trace(READY, 30), projector.describe()
        [window] = [w for w in projector.windows() if w["class"] == "TForm1"]
        return projector, window

    return start


def centre(window: dict) -> tuple[int, int]:
    left, top, right, bottom = window["client_screen"]
    return (left + right) // 2, (top + bottom) // 2


def size_of(rect) -> tuple[int, int]:
    return rect[2] - rect[0], rect[3] - rect[1]


def popups(projector) -> list[dict]:
    return [w for w in projector.windows() if w["class"] == "#32768"]


# --- the menu bar ---------------------------------------------------------------------------------

def test_a_pick_in_the_menu_bar_plays_the_caption_without_its_first_ampersand(menus, user_input):
    projector, window = menus(
        [("insertmenuheader", '"File"'), ("insertmenuitem", '"File","Open"'),
         ("insertmenudivider", '"File"'), ("insertmenuitem", '"File","Fish @amp@@amp@ Chips"')],
        labels=["Open", "Fish & Chips", "Fish && Chips"])
    # F10 takes the menu bar, Return opens the header at its first item; Down skips the divider.
    user_input.keys(VK_F10, VK_RETURN, VK_DOWN, VK_RETURN, hwnd=window["hwnd"])
    assert projector.wait_trace("picked Fish & Chips", 20), projector.describe()


def test_the_first_header_grows_the_window_and_keeps_the_movie_area(menus):
    def sizes(a):
        call(a, "getsize", "w1,h1")
        call(a, "insertmenuheader", '"Edit"')
        call(a, "getsize", "w2,h2")
        for name in ("h1", "h2"):
            a.push(name + "=").push(name).get_variable().string_add().trace()

    plain, plain_window = menus([], name="plain")
    projector, window = menus([("insertmenuheader", '"File"')], after=sizes)
    traced = dict(line.split("=", 1) for line in projector.traces() if "=" in line)
    assert window["client"] == plain_window["client"], (window, plain_window)
    grown = size_of(window["rect"])
    assert grown[0] == 400 and grown[1] > 300, window
    assert traced == {"h1": str(grown[1]), "h2": str(grown[1])}, "a second header changes nothing"


# --- the host context menu ------------------------------------------------------------------------

HOST_MENU = dict(PLAIN, **{"right-button": "host-menu"})


@pytest.mark.parametrize("look", [[], [("xpmenu", '"true"')]], ids=["plain", "xpmenu"])
def test_a_right_click_opens_the_context_menu_and_its_access_key_picks(menus, user_input, look):
    projector, window = menus(
        look + [("insertcontextmenuitem", '"Open"'), ("insertcontextmenudivider", ""),
                ("insertcontextmenuitem", '"Save"')],
        labels=["Open", "Save"], settings=HOST_MENU)
    user_input.click(centre(window), "right", hwnd=window["hwnd"])
    assert len(popups(projector)) == 1
    # "S" is the access key the menu gave "Save".
    user_input.keys(VK_S)
    assert projector.wait_trace("picked Save", 20), projector.describe()


def test_a_disabled_context_menu_does_not_open(menus, user_input):
    projector, window = menus([("insertcontextmenuitem", '"Save"'), ("disablecontextmenu", "")],
                              labels=["Save"], settings=HOST_MENU)
    user_input.click(centre(window), "right", hwnd=window["hwnd"])
    assert popups(projector) == []


# --- the tray menu --------------------------------------------------------------------------------

def tray_icons(wininfo) -> list[dict]:
    """The icons of Wine's system tray, left to right."""
    icons = [c for w in wininfo.windows(children=True) if w["class"] == "__winex11_standalone_tray"
             for c in w["children"] if c["class"] == "__winex11_tray_icon" and c["visible"]]
    return sorted(icons, key=lambda c: (c["rect"][1], c["rect"][0]))


def test_a_tray_item_captioned_save_plays_save(menus, user_input, wininfo):
    projector, window = menus([("trayinsertmenuitem", '"Save"')], labels=["Save"],
                              settings=dict(PLAIN, **{"tray-icon": "yes"}))
    # The newest icon is ours: the tray puts it after the others.
    left, top, right, bottom = tray_icons(wininfo)[-1]["rect"]
    user_input.click(((left + right) // 2, (top + bottom) // 2), "right")
    user_input.keys(VK_S)
    assert projector.wait_trace("picked Save", 20), projector.describe()


# --- failures -------------------------------------------------------------------------------------

@pytest.mark.parametrize("command, args, message", [
    ("insertmenuitem", '"Nope","x"', 'There is no item "Nope" in the menu bar.'),
    ("trayremovemenuitem", '"Nope"', 'There is no item "Nope" in the tray menu.'),
])
def test_a_caption_that_matches_nothing_is_reported(build_projector, start_projector, command,
                                                     args, message):
    exe = build_projector(menu_movie([(command, args)]), settings=PLAIN, name="missing")
    projector = start_projector(exe)
    report = projector.press("Error", "Ignore", timeout=30)
    assert report is not None, projector.describe()
    text = "\n".join(c["text"] for c in report["children"])
    assert f"FSCommand: vantrel.{command}" in text and message in text, text
    assert projector.wait_trace(READY, 30), projector.describe()
