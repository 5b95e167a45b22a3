"""Where a projector's movie may come from besides an SWF file: a standard Flash projector
executable given to vantrel-build (the movie appended to it, found through its trailer), and a
loose movie named on the command line of a vantrel.exe that carries none."""

import secrets
import shutil
import struct

from conftest import Wine
from pe_resources import RT_RCDATA, read_resources
from swfasm import Actions, Movie

PLAYED = "sources: played"
TRAILER_MARKER = 0xFA123456


def traced_movie(text: str = PLAYED) -> bytes:
    a = Actions().trace_text(text)
    a.fscommand("vantrel.exit", "")
    return Movie(width=320, height=240).frame(a.stop()).to_bytes()


def old_projector(wine, movie: bytes) -> bytes:
    """A standard projector as its publisher writes one: a program, the movie, the marker and
    the movie's length. The program is a small one of the Wine prefix."""
    stub = (wine.prefix / "drive_c" / "windows" / "system32" / "hostname.exe").read_bytes()
    assert stub[:2] == b"MZ"
    return stub + movie + struct.pack("<II", TRAILER_MARKER, len(movie))


def test_movie_of_an_old_projector_is_packed_and_played(build_projector, run_projector, wine):
    movie = traced_movie()
    exe = build_projector(old_projector(wine, movie), movie_name="old.exe", name="old")
    assert read_resources(exe)[(RT_RCDATA, "FLASHRES")] == movie
    result = run_projector(exe)
    assert PLAYED in result.traces, result


def bare_player(bin_dir, tmp_path):
    """A copy of vantrel.exe of the test's own (its file name is its title: one copy per title
    runs at a time)."""
    player = tmp_path / f"player-{secrets.token_hex(4)}.exe"
    shutil.copyfile(bin_dir / "vantrel.exe", player)
    return player


def test_loose_movie_on_the_command_line_is_played(bin_dir, run_projector, tmp_path):
    movie = tmp_path / "loose movie.swf"
    movie.write_bytes(traced_movie())
    result = run_projector(bare_player(bin_dir, tmp_path), args=[Wine.windows_path(movie)])
    assert PLAYED in result.traces, result
    assert result.exit_code == 0, result


def answer_message(projector) -> str:
    """Presses OK on the program's message and waits for it to end; returns what it said. A box
    still being set up when it is found can miss the click: it is pressed again then."""
    report = projector.press("Vantrel", "OK", timeout=30)
    assert report is not None, projector.describe()
    for _ in range(3):
        if projector.wait(10) is not None:
            break
        projector.press("Vantrel", "OK", timeout=5)
    return str(report)


def test_without_a_movie_the_program_says_how_to_use_it(bin_dir, start_projector, tmp_path):
    projector = start_projector(bare_player(bin_dir, tmp_path))
    assert "vantrel.exe MOVIE.swf" in answer_message(projector)
    assert projector.wait(1) == 2, projector.describe()


def test_a_loose_movie_that_does_not_exist_is_named(bin_dir, start_projector, tmp_path):
    missing = Wine.windows_path(tmp_path / "gone.swf")
    projector = start_projector(bare_player(bin_dir, tmp_path), args=[missing])
    assert "gone.swf" in answer_message(projector)
    assert projector.wait(1) == 2, projector.describe()
