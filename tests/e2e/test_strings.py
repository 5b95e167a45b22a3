"""String commands driven by movies; texts outside ASCII come from files, so that they reach the
commands in the ANSI code page whatever the movie's own string encoding is."""

import pytest

from conftest import ANSI_CODE_PAGE
from swfasm import Actions
from test_files import call, run, trace_vars, traced, win

REPLACEMENTS = [
    ("every occurrence in any case", "ABCabc", "b", "x", "AxCaxc"),
    ("empty search changes nothing", "ABCabc", "", "x", "ABCabc"),
    ("replaced text is not scanned again", "aaa", "a", "aa", "aaaaaa"),
    ("left to right without overlap", "aaa", "aa", "b", "ba"),
    ("replace with nothing", "Hello hello", "HELLO", "", " "),
    ("search longer than text", "abc", "abcd", "x", "abc"),
]


@pytest.mark.parametrize("text,search,replacement,expected", [r[1:] for r in REPLACEMENTS],
                         ids=[r[0] for r in REPLACEMENTS])
def test_stringreplace(run_movie, text, search, replacement, expected):
    a = Actions()
    call(a, "stringreplace", "text,search,replacement,result",
         {"text": text, "search": search, "replacement": replacement})
    a.push("result=[").push("result").get_variable().string_add().push("]").string_add().trace()
    values = traced(run(run_movie, a))
    assert values["result"] == f"[{expected}]"


POSITIONS = [
    ("upper-case search", "Hello", "LL", "3"),
    ("empty search", "Hello", "", "0"),
    ("absent", "Hello", "x", "0"),
    ("empty text", "", "a", "0"),
    ("first of several", "abcABC", "C", "3"),
    ("whole text", "Hello", "hELLO", "1"),
]


@pytest.mark.parametrize("text,search,expected", [p[1:] for p in POSITIONS],
                         ids=[p[0] for p in POSITIONS])
def test_stringposition(run_movie, text, search, expected):
    a = Actions()
    call(a, "stringposition", "text,search,position", {"text": text, "search": search})
    trace_vars(a, "position")
    assert traced(run(run_movie, a))["position"] == expected


def test_letters_beyond_ascii_follow_the_locale(run_movie, tmp_path):
    files = {"text": "x\u00e9t\u00c9 \u00e4pfel", "search": "\u00c9", "apple": "\u00c4PFEL"}
    for name, content in files.items():
        (tmp_path / f"{name}.txt").write_bytes(content.encode(ANSI_CODE_PAGE))
    out = tmp_path / "out.txt"
    a = Actions()
    for name in files:
        path = win(tmp_path / f"{name}.txt")
        call(a, "loadfromfile", f"{name}file,{name}", {f"{name}file": path})
    call(a, "stringposition", "text,search,position")
    call(a, "stringreplace", "text,apple,\"Birne\",replaced")
    call(a, "savetofile", "out,replaced", {"out": win(out)})
    trace_vars(a, "position")
    assert traced(run(run_movie, a))["position"] == "2"
    assert out.read_bytes().decode(ANSI_CODE_PAGE) == "x\u00e9t\u00c9 Birne"
