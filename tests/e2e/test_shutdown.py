"""Shutdown, restart and log-off, run only inside a throw-away copy of the Wine prefix: ending
the session there ends every program of that prefix, which a second projector (the witness)
shows from outside."""

import contextlib

import pytest

from conftest import Projector
from swfasm import Actions, Movie
from test_files import call

QUESTION = "End the session now?"


def session_movie(command: str, args: str) -> bytes:
    a = Actions()
    a.trace_text("calling")
    call(a, command, args, {"question": QUESTION})
    a.trace_text("returned")
    a.stop()
    return Movie(width=320, height=240).frame(a).to_bytes()


def application_title(projector) -> str:
    """The program's title, which its question boxes carry: the main window's."""
    main = projector.wait_window(**{"class": "TForm1"})
    assert main is not None, projector.describe()
    return main["title"]


# The first program in a fresh copy also starts the copy's services.
def witness_movie() -> bytes:
    return Movie(width=200, height=100).frame(Actions().trace_text("witness up").stop()).to_bytes()


@contextlib.contextmanager
def witnessed(throwaway_prefix, build_projector, tmp_path, movie: bytes, name: str):
    """Starts the witness, then, once it is up, the projector under test: two programs started
    at the same moment in a fresh copy of the prefix can trip over its start-up. Yields the
    witness, the projector and the projector's program."""
    wine, wininfo = throwaway_prefix
    witness_exe = build_projector(witness_movie(), name="witness")
    exe = build_projector(movie, name=name)
    with Projector(wine, witness_exe, [], tmp_path / "witness", wininfo) as witness:
        assert witness.wait_trace("witness up", timeout=90), witness.describe()
        with Projector(wine, exe, [], tmp_path / name, wininfo) as projector:
            yield witness, projector, exe


ENDING = [
    ("shutdown without asking", "shutdown", "\"noask\",question"),
    ("restart without asking", "restart", "\"\",question"),
    ("log-off without asking", "logoff", "\"noask\",question"),
    ("a mode in capitals does not ask", "shutdown", "\"Ask\",question"),
]


@pytest.mark.parametrize("command,args", [e[1:] for e in ENDING], ids=[e[0] for e in ENDING])
def test_the_session_ends(throwaway_prefix, build_projector, tmp_path, command, args):
    wininfo = throwaway_prefix[1]
    movie = session_movie(command, args)
    with witnessed(throwaway_prefix, build_projector, tmp_path, movie, "ender") as \
            (witness, ender, exe):
        assert ender.wait_trace("returned"), ender.describe()
        assert ender.wait(30) is not None, ender.describe()
        assert witness.wait(30) is not None, witness.describe()
        assert not wininfo.windows(exe=exe, visible_only=False)


def test_ask_then_cancel_keeps_the_session(throwaway_prefix, build_projector, tmp_path):
    movie = session_movie("shutdown", "\"ask\",question")
    with witnessed(throwaway_prefix, build_projector, tmp_path, movie, "asker") as \
            (witness, asker, _):
        dialog = asker.press(application_title(asker), "Cancel", timeout=30)
        assert dialog is not None, asker.describe()
        assert QUESTION in [child["text"] for child in dialog["children"]], dialog
        assert asker.wait_trace("returned"), asker.describe()
        assert asker.running() and witness.running()


def test_ask_then_ok_ends_the_session(throwaway_prefix, build_projector, tmp_path):
    movie = session_movie("logoff", "\"ask\",question")
    with witnessed(throwaway_prefix, build_projector, tmp_path, movie, "asker") as \
            (witness, asker, _):
        assert asker.press(application_title(asker), "OK", timeout=30) is not None, \
            asker.describe()
        assert asker.wait(30) is not None, asker.describe()
        assert witness.wait(30) is not None, witness.describe()
