"""A projector built with --utf8 works in UTF-8 instead of the user's ANSI code page: Japanese
text, which Windows-1252 cannot hold, goes from the movie to a file and back unchanged."""

from conftest import Wine, call
from swfasm import Actions, Movie

TEXT = "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8"  # Japanese text
DONE = "utf8: done"


def test_japanese_text_round_trips_through_a_file_command(build_projector, run_projector,
                                                          tmp_path):
    path = tmp_path / "japanese.txt"
    a = Actions()
    a.set_var("text", TEXT)
    call(a, "savetofile", f'"{Wine.windows_path(path)}",text')
    call(a, "loadfromfile", f'"{Wine.windows_path(path)}",back')
    a.push("same").push("back").get_variable().push("text").get_variable().equals2()
    a.set_variable()
    a.trace_var("same").trace_text(DONE)
    call(a, "exit")
    movie = Movie(width=320, height=240).frame(a.stop()).to_bytes()
    exe = build_projector(movie, extra_args=["--utf8"], name="utf8")
    result = run_projector(exe, until_trace=DONE)
    assert DONE in result.traces, result
    # Without --utf8 the file holds question marks: Windows-1252 has none of these characters.
    assert path.read_bytes() == TEXT.encode("utf-8")
    assert result.traces[result.traces.index(DONE) - 1] == "true", result
