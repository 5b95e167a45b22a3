"""File and folder commands driven by movies: each movie calls the commands with fscommand, traces
what they wrote into its variables, and leaves files that the test reads from the Linux side."""

import os

import pytest

from conftest import Wine
from swfasm import Actions

DONE = "files: done"


def call(a: Actions, command: str, args: str, variables: dict[str, str] | None = None) -> None:
    """fscommand("vantrel." + command) with the argument string held in a variable, so that
    paths and quotes need no escaping inside the movie."""
    for name, value in (variables or {}).items():
        a.set_var(name, value)
    a.set_var("args", args)
    a.fscommand_var("vantrel." + command, "args")


def trace_vars(a: Actions, *names: str) -> None:
    for name in names:
        a.push(name + "=").push(name).get_variable().string_add().trace()


def finish(a: Actions) -> None:
    a.trace_text(DONE)
    a.fscommand("vantrel.exit", "")
    a.stop()


def traced(result) -> dict[str, str]:
    values = {}
    for line in result.traces:
        if "=" in line:
            name, value = line.split("=", 1)
            values[name] = value
    return values


def run(run_movie, a: Actions, **kwargs):
    finish(a)
    result = run_movie(a, until_trace=DONE, **kwargs)
    assert DONE in result.traces, result.stderr[-3000:]
    return result


@pytest.fixture
def folder(tmp_path):
    work = tmp_path / "work"
    work.mkdir()
    return work


def win(path) -> str:
    return Wine.windows_path(path)


def test_save_append_and_load_round_trip(run_movie, folder):
    a = Actions()
    call(a, "savetofile", "file,text", {"file": win(folder / "notes.txt"), "text": "first, line"})
    call(a, "appendtofile", "file,more", {"more": "|second"})
    call(a, "loadfromfile", "file,loaded")
    call(a, "fileexists", "file,exists")
    call(a, "getfilesize", "file,size")
    trace_vars(a, "loaded", "exists", "size")
    values = traced(run(run_movie, a))
    assert (folder / "notes.txt").read_bytes() == b"first, line|second"
    assert values["loaded"] == "first, line|second"
    assert values["exists"] == "true"
    assert values["size"] == "18"


def test_append_to_a_missing_file_creates_nothing(run_movie, folder):
    a = Actions()
    call(a, "traperrors", "")
    call(a, "appendtofile", "file,\"x\"", {"file": win(folder / "missing.txt")})
    call(a, "fileexists", "file,exists")
    trace_vars(a, "exists")
    values = traced(run(run_movie, a))
    assert values["exists"] == "false"
    assert not (folder / "missing.txt").exists()


def traced_utf8(result) -> dict[str, str]:
    """The traced variables of a version 8 movie, whose traces are its own UTF-8 strings."""
    lines = [s.raw.rstrip(b"\r\n").decode("utf-8") for s in result.debug_strings]
    return dict(line.split("=", 1) for line in lines if "=" in line)


def test_latin1_text_is_saved_in_the_ansi_code_page(run_movie, folder):
    a = Actions()
    call(a, "savetofile", "file,text", {"file": win(folder / "l.txt"), "text": "caf\u00e9 Gr\u00f6\u00dfe"})
    call(a, "loadfromfile", "file,back")
    trace_vars(a, "back")
    result = run(run_movie, a)
    assert (folder / "l.txt").read_bytes() == b"caf\xe9 Gr\xf6\xdfe"
    assert traced_utf8(result)["back"] == "caf\u00e9 Gr\u00f6\u00dfe"


def test_utf8_save_writes_the_movies_own_text(run_movie, folder):
    a = Actions()
    call(a, "saveutf8_filename", "file", {"file": win(folder / "u.txt")})
    # Movies of version 6 and later hold their strings as UTF-8.
    a.fscommand("vantrel.saveutf8", 'caf\u00e9, "\u65e5\u672c" \u20ac'.encode())
    call(a, "loadutf8", "file,back")
    trace_vars(a, "back")
    result = run(run_movie, a)
    assert (folder / "u.txt").read_bytes() == 'caf\u00e9, "\u65e5\u672c" \u20ac'.encode()
    # The built-in player traces a version 8 movie's strings as UTF-8 bytes.
    back = [s.raw for s in result.debug_strings if s.raw.startswith(b"back=")]
    assert back and back[0].rstrip(b"\r\n").decode() == 'back=caf\u00e9, "\u65e5\u672c" \u20ac'



def test_folders_lists_and_search(run_movie, folder):
    (folder / "data" / "sub").mkdir(parents=True)
    (folder / "data" / "a.txt").write_bytes(b"12345")
    (folder / "data" / "sub" / "b.txt").write_bytes(b"678")
    (folder / "data" / ".hidden").mkdir()
    a = Actions()
    data = win(folder / "data")
    call(a, "makefolder", "made", {"made": win(folder / "made" / "deep" / "er")})
    call(a, "getfilelist_del", "data,\"*.txt\",files,\"|\"", {"data": data})
    call(a, "getfolderlist_del", "data,folders,\"|\"")
    call(a, "findfile", "pattern,found", {"pattern": data + "\\*.txt"})
    call(a, "getfoldersize", "data,size")
    call(a, "folderexists", "made,made_exists")
    trace_vars(a, "files", "folders", "found", "size", "made_exists")
    values = traced(run(run_movie, a))
    assert values["files"] == "a.txt"
    assert values["folders"] == "sub"
    assert values["found"] == f"{data}\\a.txt;{data}\\sub\\b.txt"
    assert values["size"] == "8"
    assert values["made_exists"] == "true"
    assert (folder / "made" / "deep" / "er").is_dir()


def test_delete_folder_removes_a_tree_with_a_read_only_file(run_movie, folder):
    tree = folder / "tree"
    (tree / "inner").mkdir(parents=True)
    (tree / "inner" / "locked.txt").write_bytes(b"r")
    a = Actions()
    locked = win(tree / "inner" / "locked.txt")
    call(a, "setfileattribs", "locked,\"+R\"", {"locked": locked})
    call(a, "getfileattribs", "locked,arch,hid,ro,sys")
    trace_vars(a, "ro", "hid")
    call(a, "deletefolder", "tree,\"Ask\"", {"tree": win(tree)})
    call(a, "folderexists", "tree,after_ask")
    call(a, "deletefolder", "tree,\"noask\"")
    call(a, "folderexists", "tree,after_noask")
    trace_vars(a, "after_ask", "after_noask")
    values = traced(run(run_movie, a))
    assert values["ro"] == "true"
    assert values["hid"] == "false"
    assert values["after_ask"] == "true"
    assert values["after_noask"] == "false"
    assert not tree.exists()


def test_file_information_as_a_movie_sees_it(run_movie, folder):
    (folder / "Long Folder Name").mkdir()
    long_file = folder / "Long Folder Name" / "a long file name.text"
    long_file.write_bytes(b"x" * 10)
    (folder / "dated.txt").write_bytes(b"d")
    stamp = 1718452800  # 2024-06-15 12:00 UTC: the same day in every time zone's short date
    os.utime(folder / "dated.txt", (stamp, stamp))
    (folder / "one").mkdir()
    (folder / ".dotted").mkdir()
    a = Actions()
    call(a, "setfileattribs", "hidden,\"+H\"", {"hidden": win(folder / "dated.txt")})
    call(a, "getfileattribs", "hidden,arch,hid,ro,sys")
    call(a, "fileexists", "pattern,wild", {"pattern": win(folder / "*.txt")})
    call(a, "fileexists", "pattern,nowild", {"pattern": win(folder / "*.doc")})
    call(a, "getfiledate", "hidden,date")
    call(a, "getfiledate", "dir,dirdate", {"dir": win(folder / "one")})
    call(a, "getfolderlist_del", "dir,folders,\";\"", {"dir": win(folder)})
    call(a, "shortpathname", "long,short", {"long": win(long_file)})
    call(a, "longpathname", "short,longagain")
    call(a, "getfreespace", "\"3\",free")
    call(a, "getfreespace", "\"24\",nofree")
    trace_vars(a, "hid", "ro", "wild", "nowild", "date", "dirdate", "folders", "short",
               "longagain", "free", "nofree")
    values = traced(run(run_movie, a))
    assert (values["hid"], values["ro"]) == ("true", "false")
    assert (values["wild"], values["nowild"]) == ("true", "false")
    assert "2024" in values["date"] and "15" in values["date"], values["date"]
    assert values["dirdate"] == "File not found"
    assert sorted(values["folders"].split(";")) == ["Long Folder Name", "one"]
    assert "~" in values["short"] and values["short"] != win(long_file)
    assert values["longagain"].lower() == win(long_file).lower()
    assert int(values["free"]) > 0
    assert values["nofree"] == "0"


@pytest.mark.parametrize("button, kept", [("Cancel", True), ("OK", False)])
def test_delete_folder_asks_first(build_projector, start_projector, folder, button, kept):
    from swfasm import Movie

    tree = folder / "asked"
    (tree / "inner").mkdir(parents=True)
    (tree / "inner" / "f.txt").write_bytes(b"f")
    a = Actions()
    call(a, "deletefolder", "tree,\"ask\"", {"tree": win(tree)})
    finish(a)
    movie = Movie(width=320, height=240).frame(a).to_bytes()
    with start_projector(build_projector(movie)) as running:
        box = running.press("Confirm", button, timeout=30)
        assert box is not None, running.describe()
        texts = [child["text"] for child in box["children"]]
        assert (f"This will delete the following directory and its contents. {win(tree)} "
                "Are you sure?") in texts, texts
        assert running.wait_trace(DONE), running.describe()
    assert tree.exists() == kept
