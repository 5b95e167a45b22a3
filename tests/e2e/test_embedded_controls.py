"""Controls laid over the movie: the media players, the web browser and any ActiveX object.

The Windows Media Player 6.4, QuickTime and RealPlayer controls cannot be installed here, so a
stand-in COM server (tests/support/stand_in_control, vantrel-stand-in-control.dll) is registered
in the test prefix under their class ids and under programmatic identifiers of its own. It
answers any member name, reports every call it receives as a debug string "stand-in N: ..." (N
counts its objects), and shows a child window of class "VantrelStandIn" where it is placed.

Wine's WebBrowser control creates and navigates but has no HTML engine, so it never loads a
page: the browser is tested against it for what it can do, and against the same stand-in
registered for a test under the WebBrowser class id, which reads the file an address names as
its page, loads it while its window's messages are processed and saves it through its
document."""

import re
import uuid

import pytest

from conftest import Wine
from swfasm import Actions, Movie

READY = "controls: ready"
PLAYER_CLASS = "VantrelPlayer"
STAND_IN_CLASS = "VantrelStandIn"
SETTINGS = {"border": "none", "size": "custom", "width": 400, "height": 300,
            "position": "centred", "title": "Controls"}

WMP = "{22D6F312-B0F6-11D0-94AB-0080C74C7E95}"
WEB_BROWSER = "{8856F961-340A-11D0-A96B-00C04FD705A2}"
SHELL_UI_HELPER = "{64AB4BB7-111E-11D1-8F79-00C04FC2FBE1}"
QUICKTIME = "{02BF25D5-8C17-4B23-BC80-D3488ABDDC6B}"
REAL = "{CFCDAA03-8BE4-11CF-B84B-0020AFBBCCFA}"
# The stand-in's own classes for the ActiveX commands: a plain one with three verbs, and one
# whose every automation call fails.
GENERIC = "{3F0E6A12-4C2B-4E51-9A7D-2B61C0D4E8A1}"
THROWING = "{3F0E6A13-4C2B-4E51-9A7D-2B61C0D4E8A1}"
PROG_IDS = {"Vantrel.StandIn": GENERIC, "Vantrel.StandInThrows": THROWING}
# Verb numbers listed for GENERIC: index 1 of the list is verb 7, index 2 verb 9.
VERBS = (0, 7, 9)


def call(a: Actions, command: str, args: str = "") -> None:
    a.set_var("args", args)
    a.fscommand_var("vantrel." + command, "args")


def trace_vars(a: Actions, *names: str) -> None:
    for name in names:
        a.push(name + "=").push(name).get_variable().string_add().trace()


def movie(commands, traced=()) -> bytes:
    """Frame 1 shows the window; frame 2 runs the commands, traces the variables, then READY."""
    a = Actions()
    for command, args in commands:
        call(a, command, args)
    trace_vars(a, *traced)
    a.trace_text(READY).stop()
    return Movie(width=400, height=300, frame_rate=12).frame().frame(a).to_bytes()


def _reg_file(path, lines) -> str:
    path.write_text("Windows Registry Editor Version 5.00\r\n\r\n" + "\r\n".join(lines) + "\r\n",
                    encoding="utf-16")
    return Wine.windows_path(path)


@pytest.fixture
def stand_ins(wine, bin_dir, tmp_path):
    """Registers the stand-in under the players' class ids and its own identifiers; `throwing`
    names class ids whose objects fail every automation call."""
    registered = []

    def register(throwing=()):
        dll = Wine.windows_path(bin_dir / "vantrel-stand-in-control.dll").replace("\\", "\\\\")
        classes = "HKEY_LOCAL_MACHINE\\Software\\Classes"
        lines = []
        for clsid in (WMP, QUICKTIME, REAL, GENERIC, THROWING):
            key = f"{classes}\\CLSID\\{clsid}"
            lines += [f"[{key}\\InprocServer32]", f'@="{dll}"', '"ThreadingModel"="Apartment"']
            if clsid in throwing or clsid == THROWING:
                lines.append(f"[{key}\\Throws]")
            registered.append(f"{key}")
        for number in VERBS:
            lines += [f"[{classes}\\CLSID\\{GENERIC}\\Verb\\{number}]", f'@="Verb{number},0,2"']
        for prog_id, clsid in PROG_IDS.items():
            lines += [f"[{classes}\\{prog_id}\\CLSID]", f'@="{clsid}"']
            registered.append(f"{classes}\\{prog_id}")
        done = wine.run(["regedit", "/S", _reg_file(tmp_path / "stand-ins.reg", lines)], tmp_path)
        assert done.returncode == 0, done.stderr

    yield register
    if registered:
        lines = [f"[-{key}]" for key in registered]
        wine.run(["regedit", "/S", _reg_file(tmp_path / "remove.reg", lines)], tmp_path)


@pytest.fixture
def run_controls(build_projector, start_projector, wininfo):
    """run_controls(commands, traced) -> (projector, traces, windows) once READY is traced; the
    windows are the player's and the stand-ins' with their bounds relative to the player."""

    def run(commands, traced=(), name="controls"):
        exe = build_projector(movie(commands, traced), settings=SETTINGS, name=name)
        running = start_projector(exe)
        assert running.wait_trace(READY, 60), running.describe()
        return running, running.traces(), placed_windows(wininfo, exe)

    return run


def placed_windows(wininfo, exe) -> dict:
    children = [c for w in wininfo.windows(exe=exe, children=True) for c in w["children"]]
    player = next(c for c in children if c["class"] == PLAYER_CLASS)
    left, top, right, bottom = player["rect"]
    stand_ins = [{"bounds": [c["rect"][0] - left, c["rect"][1] - top,
                             c["rect"][2] - c["rect"][0], c["rect"][3] - c["rect"][1]],
                  "visible": c["visible"]}
                 for c in children if c["class"] == STAND_IN_CLASS]
    return {"player": (right - left, bottom - top), "stand_ins": stand_ins}


def values(traces) -> dict:
    return dict(line.split("=", 1) for line in traces
                if "=" in line and not line.startswith("stand-in"))


def events(traces, serial: int) -> list[str]:
    """Everything the stand-in object with that number reported, in order."""
    prefix = f"stand-in {serial}: "
    return [line[len(prefix):] for line in traces if line.startswith(prefix)]


def calls(traces, serial: int) -> list[str]:
    """What the object was asked through automation: "put Name type value", "get Name",
    "call Name(type value|...)" with the arguments in the method's parameter order."""
    return [line for line in events(traces, serial) if re.match(r"(put|get|call) ", line)]


# The system's texts for these result codes; this Wine has no message text for them and the
# report gives the code.
CLASS_NOT_REGISTERED = re.compile(r"Class not registered|OLE error 80040154")
INVALID_CLASS_STRING = re.compile(r"Invalid class string|OLE error 800401F3")


def report_error(running, expected) -> None:
    """Presses Ignore on the error report, which must name the failure."""
    shown = running.press("Error", "Ignore", timeout=60)
    assert shown is not None, running.describe()
    texts = " ".join(child["text"] for child in shown["children"])
    assert re.search(expected, texts) if isinstance(expected, re.Pattern) else expected in texts, \
        texts


# --- media players ------------------------------------------------------------------------------

def test_windows_media_player_gets_the_properties_and_methods_of_its_interface(
        stand_ins, run_controls):
    stand_ins()
    _, traces, windows = run_controls([
        ("mpload", '"10","20","160","120","C:\\clips\\intro.wmv"'),
        ("mpplay", ""), ("mpmute", '"true"'), ("mpmute", '"TRUE"'),
        ("mpsetposition", '"12.9"'), ("mpgetposition", "position"), ("mpduration", "length"),
        ("mpfullscreen", ""), ("mpnomenu", ""), ("mppause", ""), ("mpfastforward", ""),
        ("mpfastreverse", ""), ("mpinstalled", "installed"),
    ], traced=("position", "length", "installed"))
    assert calls(traces, 1) == [
        "put AnimationAtStart bool false", "put ShowControls bool false",
        "call Open(string C:\\clips\\intro.wmv)", "call Play()", "put Mute bool true",
        "put CurrentPosition double 12.000000", "get CurrentPosition", "get Duration",
        "put DisplaySize int 3", "put EnableContextMenu bool false", "call Pause()",
        "call FastForward()", "call FastReverse()"]
    # 12 seconds as set; the stand-in's duration of 42.5 seconds rounds to the even 42.
    assert values(traces) == {"position": "12", "length": "42", "installed": "true"}
    assert windows["stand_ins"] == [{"bounds": [10, 20, 160, 120], "visible": True}]


def test_a_second_load_leaves_the_first_player_where_it_was(stand_ins, run_controls):
    stand_ins()
    _, traces, windows = run_controls([
        ("mpload", '"0","0","50","40","a.wmv"'), ("mpload", '"100","60","80","70","b.wmv"'),
        ("mpstop", ""), ("mpsize", '"5","6","70","30"'),
    ])
    assert "call Stop()" not in calls(traces, 1)
    assert calls(traces, 2)[3:] == ["call Stop()", "put ShowControls bool false"]
    assert sorted(w["bounds"] for w in windows["stand_ins"]) == [[0, 0, 50, 40], [5, 6, 70, 30]]


def test_players_are_placed_by_alignment_and_percentages(stand_ins, run_controls):
    stand_ins()
    _, traces, windows = run_controls([
        ("mpload_per", '"c","c","50","25","a.wmv"'), ("qtload_per", '"r","b","10","20","b.mov"'),
        ("qtsize_per", '"L","x","30","30"'),
    ])
    width, height = windows["player"]

    def share(percent, size):
        return round(percent / 100 * size)  # Python rounds halves to even as well

    wmp = [share(50, width), share(25, height)]
    quick = [share(30, width), share(30, height)]
    assert sorted(w["bounds"] for w in windows["stand_ins"]) == sorted([
        [round((width - wmp[0]) / 2), round((height - wmp[1]) / 2), *wmp],
        # "L" and "x" keep the left and top that "r" and "b" gave.
        [width - share(10, width), height - share(20, height), *quick]])
    # Without a pixel load, the media player's start animation is left as it is.
    assert calls(traces, 1) == ["put ShowControls bool false", "call Open(string a.wmv)"]


def test_quicktime_and_realplayer_commands(stand_ins, run_controls):
    stand_ins()
    _, traces, windows = run_controls([
        ("qtload", '"1","2","30","40","movie.mov"'), ("qtplay", ""), ("qthidecontrol", ""),
        ("qtshowcontrol", ""), ("qtmute", '"false"'), ("qtsetposition", '"600"'),
        ("qtgetposition", "qtpos"), ("qtduration", "qtlen"), ("qtstop", ""),
        ("rmload", '"50","60","70","80","clip.rm"'), ("rmpause", ""), ("rmmute", '"true"'),
        ("rmsetposition", '"30"'), ("rmgetposition", "rmpos"), ("rmduration", "rmlen"),
        ("rmfullscreen", ""), ("rmnormalsize", ""), ("rmsize", '"9","8","7","6"'),
    ], traced=("qtpos", "qtlen", "rmpos", "rmlen"))
    assert calls(traces, 1) == [
        "put URL string movie.mov", "call Play()", "put ControllerVisible bool false",
        "put ControllerVisible bool true", "put Mute bool false", "put Time int 600",
        "get Time", "get Duration", "call Stop()"]
    console, picture = calls(traces, 2), calls(traces, 3)
    assert console == [
        "put Console string RA1", "put Controls string ALL", "put Source string clip.rm",
        "call DoPlay()", "call DoPause()", "call SetMute(bool true)", "call SetPosition(int 30)",
        "call GetPosition()", "call GetLength()"]
    assert picture == ["put Console string RA1", "put Controls string ImageWindow",
                       "call SetFullScreen()", "call SetOriginalSize()"]
    assert values(traces) == {"qtpos": "600", "qtlen": "42", "rmpos": "1234", "rmlen": "5678"}
    shown = [w for w in windows["stand_ins"] if w["visible"]]
    assert sorted(w["bounds"] for w in shown) == [[1, 2, 30, 40], [9, 8, 7, 6]]


def test_close_takes_the_player_away_and_later_commands_are_refused(stand_ins, build_projector,
                                                                   start_projector, wininfo):
    stand_ins()
    exe = build_projector(movie([("mpload", '"0","0","50","40","a.wmv"'), ("mpclose", ""),
                                 ("rmload", '"0","0","50","40","a.rm"'), ("rmclose", ""),
                                 ("mpplay", "")]), settings=SETTINGS, name="close")
    running = start_projector(exe)
    report_error(running, "No Windows Media Player has been loaded")
    assert running.wait_trace(READY, 60), running.describe()
    assert calls(running.traces(), 1)[-1] == "call Stop()"
    assert calls(running.traces(), 2)[-1] == "call DoStop()"
    assert placed_windows(wininfo, exe)["stand_ins"] == []


def test_missing_players_are_reported_installed_false_without_a_message(run_controls):
    _, traces, _ = run_controls([("mpinstalled", "mp"), ("qtinstalled", "qt"),
                                 ("rminstalled", "rm")], traced=("mp", "qt", "rm"))
    assert values(traces) == {"mp": "false", "qt": "false", "rm": "false"}


def test_a_missing_or_failing_player_is_reported_and_the_movie_goes_on(
        stand_ins, build_projector, start_projector):
    exe = build_projector(movie([("mpload", '"0","0","50","40","a.wmv"')]), settings=SETTINGS,
                          name="missing")
    running = start_projector(exe)
    report_error(running, CLASS_NOT_REGISTERED)
    assert running.wait_trace(READY, 60), running.describe()
    running.stop()

    stand_ins(throwing=(WMP,))
    running = start_projector(exe)
    report_error(running, "The stand-in refuses AnimationAtStart")
    assert running.wait_trace(READY, 60), running.describe()


# --- ActiveX objects ----------------------------------------------------------------------------

def test_properties_and_methods_go_through_idispatch_with_their_types(stand_ins, run_controls):
    stand_ins()
    _, traces, windows = run_controls([
        ("activexinsert", '"5","6","100","50","Vantrel.StandIn"'),
        ("activex_setproperty", '"Text","string","hello"'),
        ("activex_setproperty", '"Count","integer","12abc"'),
        ("activex_setproperty", '"Flag","boolean","true"'),
        ("activex_setproperty", '"Other","Integer","5"'),
        ("activex_setproperty", '"Other","boolean","yes"'),
        ("activex_getproperty", '"Text",text'), ("activex_getproperty", '"Count",count'),
        ("activex_getproperty", '"Flag",flag'),
        ("activex_addmethodparam", '"1","string","b"'),
        ("activex_addmethodparam", '"2","integer","7"'),
        ("activex_addmethodparam", '"3","boolean","true"'),
        ("activex_runmethod_ret", '"Describe","2",described'),
        ("activex_runmethod", '"Describe","3"'),
        ("activex_addmethodparam", '"1","Integer","9"'),
        ("activex_addmethodparam", '"1","boolean","no"'),
        ("activex_runmethod_ret", '"Echo","1",echoed'),
        ("activex_runmethod_ret", '"Half","0",half'),
        ("activex_runmethod_ret", '"Truth","0",truth'),
        ("activex_runmethod_ret", '"Count","0",negative'),
        ("activex_runmethod_ret", '"Nothing","0",nothing'),
        ("activex_runmethod_ret", '"When","0",when'),
        ("activex_runmethod_ret", '"Day","0",day'),
        ("activex_runmethod_ret", '"Clock","0",clock'),
    ], traced=("text", "count", "flag", "described", "echoed", "half", "truth", "negative",
               "nothing", "when", "day", "clock"))
    assert calls(traces, 1)[:5] == [
        "put Text string hello", "put Count int 12", "put Flag bool true", "put Other empty",
        "put Other empty"]
    # Slot 1 is the method's last parameter; slot 3 stays for the call that asks for three.
    assert "call Describe(bool true|int 7|string b)" in calls(traces, 1)
    assert values(traces) == {
        "text": "hello", "count": "12", "flag": "True", "described": "int 7|string b",
        "echoed": "b", "half": "2.5", "truth": "True", "negative": "-17", "nothing": "",
        # Dates in the system's short date and long time forms (this prefix is English, United
        # States); a date without a time gives only the date, a time alone only the time.
        "when": "12/13/2026 3:45:30 PM", "day": "12/13/2026", "clock": "3:45:30 PM"}
    assert windows["stand_ins"] == [{"bounds": [5, 6, 100, 50], "visible": True}]


def test_verbs_by_number_and_by_the_objects_verb_list(stand_ins, build_projector,
                                                      start_projector):
    stand_ins()
    exe = build_projector(movie([
        ("activexinsert", '"0","0","40","40","Vantrel.StandIn"'),
        ("activex_doverb_UIActivate", ""), ("activex_doverb_primary", ""),
        ("activex_doverb_show", ""), ("activex_doverb_open", ""), ("activex_doverb_hide", ""),
        ("activex_doverb_InPlaceActivate", ""), ("activex_doverb_DiscardUndoState", ""),
        ("activex_doverb_custom", '"1"'), ("activex_doverb_custom", '"2"'),
        ("activex_doverb_custom", '"-9"'), ("activex_doverb_custom", '"3"'),
    ]), settings=SETTINGS, name="verbs")
    running = start_projector(exe)
    report_error(running, "Invalid object verb")
    assert running.wait_trace(READY, 60), running.describe()
    verbs = [line for line in events(running.traces(), 1) if line.startswith("verb")]
    # The first verb is the site's own in-place activation.
    assert verbs == ["verb -5", "verb -4", "verb 0", "verb -1", "verb -2", "verb -3", "verb -5",
                     "verb -6", "verb 7", "verb 9", "verb -9"]


def test_save_load_and_insert_from_a_document_file(stand_ins, run_controls, tmp_path):
    stand_ins()
    saved = Wine.windows_path(tmp_path / "object.bin")
    document = Wine.windows_path(tmp_path / "object.doc")
    _, traces, windows = run_controls([
        ("activexinsert_per", '"l","t","50","50","Vantrel.StandIn"'),
        ("activex_setproperty", '"Text","string","kept"'),
        ("activex_save", f'"{saved}"'),
        ("activex_setproperty", '"Text","string","changed"'),
        ("activex_savedoc", f'"{document}"'),
        ("activex_load", f'"{saved}"'),
        ("activex_getproperty", '"Text",loaded'),
        ("activex_close", ""),
        ("activexinsertfromfile", f'"20","30","60","40","{document}"'),
        ("activex_getproperty", '"Text",fromfile'),
    ], traced=("loaded", "fromfile"))
    assert values(traces) == {"loaded": "kept", "fromfile": "changed"}
    assert "run" in events(traces, 1)
    # The loaded object replaced the first one in its container; closing it (saving if changed)
    # takes its window away.
    assert events(traces, 2)[-1] == "close 0", events(traces, 2)
    # The object made from the file reads it once and is run.
    from_file = events(traces, 3)
    assert [line for line in from_file if line.startswith("load file")] == [
        f"load file {document}"]
    assert "run" in from_file, from_file
    assert windows["stand_ins"] == [{"bounds": [20, 30, 60, 40], "visible": True}]


def test_failing_and_missing_objects_are_reported(stand_ins, build_projector, start_projector):
    stand_ins()
    exe = build_projector(movie([
        ("activex_getproperty", '"Text",before'),
        ("activexinsert", '"0","0","40","40","Vantrel.NoSuchObject"'),
        ("activexinsert", '"0","0","40","40","Vantrel.StandInThrows"'),
        ("activex_runmethod", '"Play","0"'), ("activex_runmethod", '"Play","11"'),
        ("activex_addmethodparam", '"0","string","x"'),
    ]), settings=SETTINGS, name="failing")
    running = start_projector(exe)
    for expected in ("No ActiveX object has been inserted", INVALID_CLASS_STRING,
                     "The stand-in refuses Play", "Parameter count must be 0 to 10",
                     "Parameter slot must be 1 to 10"):
        report_error(running, expected)
    assert running.wait_trace(READY, 60), running.describe()


def test_keys_typed_into_a_focused_control_pass_its_accelerator_handling_first(
        stand_ins, run_controls, wininfo, user_input):
    stand_ins()
    running, _, _ = run_controls([("activexinsert", '"20","30","120","80","Vantrel.StandIn"')])
    windows = [w for w in wininfo.windows(exe=running.exe, children=True) if w["children"]]
    main = next(w for w in windows if any(c["class"] == STAND_IN_CLASS for c in w["children"]))
    left, top, right, bottom = next(c["rect"] for c in main["children"]
                                    if c["class"] == STAND_IN_CLASS)
    user_input.click(((left + right) // 2, (top + bottom) // 2), hwnd=main["hwnd"])
    assert running.wait_trace("stand-in 1: focus", 15), running.describe()

    tab, down, enter = 0x09, 0x28, 0x0D
    user_input.keys(tab, down, enter, hwnd=main["hwnd"])
    assert running.wait_trace(f"stand-in 1: key down {enter}", 15), running.describe()
    keys = [line for line in events(running.traces(), 1)
            if line.startswith(("accelerator keydown", "key down"))]
    # The control keeps Tab; the arrow and Enter go on to its window.
    assert keys == [f"accelerator keydown {tab}", f"accelerator keydown {down}",
                    f"key down {down}", f"accelerator keydown {enter}", f"key down {enter}"]


# --- web browser ----------------------------------------------------------------------------------

# Wine's own WebBrowser control is used: it is registered here, creates, places and navigates,
# but without an HTML engine it never loads a document (no title, no page text).

def browser_windows(wininfo, exe) -> list[list[int]]:
    children = [c for w in wininfo.windows(exe=exe, children=True) for c in w["children"]]
    left, top = next(c for c in children if c["class"] == PLAYER_CLASS)["rect"][:2]
    return sorted([c["rect"][0] - left, c["rect"][1] - top, c["rect"][2] - c["rect"][0],
                   c["rect"][3] - c["rect"][1]]
                  for c in children if c["class"] == "Shell Embedding")


def test_the_browser_is_laid_over_the_movie_and_navigates(build_projector, start_projector,
                                                          wininfo, tmp_path):
    first, second = tmp_path / "first.html", tmp_path / "second.html"
    for page in (first, second):
        page.write_text(f"<html><head><title>{page.stem}</title></head><body></body></html>")
    exe = build_projector(movie([
        ("browserload", f'"10","20","200","100","{Wine.windows_path(first)}"'),
        ("browseraddress", "address1"),
        ("browsergoto", f'"{Wine.windows_path(second)}"'),
        ("browsergoto_target", f'"{Wine.windows_path(first)}","_self"'),
        ("browserisbusy", "busy"), ("browsertitle", "title"), ("browserprint", '"TRUE"'),
        ("browserstop", ""), ("browsersize", '"5","6","70","80"'),
        ("browserload_per", f'"r","b","50","50","{Wine.windows_path(second)}"'),
    ], traced=("address1", "busy", "title")), settings=SETTINGS, name="browser")
    running = start_projector(exe)
    # Every command runs without a report; later navigations finish after the frame's script.
    assert running.wait_trace(READY, 60), running.describe()
    found = values(running.traces())
    assert found["address1"].endswith("\\first.html"), found
    assert found["busy"] in ("true", "false")
    assert found["title"] == ""  # no document without an HTML engine
    width, height = placed_windows(wininfo, exe)["player"]
    # The first browser stays where browsersize put it when the second one comes.
    assert browser_windows(wininfo, exe) == sorted(
        [[5, 6, 70, 80], [width - round(width / 2), height - round(height / 2),
                          round(width / 2), round(height / 2)]])


def test_browser_commands_need_a_browser_and_page_text_a_document(
        build_projector, start_projector, wininfo, tmp_path):
    exe = build_projector(movie([
        ("browseraddress", "before"),
        ("browserload", '"0","0","100","100","about:blank"'),
        ("getbrowserdata", "data"), ("browserclose", ""), ("browserstop", ""),
    ]), settings=SETTINGS, name="nopage")
    running = start_projector(exe)
    for expected in ("No browser has been loaded", "The browser holds no page",
                     "No browser has been loaded"):
        report_error(running, expected)
    assert running.wait_trace(READY, 60), running.describe()
    assert browser_windows(wininfo, exe) == []


@pytest.fixture
def replaced_classes(wine, bin_dir, tmp_path):
    """replace(clsid): the stand-in serves a class id that Wine registers for a control of its
    own while the test runs; Wine's server comes back afterwards."""
    scratch = tmp_path / "reg"
    replaced = {}

    def server_key(clsid):
        return f"HKLM\\Software\\Classes\\CLSID\\{clsid}\\InprocServer32"

    def set_server(clsid, path):
        done = wine.run(["reg", "add", server_key(clsid), "/ve", "/d", path, "/f"], scratch)
        assert done.returncode == 0, done.stderr

    def replace(clsid):
        before = (wine.reg_query(server_key(clsid), scratch) or {}).get("")
        assert before is not None, f"Wine registers no server for {clsid}"
        replaced[clsid] = before[1]
        set_server(clsid, Wine.windows_path(bin_dir / "vantrel-stand-in-control.dll"))

    yield replace
    for clsid, server in replaced.items():
        set_server(clsid, server)


@pytest.fixture
def browser_stand_in(replaced_classes):
    replaced_classes(WEB_BROWSER)


def pages(tmp_path, *names) -> list:
    """One page file per name, titled with the name."""
    files = []
    for name in names:
        page = tmp_path / f"{name}.html"
        page.write_text(f"<html><head><title>{name} page</title></head>"
                        f"<body><p>This is {name}.</p></body></html>")
        files.append(page)
    return files


def test_browser_history_state_and_printing_reach_the_browser(browser_stand_in, build_projector,
                                                              start_projector, wininfo,
                                                              tmp_path):
    first, second = (Wine.windows_path(page) for page in pages(tmp_path, "first", "second"))
    exe = build_projector(movie([
        ("browserload", f'"10","20","200","100","{first}"'),
        ("browserisbusy", "busy1"), ("browserstop", ""), ("browserisbusy", "busy2"),
        ("browsertitle", "title1"),
        ("browsergoto", f'"{second}"'), ("browserback", ""), ("browseraddress", "back"),
        ("browserforward", ""), ("browseraddress", "forward"), ("browsertitle", "title2"),
        ("browserrefresh", ""), ("browserisbusy", "busy3"),
        ("browserprint", '"true"'), ("browserprint", '"false"'), ("browserprint", '"TRUE"'),
        # A new navigation drops the pages ahead: there is nothing to go forward to.
        ("browserback", ""), ("browsergoto_target", f'"{second}","_self"'),
        ("browserforward", ""),
    ], traced=("busy1", "busy2", "title1", "back", "forward", "title2", "busy3")),
        settings=SETTINGS, name="history")
    running = start_projector(exe)
    report_error(running, re.compile(r"Unspecified error|OLE error 80004005"))
    assert running.wait_trace(READY, 60), running.describe()
    traces = running.traces()
    assert calls(traces, 1) == [
        "put RegisterAsBrowser bool true", f"call Navigate(string {first})", "get Busy",
        "call Stop()", "get Busy", "get LocationName", f"call Navigate(string {second})",
        "call GoBack()", "get LocationURL", "call GoForward()", "get LocationURL",
        "get LocationName", "call Refresh()", "get Busy", "call ExecWB(int 6|int 1)",
        "call ExecWB(int 6|int 2)", "call GoBack()",
        f"call Navigate(string {second}|string |string _self)", "call GoForward()"]
    assert values(traces) == {
        "busy1": "true", "busy2": "false", "title1": "first page", "back": first,
        "forward": second, "title2": "second page", "busy3": "true"}
    assert placed_windows(wininfo, exe)["stand_ins"] == [
        {"bounds": [10, 20, 200, 100], "visible": True}]


def test_page_text_is_the_document_saved_once_the_page_has_loaded(
        browser_stand_in, run_controls, wine_temp, tmp_path):
    page, = pages(tmp_path, "saved")
    _, traces, _ = run_controls([
        ("browserload_per", f'"l","t","100","100","{Wine.windows_path(page)}"'),
        ("getbrowserdata", "data"),
    ], traced=("data",))
    assert values(traces) == {"data": page.read_text()}
    # The page loads only while the program keeps processing messages: the host saved the
    # document while it was still loading and waited for it.
    browsing = events(traces, 1)
    saved = [line for line in browsing if line.startswith("document save ")]
    assert len(saved) == 1 and saved[0].endswith("\\temp.htm remember"), browsing
    assert browsing.index(saved[0]) < browsing.index(f"page loaded {Wine.windows_path(page)}")
    assert (wine_temp / "temp.htm").read_text() == page.read_text()


def test_add_favorite_offers_address_and_title_to_the_shell_helper(
        replaced_classes, build_projector, start_projector):
    exe = build_projector(movie([("browseraddfavorite", '"http://one.test/","One"')]),
                          settings=SETTINGS, name="favorite")
    # Wine registers the helper but cannot make it (and so shows no add-favorite dialog).
    running = start_projector(exe)
    report_error(running, CLASS_NOT_REGISTERED)
    assert running.wait_trace(READY, 60), running.describe()
    running.stop()

    replaced_classes(SHELL_UI_HELPER)
    running = start_projector(exe)
    assert running.wait_trace(READY, 60), running.describe()
    assert calls(running.traces(), 1) == ["call AddFavorite(string http://one.test/|string One)"]


FAVORITES_KEY = ("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                 "User Shell Folders")


@pytest.fixture
def favorites_folder(wine, tmp_path):
    """The user's Favorites folder moved to a folder of the test while it runs."""
    folder = tmp_path / "Favorites"
    folder.mkdir()
    scratch = tmp_path / "reg"
    before = (wine.reg_query(FAVORITES_KEY, scratch) or {}).get("Favorites")

    def set_value(data):
        args = ["reg", "add", FAVORITES_KEY, "/v", "Favorites", "/t", "REG_EXPAND_SZ", "/d", data,
                "/f"]
        assert wine.run(args, scratch).returncode == 0

    set_value(Wine.windows_path(folder))
    yield folder
    if before is None:
        wine.run(["reg", "delete", FAVORITES_KEY, "/v", "Favorites", "/f"], scratch)
    else:
        set_value(before[1])


def test_favorites_are_listed_from_the_favorites_folder(favorites_folder, run_controls):
    (favorites_folder / "My.URL.url").write_text("[InternetShortcut]\r\nURL=http://one.test/\r\n")
    (favorites_folder / "News.url").write_text("[Other]\r\nURL=http://not.this/\r\n")
    (favorites_folder / "notes.txt").write_text("[InternetShortcut]\r\nURL=http://no/\r\n")
    (favorites_folder / "Sub").mkdir()
    (favorites_folder / "Sub" / "Deep.url").write_text("[InternetShortcut]\r\nURL=http://deep/\r\n")
    _, traces, _ = run_controls([("browserfavorites", "favorites")], traced=("favorites",))
    # The first ".url" goes, in any letter case; a shortcut without a URL gives an empty address.
    assert sorted(values(traces)["favorites"].split(",")) == ["My.url;http://one.test/", "News;"]


def test_no_favorites_give_an_empty_text(favorites_folder, run_controls):
    _, traces, _ = run_controls([("browserfavorites", "favorites")], traced=("favorites",))
    assert values(traces) == {"favorites": ""}

