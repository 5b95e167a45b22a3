"""System information and control commands driven by movies: facts the movie reads are compared
with what Wine and Linux report; programs, windows, wallpaper and shortcuts are checked from
outside."""

import re
import struct
import time
from pathlib import Path

import pytest

from conftest import Projector
from swfasm import Actions, Movie
from test_files import DONE, call, finish, run, trace_vars, traced, win


def reg_add(wine, tmp_path, key: str, name: str | None, data: str) -> None:
    args = ["reg", "add", key, "/t", "REG_SZ", "/d", data, "/f"]
    args[3:3] = ["/ve"] if name is None else ["/v", name]
    assert wine.run(args, tmp_path).returncode == 0, key


def reg_delete(wine, tmp_path, key: str) -> None:
    wine.run(["reg", "delete", key, "/f"], tmp_path)


def error_report(start_projector, exe) -> str:
    """Runs the projector, presses Ignore on its first error report and returns its text."""
    with start_projector(exe) as running:
        dialog = running.press("Error", "Ignore", timeout=30)
        assert dialog is not None, running.describe()
        return "\n".join(child["text"] for child in dialog["children"])


def values_of(lines: list[str]) -> dict[str, str]:
    """The "name=value" trace lines as a dict."""
    return dict(line.split("=", 1) for line in lines if "=" in line)


def movie_of(a: Actions) -> bytes:
    return Movie(width=320, height=240).frame(a).to_bytes()


# --- machine facts ------------------------------------------------------------------------------


def test_machine_facts(run_movie, wine, wininfo, tmp_path):
    a = Actions()
    for command, names in [("getresolution", "width,height"), ("getramsize", "ram"),
                           ("getcpuspeed", "mhz"), ("getlocaltime", "time"),
                           ("getfavorites", "favorites"), ("getdesktop", "desktop"),
                           ("getstartup", "startup"), ("executablepath", "exepath"),
                           ("getdisplaymodes", "modes"), ("getwindowlist", "windows")]:
        call(a, command, names)
    # The mode list is longer than a trace line carries: it goes through a file.
    modes_file = tmp_path / "modes.txt"
    call(a, "savetofile", "modesfile,modes", {"modesfile": win(modes_file)})
    trace_vars(a, "width", "height", "ram", "mhz", "time", "favorites", "desktop", "startup",
               "windows")
    result = run(run_movie, a)
    values = traced(result)

    monitor = wininfo.screen()["monitors"][0]
    assert (values["width"], values["height"]) == (str(monitor[2] - monitor[0]),
                                                   str(monitor[3] - monitor[1]))
    mem_total_kb = int(re.search(r"MemTotal:\s+(\d+) kB",
                                 Path("/proc/meminfo").read_text()).group(1))
    # The system counts whole 4 KB pages.
    assert mem_total_kb - 4 <= int(values["ram"]) <= mem_total_kb, values["ram"]
    assert re.fullmatch(r"[1-9]\d*", values["mhz"]), values["mhz"]
    assert re.fullmatch(r"\d{1,2}:\d{2}:\d{2}( [AP]M)?", values["time"]), values["time"]

    shell_folders = wine.reg_query(
        "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", tmp_path)
    # Value names are compared without regard to case ("StartUp").
    folders = {name.lower(): value for name, value in shell_folders.items()}
    for variable, value_name in [("favorites", "favorites"), ("desktop", "desktop"),
                                 ("startup", "startup")]:
        expected = folders[value_name][1].rstrip("\\") + "\\" if value_name in folders else ""
        assert values[variable] == expected, variable

    modes = modes_file.read_text().split(",")
    assert all(re.fullmatch(r"\d+x\d+:\d+", m) for m in modes), modes
    assert modes == sorted(modes, key=str.lower)
    assert any(m.startswith(f"{values['width']}x{values['height']}:") for m in modes), modes

    assert values["windows"].startswith(";"), values["windows"]


def test_executable_path_and_window_list(build_projector, start_projector):
    a = Actions()
    call(a, "executablepath", "exepath")
    call(a, "setwindowtitle", "\"Listed window\"")
    call(a, "getwindowlist", "windows")
    trace_vars(a, "exepath", "windows")
    a.trace_text(DONE)
    a.stop()
    exe = build_projector(movie_of(a))
    with start_projector(exe) as running:
        assert running.wait_trace(DONE), running.describe()
        values = values_of(running.traces())
        own = running.windows()
    assert values["exepath"] == win(exe.parent) + "\\"
    entries = values["windows"].split(";")[1:]
    assert all(re.fullmatch(r".+,\d+", e) for e in entries), entries
    titled = [w for w in own if w["title"] == "Listed window"]
    assert titled, own
    assert f"Listed window,{titled[0]['hwnd']}" in entries


SERIALS = [
    ("both halves", "1a2b03c4", "1A2B-03C4"),
    ("leading zeros", "00000001", "0000-0001"),
]


@pytest.mark.parametrize("serial,expected", [s[1:] for s in SERIALS], ids=[s[0] for s in SERIALS])
def test_hdserial_from_the_volume_serial(throwaway_prefix, build_projector, serial, expected):
    """The volume serial is read when the prefix's services start: each case starts them anew in
    a copy of the prefix."""
    wine, wininfo = throwaway_prefix
    wine.stop_server()
    (wine.prefix / "drive_c" / ".windows-serial").write_text(serial + "\n")
    wine.start_server(wine.prefix.parent)
    a = Actions()
    call(a, "hdserial", "serial")
    trace_vars(a, "serial")
    finish(a)
    exe = build_projector(movie_of(a))
    with Projector(wine, exe, [], exe.parent / "run-serial", wininfo) as running:
        assert running.wait_trace(DONE, timeout=90), running.describe()
        assert values_of(running.traces())["serial"] == expected


VERSIONS = [
    ("xp", "winxp", "winxp"),
    ("2000", "win2k", "win2k"),
    ("nt 4", "nt40", "winnt"),
    ("98 second edition (release letter A)", "win98", "other"),
    ("95", "win95", "win95"),
    ("me", "winme", "winme"),
    ("server 2003", "win2003", "other"),
    ("windows 7", "win7", "other"),
    ("windows 10", "win10", "other"),
]


@pytest.mark.parametrize("setting,expected", [v[1:] for v in VERSIONS], ids=[v[0] for v in VERSIONS])
def test_getosversion_per_program_version(build_projector, run_projector, wine, tmp_path, setting,
                                          expected):
    a = Actions()
    call(a, "getosversion", "os")
    trace_vars(a, "os")
    finish(a)
    exe = build_projector(movie_of(a))
    key = f"HKCU\\Software\\Wine\\AppDefaults\\{exe.name}"
    reg_add(wine, tmp_path, key, "Version", setting)
    try:
        result = run_projector(exe, until_trace=DONE)
    finally:
        reg_delete(wine, tmp_path, key)
    assert traced(result)["os"] == expected, result.stderr[-2000:]


ASSOCIATIONS = [
    ("command without quotes", "C:\\WINDOWS\\notepad.exe %1", "C:\\WINDOWS\\notepad.exe %1"),
    ("quoted program path", "\"C:\\Program Files\\Viewer\\view.exe\" \"%1\"",
     "C:\\Program Files\\Viewer\\view.exe"),
    ("no open command", None, ""),
]


@pytest.mark.parametrize("command,expected", [c[1:] for c in ASSOCIATIONS],
                         ids=[c[0] for c in ASSOCIATIONS])
def test_getassociation(run_movie, wine, tmp_path, command, expected):
    extension = f".vt{int(time.monotonic_ns()) % 100000}"
    file_type = f"vantrel.test{extension}"
    classes = "HKLM\\Software\\Classes"
    reg_add(wine, tmp_path, f"{classes}\\{extension}", None, file_type)
    if command is not None:
        reg_add(wine, tmp_path, f"{classes}\\{file_type}\\Shell\\Open\\Command", None, command)
    try:
        a = Actions()
        call(a, "getassociation", "file,program", {"file": f"c:\\docs\\x{extension}"})
        call(a, "getassociation", "\"noextension\",none")
        trace_vars(a, "program", "none")
        values = traced(run(run_movie, a))
    finally:
        reg_delete(wine, tmp_path, f"{classes}\\{extension}")
        reg_delete(wine, tmp_path, f"{classes}\\{file_type}")
    assert values["program"] == expected
    assert values["none"] == ""


# --- programs and processes ---------------------------------------------------------------------


def test_exec_adv_starts_in_the_folder_and_remembers_the_id(run_movie, tmp_path):
    folder = tmp_path / "start here"
    folder.mkdir()
    a = Actions()
    call(a, "exec_adv_lastid", "before")
    call(a, "exec_adv", "\"\",\"0\",\"0\",\"200\",\"300\",\"\",line,folder,\"2\",\"1\",\"\"",
         {"line": "cmd.exe /c cd > where.txt", "folder": win(folder)})
    call(a, "exec_adv_lastid", "started")
    trace_vars(a, "before", "started")
    result = run(run_movie, a)
    values = traced(result)
    assert values["before"] == "0"
    assert re.fullmatch(r"[1-9]\d*", values["started"]), values
    deadline = time.monotonic() + 20
    where = folder / "where.txt"
    while not (where.exists() and where.read_bytes().strip()) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert where.read_bytes().decode().strip().lower() == win(folder).lower()


def test_exec_adv_lastid_stays_after_the_program_ended(build_projector, run_projector, tmp_path):
    marker = tmp_path / "ended.txt"
    a = Actions()
    call(a, "exec_adv", "\"\",\"0\",\"0\",\"0\",\"0\",\"\",line,\"\",\"\",\"1\",\"\"",
         {"line": f"cmd.exe /c echo done> \"{win(marker)}\""})
    call(a, "exec_adv_lastid", "first")
    # The movie waits in further frames until the program has written its file and ended.
    a.trace_text("started")
    wait = Actions()
    call(wait, "fileexists", "marker,there", {"marker": win(marker)})
    wait.push("there").get_variable().push("true").string_equals().not_().if_("wait")
    call(wait, "exec_adv_lastid", "second")
    trace_vars(wait, "first", "second")
    finish(wait)
    wait.label("wait")
    movie = Movie(width=320, height=240).frame(a).frame(wait).frame(
        Actions().goto_frame(1).play())
    result = run_projector(build_projector(movie.to_bytes()), until_trace=DONE)
    values = traced(result)
    assert values["second"] == values["first"] != "0", values


def test_exec_adv_killbyid_ends_a_running_program(build_projector, start_projector, wininfo):
    child = build_projector(movie_of(Actions().trace_text("child up").stop()), name="child")
    a = Actions()
    call(a, "exec_adv", "\"\",\"0\",\"0\",\"200\",\"300\",program,\"\",\"\",\"\",\"4\",\"\"",
         {"program": win(child)})
    call(a, "exec_adv_lastid", "id")
    call(a, "exec_adv_killbyid", "id,\"8000\"")
    a.trace_text("killed")
    call(a, "exec_adv_killbyid", "\"0\",\"8000\"")
    a.trace_text(DONE)
    a.stop()
    with start_projector(build_projector(movie_of(a))) as running:
        assert running.wait_trace(DONE, timeout=40), running.describe()
        assert wininfo.windows(exe=child, visible_only=False) == []
        assert running.running()


PROCESS_FAILURES = [
    ("close before any start", "exec_adv_close", "", "Process is not running"),
    ("kill before any start", "exec_adv_kill", "", "Process is not running"),
    ("program missing", "exec_adv",
     "\"\",\"0\",\"0\",\"0\",\"0\",\"\",\"no-such-program-here.exe\",\"\",\"\",\"1\",\"\"",
     "System error 2: "),
    ("position not a number", "exec_adv",
     "\"\",\"top\",\"0\",\"0\",\"0\",\"\",\"cmd.exe\",\"\",\"\",\"1\",\"\"",
     "'top' is not a valid integer value"),
    ("time-out not a number", "exec_adv_killbyid", "\"1\",\"soon\"",
     "'soon' is not a valid integer value"),
]


@pytest.mark.parametrize("command,args,text", [f[1:] for f in PROCESS_FAILURES],
                         ids=[f[0] for f in PROCESS_FAILURES])
def test_process_failures_are_reported(build_projector, start_projector, command, args, text):
    a = Actions()
    call(a, command, args)
    a.stop()
    report = error_report(start_projector, build_projector(movie_of(a)))
    assert text in report, report


def test_exec_adv_close_after_the_program_ended_touches_nothing(build_projector, start_projector,
                                                                tmp_path):
    a = Actions()
    call(a, "exec_adv", "\"\",\"0\",\"0\",\"0\",\"0\",\"\",\"cmd.exe /c exit\",\"\",\"\",\"1\",\"\"")
    call(a, "exec_adv_lastid", "id")
    call(a, "exec_adv_killbyid", "id,\"10000\"")
    call(a, "exec_adv_close", "")
    a.stop()
    report = error_report(start_projector, build_projector(movie_of(a)))
    assert "error: System error 87: " in report, report


# --- display -------------------------------------------------------------------------------------


def test_setdxres_refused_mode_is_reported(build_projector, start_projector):
    a = Actions()
    call(a, "setdxres", "\"99999\",\"7\",\"32\"")
    a.stop()
    report = error_report(start_projector, build_projector(movie_of(a)))
    assert ("VTP has encountered the following error: "
            "Display mode cannot be changed (99999x7 32bit)") in report, report


def test_resolution_changes_inside_a_virtual_desktop(build_projector, wine, tmp_path):
    a = Actions()
    call(a, "getresolution", "w0,h0")
    call(a, "setresolution", "\"800\",\"600\",changed")
    call(a, "getresolution", "w1,h1")
    call(a, "setresolution", "\"12345\",\"9999\",impossible")
    call(a, "getresolution", "w2,h2")
    call(a, "getdisplaymodes", "modes")
    # The list is longer than a trace line carries: the movie looks for the mode itself.
    call(a, "stringposition", "modes,\"800x600:\",pos800")
    call(a, "setdxres", "\"640\",\"480\",\"32\"")
    call(a, "getresolution", "w3,h3")
    trace_vars(a, "w0", "h0", "changed", "w1", "h1", "impossible", "w2", "h2", "w3", "h3",
               "pos800")
    finish(a)
    exe = build_projector(movie_of(a))
    values = run_in_virtual_desktop(wine, exe, tmp_path)
    assert (values["w0"], values["h0"]) == ("1024", "768")
    assert (values["changed"], values["w1"], values["h1"]) == ("true", "800", "600")
    assert (values["impossible"], values["w2"], values["h2"]) == ("false", "800", "600")
    assert (values["w3"], values["h3"]) == ("640", "480")
    assert values["pos800"] != "0"


def run_in_virtual_desktop(wine, exe, tmp_path) -> dict[str, str]:
    from conftest import parse_debug_strings, trace_lines
    out, err = tmp_path / "desktop.out", tmp_path / "desktop.err"
    name = f"vt{time.monotonic_ns() % 1000000}"
    proc = wine.popen(["explorer", f"/desktop={name},1024x768", win(exe)], out, err,
                      debug="-all,+debugstr")
    deadline = time.monotonic() + 40
    try:
        while time.monotonic() < deadline:
            lines = trace_lines(parse_debug_strings(err.read_bytes().decode("utf-8", "replace")))
            if DONE in lines:
                break
            time.sleep(0.1)
        else:
            pytest.fail(f"no {DONE!r} from the projector in the virtual desktop:\n"
                        f"{err.read_text(errors='replace')[-3000:]}")
        proc.wait(20)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return values_of(lines)


# --- desktop -------------------------------------------------------------------------------------


def write_bmp(path: Path, width: int = 4, height: int = 4) -> None:
    row = bytes([0, 0, 255] * width) + b"\0" * ((4 - width * 3 % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    path.write_bytes(header + info + pixels)


@pytest.mark.parametrize("command", ["setwallpaper", "setwallpaper_alt"])
def test_wallpaper_changes(run_movie, wine, tmp_path, command):
    picture = tmp_path / "wall paper.bmp"
    write_bmp(picture)
    key = "HKCU\\Control Panel\\Desktop"
    before = (wine.reg_query(key, tmp_path) or {}).get("Wallpaper")
    try:
        a = Actions()
        call(a, command, "picture", {"picture": win(picture)})
        run(run_movie, a)
        after = wine.reg_query(key, tmp_path).get("Wallpaper")
    finally:
        reg_add(wine, tmp_path, key, "Wallpaper", before[1] if before else "")
    assert after is not None and after[1].lower() == win(picture).lower(), after


def read_shortcut(path: Path) -> dict:
    """The fields of a shell link file (the published .lnk format) that the command sets."""
    data = path.read_bytes()
    assert struct.unpack_from("<I", data, 0)[0] == 0x4C, "not a shell link"
    flags, = struct.unpack_from("<I", data, 0x14)
    icon_index, show, hotkey = struct.unpack_from("<iIH", data, 0x38)
    pos = 0x4C
    target_bytes = b""
    if flags & 0x1:
        size, = struct.unpack_from("<H", data, pos)
        target_bytes += data[pos + 2: pos + 2 + size]
        pos += 2 + size
    if flags & 0x2:
        size, = struct.unpack_from("<I", data, pos)
        target_bytes += data[pos: pos + size]
        pos += size
    strings = {}
    for bit, name in [(0x4, "description"), (0x8, "relative"), (0x10, "folder"),
                      (0x20, "arguments"), (0x40, "icon")]:
        if flags & bit:
            count, = struct.unpack_from("<H", data, pos)
            pos += 2
            if flags & 0x80:
                # Some writers count the terminating NUL as well.
                strings[name] = data[pos: pos + 2 * count].decode("utf-16-le").rstrip("\0")
                pos += 2 * count
            else:
                strings[name] = data[pos: pos + count].decode("cp1252").rstrip("\0")
                pos += count
    return {"icon_index": icon_index, "hotkey": hotkey, "target_bytes": target_bytes, **strings}


def test_makeshortcut_writes_a_link_that_reads_back(run_movie, tmp_path):
    target = tmp_path / "programs" / "viewer.exe"
    target.parent.mkdir()
    target.write_bytes(b"MZ")
    link = tmp_path / "Viewer.lnk"
    a = Actions()
    call(a, "makeshortcut", "target,folder,\"Opens pictures\",icon,\"3\",link",
         {"target": win(target), "folder": win(tmp_path), "icon": win(target),
          "link": win(link)})
    run(run_movie, a)
    fields = read_shortcut(link)
    assert fields["description"] == "Opens pictures"
    assert fields["folder"].lower() == win(tmp_path).lower()
    assert fields["icon"].lower() == win(target).lower()
    assert fields["icon_index"] == 3
    assert fields["hotkey"] == 0
    assert (b"viewer.exe" in fields["target_bytes"].lower()
            or "viewer.exe".encode("utf-16-le") in fields["target_bytes"].lower())
