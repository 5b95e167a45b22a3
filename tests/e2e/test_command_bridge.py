"""The command bridge seen from a movie: failures of its commands reach the error report, whose
Ignore goes on and Abort ends the program at once; trapped errors show nothing."""
from swfasm import Actions, Movie

REPORT_END = "Press IGNORE to continue, or ABORT to end program."


def failing_movie(*before: tuple[str, str]) -> Actions:
    actions = Actions().trace_text("start")
    for command, args in before:
        actions.fscommand(command, args)
    actions.fscommand("Vantrel.Other", '"a",missing')
    return actions.trace_text("after").fscommand("vantrel.exit", "")


def movie_bytes(actions: Actions) -> bytes:
    return Movie(width=320, height=240).frame(actions).to_bytes()


def report_texts(shown: dict) -> list[str]:
    return [child["text"] for child in shown["children"] if child["visible"]]


def test_ignore_goes_on_with_the_movie(build_projector, start_projector):
    with start_projector(build_projector(movie_bytes(failing_movie()), name="ignore")) as running:
        shown = running.press("Error", "Ignore", timeout=60)
        assert shown is not None, running.describe()
        texts = report_texts(shown)
        assert ("Vantrel Pro Error Handler\r\rFSCommand: Vantrel.Other\r"
                "Parameter(s): \"a\",missing\rFrame Number: 1\r"
                "VTP error: Variable `missing` (parameter number: 2) does not exist in the movie, "
                "or is null and is required.\r\r" + REPORT_END) in texts, texts
        buttons = [child["text"].replace("&", "") for child in shown["children"]
                   if child["visible"] and child["class"] == "Button"]
        assert buttons == ["Abort", "Ignore"]
        assert running.wait(60) == 0, running.describe()
    assert running.traces() == ["start", "after"]


def test_abort_ends_the_program_at_once(build_projector, start_projector):
    with start_projector(build_projector(movie_bytes(failing_movie()), name="abort")) as running:
        assert running.press("Error", "Abort", timeout=60) is not None, running.describe()
        assert running.wait(60) == 0, running.describe()
    assert running.traces() == ["start"]


def test_trapped_errors_show_nothing(run_movie):
    result = run_movie(failing_movie(("vantrel.traperrors", "")), timeout=60)
    assert result.ended_by == "exit", result.stderr[-2000:]
    assert result.traces == ["start", "after"]


def test_unknown_commands_are_ignored(run_movie):
    actions = Actions().fscommand("vantrel.nosuchcommand", "x").fscommand("nosuchcommand", "")
    actions.trace_text("after").fscommand("vantrel.exit", "")
    result = run_movie(actions, timeout=60)
    assert result.ended_by == "exit", result.stderr[-2000:]
    assert result.traces == ["after"]
