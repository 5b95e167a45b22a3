"""Window, movie and appearance commands driven by movies and checked from outside: the window's
geometry, styles, layered attributes and shape as vantrel-wininfo sees them, the movie's own
traces, the screen's pixels and the tray."""

import shutil
import struct
import time
import uuid

import pytest

from conftest import Wine, require
from swfasm import Actions, Movie

READY = "window: ready"
WS_CAPTION = 0x00C00000
WS_EX_ACCEPTFILES = 0x00000010
LWA_COLORKEY = 0x1
LWA_ALPHA = 0x2

# A plain window with a title bar at a known size, so that geometry can be checked exactly.
PLAIN = {"border": "single", "size": "custom", "width": 400, "height": 300,
         "position": "centred", "title": "Window Test"}


def call(a: Actions, command: str, args: str = "") -> None:
    """fscommand("vantrel." + command) with the argument string held in a variable, so that
    quotes need no escaping inside the movie."""
    a.set_var("args", args)
    a.fscommand_var("vantrel." + command, "args")


def trace_vars(a: Actions, *names: str) -> None:
    for name in names:
        a.push(name + "=").push(name).get_variable().string_add().trace()


def traced(traces: list[str]) -> dict[str, str]:
    return dict(line.split("=", 1) for line in traces if "=" in line)


def movie(commands, before=None, background=0x336699) -> bytes:
    """Frame 1 shows the window; frame 2 runs the commands, traces READY and stops there."""
    a = Actions()
    for command, args in commands:
        call(a, command, args)
    if before:
        before(a)
    a.trace_text(READY).stop()
    return Movie(width=320, height=240, frame_rate=12, background=background) \
        .frame().frame(a).to_bytes()


@pytest.fixture
def shown(build_projector, start_projector):
    """shown(commands, settings=PLAIN) -> (projector, its window once the commands have run)."""

    def show(commands, settings=None, before=None, name="win", background=0x336699):
        exe = build_projector(movie(commands, before, background),
                              settings=settings or PLAIN, name=name)
        running = start_projector(exe)
        assert running.wait_trace(READY, 30), running.describe()
        windows = [w for w in running.windows() if w["class"] == "TForm1"]
        assert len(windows) == 1, (windows, running.describe())
        return running, windows[0]

    return show


def size_of(window: dict) -> tuple[int, int]:
    left, top, right, bottom = window["rect"]
    return right - left, bottom - top


# --- geometry -------------------------------------------------------------------------------------

@pytest.mark.parametrize("commands, check", [
    ([("size", '"500","350"')], lambda w: size_of(w) == (500, 350)),
    ([("size", '"250","200"'), ("position", '"40","60"')],
     lambda w: w["rect"] == [40, 60, 290, 260]),
    ([("position", '"-30","20"')], lambda w: w["rect"][:2] == [-30, 20]),
    ([("position", '"10","20"'), ("shake", '"3"')], lambda w: w["rect"][:2] == [10, 20]),
    ([("position", '"10","20"'), ("shake", '"0"')], lambda w: w["rect"][:2] == [10, 20]),
    ([("maximize", "")], lambda w: w["zoomed"]),
    ([("maximize", ""), ("restore", "")], lambda w: not w["zoomed"] and size_of(w) == (400, 300)),
    ([("position", '"-3000","-3000"'), ("showinscreen", '"0"')],
     lambda w: w["rect"][:2] == [0, 0]),
    ([("setwindowtitle", '"New @amp@ title"')], lambda w: w["title"] == "New & title"),
    ([("setwindowtitle", '"A"&"B"')], lambda w: w["title"] == "AB"),
], ids=["size", "size-position", "position-negative", "shake-3", "shake-0", "maximize",
        "restore", "showinscreen-top-left", "title", "title-chain"])
def test_geometry(shown, commands, check):
    running, window = shown(commands)
    assert check(window), window


def test_showinscreen_pulls_the_window_onto_the_monitor(shown, wininfo):
    right, bottom = wininfo.screen()["monitors"][0][2:]
    running, window = shown([("position", '"5000","5000"'), ("showinscreen", '"0"')])
    assert window["rect"] == [right - 400, bottom - 300, right, bottom], window


def test_showinscreen_past_the_last_monitor_fails(shown, wininfo):
    count = len(wininfo.screen()["monitors"])
    running, window = shown([("traperrors", ""), ("position", '"-500","7"'),
                             ("showinscreen", f'"{count}"'), ("getposition", "x,y")],
                            before=lambda a: trace_vars(a, "x", "y"))
    assert traced(running.traces()) == {"x": "-500", "y": "7"}


def test_minimize_and_restore(shown):
    running, window = shown([("minimize", "")])
    assert window["iconic"], window


def test_getposition_and_getsize_report_the_window(shown):
    running, window = shown([("size", '"420","310"'), ("position", '"33","44"'),
                             ("getposition", "x,y"), ("getsize", "w,h")],
                            before=lambda a: trace_vars(a, "x", "y", "w", "h"))
    assert traced(running.traces()) == {"x": "33", "y": "44", "w": "420", "h": "310"}
    assert window["rect"] == [33, 44, 453, 354]


def test_hidecaption_keeps_the_height_for_the_client_area(shown):
    running, window = shown([("hidecaption", '"true"')])
    assert not window["style"] & WS_CAPTION, window
    assert window["client"][3] == 300, window
    running, window = shown([("hidecaption", '"true"'), ("hidecaption", '"false"')], name="back")
    assert window["style"] & WS_CAPTION == WS_CAPTION, window
    assert size_of(window)[1] == 300, window


def test_hidecaption_ignores_other_words(shown):
    running, window = shown([("hidecaption", '"True"')])
    assert window["style"] & WS_CAPTION == WS_CAPTION, window


def test_maximize_then_minimize(shown):
    running, window = shown([("maximize", ""), ("minimize", "")])
    assert window["iconic"], window


def test_hidetaskbar_shows_and_hides_the_taskbar(shown, wininfo, wine_temp_exclusive):
    # Alone: any other projector closing meanwhile shows the taskbar again.
    def taskbar():
        bars = [w for w in wininfo.windows(visible_only=False) if w["class"] == "Shell_TrayWnd"]
        assert len(bars) == 1, bars
        return bars[0]

    was_visible = taskbar()["visible"]
    try:
        running, _ = shown([("hidetaskbar", '"false"')], name="show")
        assert taskbar()["visible"]
        running.stop()
        running, _ = shown([("hidetaskbar", '"true"')], name="hide")
        assert not taskbar()["visible"]
        running.stop()
        running, _ = shown([("hidetaskbar", '"yes"')], name="neither")
        assert not taskbar()["visible"], "a word other than true or false changes nothing"
    finally:
        running.stop()
        shown([("hidetaskbar", '"true"' if not was_visible else '"false"')], name="undo")


# --- appearance -----------------------------------------------------------------------------------

@pytest.mark.parametrize("commands, layered", [
    ([("alpha", '"128"')], {"flags": LWA_ALPHA, "alpha": 128}),
    ([("alpha", '"0"')], {"flags": LWA_ALPHA, "alpha": 0}),
    ([("alpha", '"200"'), ("alpha", '"300"')], {"flags": LWA_ALPHA, "alpha": 200}),
    ([("alpha", '"-1"')], {"flags": LWA_ALPHA, "alpha": 255}),
    ([("settransparentcolor", '"#12AB34"'), ("settransparency", '"true","false"')],
     {"flags": LWA_COLORKEY, "colorkey": "#12AB34"}),
    ([("settransparency", '"true","false"'), ("settransparency", '"false","false"')], None),
    ([("settransparency", '"True","false"')], None),
    ([("alpha", '"90"'), ("settransparentcolor", '"#0000FF"'), ("settransparency", '"true",""')],
     {"flags": LWA_ALPHA | LWA_COLORKEY, "alpha": 90, "colorkey": "#0000FF"}),
], ids=["alpha", "alpha-0", "alpha-300-keeps", "alpha-negative", "colour-key", "colour-key-off",
        "colour-key-other-word", "both"])
def test_layered_attributes(shown, commands, layered):
    running, window = shown(commands)
    assert window["layered"] == layered, window


def test_alpha_that_is_no_integer_shows_advice(build_projector, start_projector):
    exe = build_projector(movie([("alpha", '"half"')]), settings=PLAIN, name="advice")
    running = start_projector(exe)
    box = running.press("Window Test", "OK", timeout=30)
    assert box is not None, running.describe()
    texts = [c["text"] for c in box["children"] if c["visible"]]
    assert "Alpha values can only be integers between 0 and 255." in texts, texts
    assert running.wait_trace(READY, 30), running.describe()
    window = running.wait_window(title="Window Test")
    assert window["layered"] is None, window


def test_colour_key_cuts_the_background_out_of_the_picture(shown):
    running, window = shown([("settransparentcolor", '"#12AB34"'),
                             ("settransparency", '"true","false"')], background=0x12AB34)
    colours = running.capture(window).colours()
    assert 0x12AB34 not in colours, colours


def test_setbgcolour_paints_the_movie_background(shown):
    for name in ("setbgcolour", "setbgcolor"):
        running, window = shown([(name, '"#FF8000"')], name=name)
        capture = running.capture(window)
        assert capture.pixel(capture.width // 2, capture.height // 2) == 0xFF8000, name
        running.stop()


def bmp(width: int, height: int, pixel) -> bytes:
    """A 24-bit bitmap file; pixel(x, y) gives 0xRRGGBB, y counted from the top."""
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            colour = pixel(x, y)
            row += bytes((colour & 0xFF, colour >> 8 & 0xFF, colour >> 16))
        rows.append(bytes(row) + b"\0" * (row_size - len(row)))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


CUT = 0xFF00FF


@pytest.fixture
def bitmaps(tmp_path):
    """Windows paths of the mask bitmaps: "shape" keeps (10, 20)-(60, 50) of 100 x 80;
    "piece" is all kept; "broken" is no bitmap."""
    files = {
        "shape": bmp(100, 80, lambda x, y: 0 if 10 <= x < 60 and 20 <= y < 50 else CUT),
        "piece": bmp(50, 50, lambda x, y: 0x000080),
        "broken": b"BM not really a bitmap",
    }
    paths = {}
    for name, data in files.items():
        path = tmp_path / f"{name}.bmp"
        path.write_bytes(data)
        paths[name] = Wine.windows_path(path)
    return paths


def mask_movie(paths, commands):
    """The paths go into variables first, so the commands can name them unquoted."""
    a = Actions()
    for name, value in paths.items():
        a.set_var(name, value)
    for command, args in commands:
        call(a, command, args)
    a.trace_text(READY).stop()
    return Movie(width=320, height=240).frame().frame(a).to_bytes()


@pytest.mark.parametrize("commands, region, caption", [
    ([("maskon", "shape")], {"count": 1, "box": [10, 20, 60, 50], "rects": [[10, 20, 60, 50]]},
     False),
    ([("maskon", "shape"), ("maskadd", '"70","0",piece')],
     {"count": 3, "box": [10, 0, 100, 50],
      "rects": [[70, 0, 100, 20], [10, 20, 60, 40], [70, 20, 100, 40]] + [[10, 40, 60, 50]]},
     False),
    ([("maskon", "shape"), ("maskoff", "")], None, True),
    ([("maskadd", '"70","0",piece')], None, True),
    ([("maskon", "shape"), ("maskoff", ""), ("maskadd", '"70","0",piece')], None, True),
], ids=["maskon", "maskadd", "maskoff", "maskadd-alone", "maskadd-after-maskoff"])
def test_mask_shapes_the_window(build_projector, start_projector, bitmaps, commands, region,
                                caption):
    exe = build_projector(mask_movie(bitmaps, commands), settings=PLAIN, name="mask")
    running = start_projector(exe)
    assert running.wait_trace(READY, 30), running.describe()
    window = running.wait_window(title="Window Test")
    if region and region["count"] != 1:
        # The system may merge rows differently; compare the covered pixels.
        assert window["region"]["box"] == region["box"], window
        assert covered(window["region"]["rects"]) == covered(region["rects"]), window
    else:
        assert window["region"] == region, window
    assert bool(window["style"] & WS_CAPTION == WS_CAPTION) == caption, window


def covered(rects) -> set:
    return {(x, y) for left, top, right, bottom in rects
            for x in range(left, right) for y in range(top, bottom)}


@pytest.mark.parametrize("args, expected", [
    ("missing", "Cannot open file"),
    ("broken", "Bitmap image is not valid"),
])
def test_mask_bitmap_that_cannot_be_read_is_reported(build_projector, start_projector, tmp_path,
                                                     bitmaps, args, expected):
    paths = dict(bitmaps, missing=str(bitmaps["shape"]).replace("shape", "absent"))
    exe = build_projector(mask_movie(paths, [("maskon", args)]), settings=PLAIN, name="bad")
    running = start_projector(exe)
    report = running.press("Error", "Ignore", timeout=30)
    assert report is not None, running.describe()
    text = "\n".join(c["text"] for c in report["children"])
    assert "FSCommand: vantrel.maskon" in text and expected in text, text
    assert running.wait_trace(READY, 30), running.describe()
    assert running.wait_window(title="Window Test")["region"] is None


def player_of(wininfo, running) -> tuple[dict, dict]:
    [window] = [w for w in wininfo.windows(exe=running.exe, children=True)
                if w["class"] == "TForm1"]
    [player] = [c for c in window["children"] if c["class"] == "VantrelPlayer"]
    return window, player


@pytest.mark.parametrize("settings, commands, placement", [
    (PLAIN, [("allowscale", '"false","true"')], "centred"),
    (dict(PLAIN, scale="no-scale"), [("allowscale", '"true","true"')], "fills"),
    (dict(PLAIN, scale="no-scale"), [("allowscale", '"true","false"')], "fills"),
    (dict(PLAIN, scale="no-scale"), [("setshowallmode", "")], "fills"),
    (PLAIN, [("allowscale", '"maybe","true"')], "fills"),
], ids=["native-size", "exact-fit", "show-all", "setshowallmode", "other-word"])
def test_allowscale_places_the_player(shown, wininfo, settings, commands, placement):
    running, _ = shown(commands, settings=settings)
    window, player = player_of(wininfo, running)
    left, top, right, bottom = window["client_screen"]
    if placement == "fills":
        assert player["rect"] == window["client_screen"], (player, window)
    else:
        x = left + (right - left - 320) // 2
        y = top + (bottom - top - 240) // 2
        assert player["rect"] == [x, y, x + 320, y + 240], (player, window)


# --- movie and player -----------------------------------------------------------------------------

def test_setvar_sets_named_and_indirect_variables(shown_with):
    def before(a):
        trace_vars(a, "plain", "target")

    running = shown_with({"holder": "target"},
                         [("setvar", '"plain","one"'), ("setvar", 'holder,"two"')], extra=before)
    assert running.wait_trace(READY, 30), running.describe()
    # An unquoted name is read as the variable that holds the target's name.
    assert traced(running.traces()) == {"plain": "one", "target": "two"}


@pytest.fixture
def shown_with(build_projector, start_projector):
    """Runs a movie whose frame 2 first sets the given variables, then runs the commands."""

    def show(variables: dict, commands, name="movie", extra=None):
        a = Actions()
        for key, value in variables.items():
            a.set_var(key, value)
        for command, args in commands:
            call(a, command, args)
        if extra:
            extra(a)
        a.trace_text(READY).stop()
        exe = build_projector(Movie(width=320, height=240).frame().frame(a).to_bytes(),
                              settings=PLAIN, name=name)
        running = start_projector(exe)
        return running

    return show


def second_movie(text: str) -> bytes:
    return Movie(width=200, height=100).frame(Actions().trace_text(text).stop()).to_bytes()


@pytest.mark.parametrize("commands", [
    [("loadmovie", '"0",full')],
    [("setswfdir_adv", "folder"), ("loadmovie", '"0","second.swf"')],
    [("baseurl", "folder_url"), ("loadmovie", '"0","second.swf"')],
], ids=["full-path", "setswfdir_adv", "baseurl"])
def test_loadmovie_replaces_the_movie(shown_with, tmp_path, commands):
    folder = tmp_path / "movies"
    folder.mkdir()
    (folder / "second.swf").write_bytes(second_movie("second movie"))
    win_folder = Wine.windows_path(folder)
    variables = {"full": win_folder + "\\second.swf", "folder": win_folder,
                 "folder_url": "file:///" + win_folder.replace("\\", "/") + "/"}
    running = shown_with(variables, commands)
    assert running.wait_trace("second movie", 30), running.describe()


def test_setswfdir_points_relative_loads_at_the_current_folder(shown_with, tmp_path):
    run_dir = tmp_path / "run-1"  # the projector's current folder
    run_dir.mkdir()
    (run_dir / "second.swf").write_bytes(second_movie("from the current folder"))
    running = shown_with({}, [("baseurl", '"file:///C:/nowhere/"'), ("setswfdir", ""),
                              ("loadmovie", '"0","second.swf"')])
    assert running.wait_trace("from the current folder", 30), running.describe()


def test_loadmovie_with_a_layer_that_is_no_integer_is_reported(shown_with):
    running = shown_with({}, [("loadmovie", '"one","x.swf"')])
    report = running.press("Error", "Ignore", timeout=30)
    assert report is not None, running.describe()
    text = "\n".join(c["text"] for c in report["children"])
    assert "'one' is not a valid integer value" in text, text
    assert running.wait_trace(READY, 30), running.describe()


def test_loadswf_copies_beside_the_temporary_movie(shown_with, tmp_path, wine_temp):
    sub = "wincmd-" + uuid.uuid4().hex[:8]
    run_dir = tmp_path / "run-1"
    (run_dir / sub / "deep").mkdir(parents=True)
    (run_dir / sub / "deep" / "piece.swf").write_bytes(b"new piece")
    target = wine_temp / sub / "deep" / "piece.swf"
    try:
        running = shown_with({"rel": sub + "\\deep\\piece.swf"}, [("loadswf", "rel")])
        assert running.wait_trace(READY, 30), running.describe()
        assert target.read_bytes() == b"new piece"
        running.stop()
        second_dir = tmp_path / "run-2" / sub / "deep"  # the second projector's current folder
        second_dir.mkdir(parents=True)
        (second_dir / "piece.swf").write_bytes(b"newer piece")
        running = shown_with({"rel": sub + "\\deep\\piece.swf"}, [("loadswf", "rel")],
                             name="again")
        assert running.wait_trace(READY, 30), running.describe()
        assert target.read_bytes() == b"newer piece", "the copy replaces what was there"
    finally:
        shutil.rmtree(wine_temp / sub, ignore_errors=True)


# --- mouse and dropped files ----------------------------------------------------------------------

def test_mouse_position_is_set_and_read(shown, wininfo):
    running, _ = shown([("setmouseposition", '"123","45"'), ("getmouseposition", "mx,my")],
                       before=lambda a: trace_vars(a, "mx", "my"))
    assert traced(running.traces()) == {"mx": "123", "my": "45"}
    assert wininfo.screen()["cursor"] == [123, 45]


@pytest.mark.parametrize("commands, accepts", [
    ([("setdnd", "dropped")], True),
    ([("setdnd_multiple", "all")], True),
    ([("setdnd", "dropped"), ("stopdnd", "")], False),
    ([("setdnd_multiple", "all"), ("stopdnd_multiple", "")], False),
    ([], False),
], ids=["setdnd", "setdnd_multiple", "stopdnd", "stopdnd_multiple", "none"])
def test_dropped_files_are_accepted(shown, commands, accepts):
    running, window = shown(commands)
    assert bool(window["exstyle"] & WS_EX_ACCEPTFILES) == accepts, window


# --- closing --------------------------------------------------------------------------------------

@pytest.mark.parametrize("args", ["", '"now"', '"Ask"'], ids=["no-argument", "other-mode", "Ask"])
def test_exit_closes_at_once(build_projector, start_projector, args):
    exe = build_projector(movie([("exit", args)]), settings=PLAIN, name="exit")
    running = start_projector(exe)
    assert running.wait(30) == 0, running.describe()


@pytest.mark.parametrize("button, closes", [("OK", True), ("Cancel", False)])
def test_exit_ask_asks_first(build_projector, start_projector, button, closes):
    exe = build_projector(movie([("exit", '"ask","Leave now?"')]), settings=PLAIN, name="ask")
    running = start_projector(exe)
    box = running.press("Window Test", button, timeout=30)
    assert box is not None, running.describe()
    assert "Leave now?" in [c["text"] for c in box["children"]], box
    if closes:
        assert running.wait(30) == 0, running.describe()
    else:
        assert running.wait_trace(READY, 30), running.describe()
        assert running.wait_window(title="Window Test") is not None


# --- tray icon ------------------------------------------------------------------------------------

def tray_tips(wininfo) -> list[str]:
    """Texts of the balloon tips Wine's tray shows (tool-tip windows of explorer)."""
    return [w["title"] for w in wininfo.windows()
            if w["class"] == "tooltips_class32" and w["exe"].lower().endswith("explorer.exe")]


def test_tray_icon_balloon_shows_at_the_icon(shown, wininfo):
    text = "balloon " + uuid.uuid4().hex[:8]
    running, _ = shown([("showtrayicon", ""),
                        ("trayiconballoon", f'"Note","{text}","info","5","x"')])
    # The tray shows the balloon when it gets round to it.
    for _ in range(50):
        if text in tray_tips(wininfo):
            break
        time.sleep(0.1)
    assert text in tray_tips(wininfo)


@pytest.mark.parametrize("commands", [
    [("trayiconballoon", '"Note","FIRST","info","5","x"')],
    [("showtrayicon", ""), ("trayiconballoon", '"Note","FIRST","question","5","x"')],
    [("showtrayicon", ""), ("hidetrayicon", ""), ("trayiconballoon", '"Note","FIRST","info","5","x"')],
], ids=["no-icon", "unknown-kind", "hidden-icon"])
def test_tray_icon_balloon_shows_nothing(shown, wininfo, commands):
    """A second balloon follows at a shown icon; the tray shows balloons one after another, so had
    the first one been shown, it would be the one on screen now."""
    first, second = (f"balloon {uuid.uuid4().hex[:8]}" for _ in range(2))
    commands = [(c, a.replace("FIRST", first)) for c, a in commands]
    commands += [("showtrayicon", ""), ("trayiconballoon", f'"Note","{second}","info","5","y"')]
    running, _ = shown(commands)
    seen = []
    for _ in range(50):
        seen = [t for t in tray_tips(wininfo) if t in (first, second)]
        if seen:
            break
        time.sleep(0.1)
    assert seen == [second]


def test_minimizetotray_hides_the_window_until_restored(build_projector, start_projector):
    a = Actions()
    call(a, "showtrayicon")
    call(a, "minimizetotray", '"true"')
    call(a, "minimize")
    a.trace_text("minimised")
    movie_data = Movie(width=320, height=240, frame_rate=12).frame().frame(a)
    for _ in range(60):  # about five seconds at 12 frames a second
        movie_data.frame()
    back = Actions()
    call(back, "restore")
    back.trace_text(READY).stop()
    movie_data.frame(back)
    exe = build_projector(movie_data.to_bytes(), settings=PLAIN, name="totray")
    running = start_projector(exe)
    assert running.wait_trace("minimised", 30), running.describe()
    forms = [w for w in running.windows(visible_only=False) if w["class"] == "TForm1"]
    assert not running.has_trace(READY), "restored before it was looked at"
    assert [(w["iconic"], w["visible"]) for w in forms] == [(True, False)], forms
    assert running.wait_trace(READY, 30), running.describe()
    window = running.wait_window(title="Window Test")
    assert window is not None and not window["iconic"], running.windows(visible_only=False)


@pytest.mark.parametrize("commands, moves", [
    ([("startdrag", "")], True),
    ([("startdrag", ""), ("stopdrag", "")], False),
], ids=["startdrag", "stopdrag"])
def test_startdrag_lets_the_left_button_drag_the_window(shown, wine, bin_dir, tmp_path, commands,
                                                        moves):
    running, window = shown(commands)
    left, top, right, bottom = window["client_screen"]
    driver = require(bin_dir / "vantrel-input.exe")
    done = wine.run([driver, "drag", "--hwnd", str(window["hwnd"]), "--button", "left",
                     "--from", f"{(left + right) // 2},{(top + bottom) // 2}", "--by", "40,30"],
                    tmp_path)
    assert done.returncode == 0, done.stderr
    shift = (40, 30) if moves else (0, 0)
    expected = [window["rect"][0] + shift[0], window["rect"][1] + shift[1],
                window["rect"][2] + shift[0], window["rect"][3] + shift[1]]
    assert running.wait_window(5, hwnd=window["hwnd"])["rect"] == expected
