"""JScript and VBScript functions called by movies through the system's script engines: results
as text, errors with their line, and a script that never ends stopped at the time limit."""

import time

import pytest

from swfasm import Actions, Movie
from test_files import call, run, trace_vars, traced

RESULTS = [
    ("arguments arrive as strings", "runjscript",
     "code,\"1\",\"2\",\"3\",result", "function main(a, b, c) { return a + b + c; }", "123"),
    ("number result", "runjscript",
     "code,\"\",\"\",\"\",result", "function main() { return 1.5 * 2 + 0.25; }", "3.25"),
    ("nothing returned", "runjscript",
     "code,\"\",\"\",\"\",result", "function main() { }", ""),
    ("global code runs first", "runjscript",
     "code,\"x\",\"\",\"\",result", "var prefix = 'p:';\nfunction main(a) { return prefix + a; }",
     "p:x"),
    ("five arguments in order", "runvbscript",
     "code,\"Joined\",\"a\",\"b\",\"c\",\"d\",\"e\",result",
     "Function Joined(a, b, c, d, e)\r\n  Joined = a & b & c & d & e\r\nEnd Function", "abcde"),
    ("procedure name in any case", "runvbscript",
     "code,\"LENGTHOF\",\"four\",\"\",\"\",\"\",\"\",result",
     "Function LengthOf(a, b, c, d, e)\r\n  LengthOf = Len(a)\r\nEnd Function", "4"),
]


@pytest.mark.parametrize("command,args,code,expected", [r[1:] for r in RESULTS],
                         ids=[r[0] for r in RESULTS])
def test_script_results(run_movie, command, args, code, expected):
    a = Actions()
    a.set_var("result", "unset")
    call(a, command, args, {"code": code})
    a.push("result=[").push("result").get_variable().string_add().push("]").string_add().trace()
    assert traced(run(run_movie, a))["result"] == f"[{expected}]"


ERRORS = [
    ("JScript syntax error", "runjscript", "code,\"\",\"\",\"\",result",
     "var a = 1;\nvar b = 2;\nfunction main() { return a +* b; }", "(line 3)"),
    ("JScript run-time error", "runjscript", "code,\"\",\"\",\"\",result",
     "function main() {\n  return missing.value;\n}", "(line 2)"),
    ("VBScript syntax error", "runvbscript", "code,\"F\",\"\",\"\",\"\",\"\",\"\",result",
     "Function F(a, b, c, d, e)\r\n  F = 1 +\r\nEnd Function", "(line 2)"),
    ("no such function", "runvbscript", "code,\"Absent\",\"\",\"\",\"\",\"\",\"\",result",
     "Function F(a, b, c, d, e)\r\nEnd Function",
     "The script has no function or procedure named \"Absent\"."),
]


@pytest.mark.parametrize("command,args,code,text", [e[1:] for e in ERRORS],
                         ids=[e[0] for e in ERRORS])
def test_script_errors_are_reported_and_write_nothing(build_projector, start_projector, command,
                                                      args, code, text):
    a = Actions()
    a.set_var("result", "unset")
    call(a, command, args, {"code": code})
    a.trace_var("result")
    a.stop()
    exe = build_projector(Movie(width=320, height=240).frame(a).to_bytes())
    with start_projector(exe) as running:
        dialog = running.press("Error", "Ignore", timeout=30)
        assert dialog is not None, running.describe()
        report = "\n".join(child["text"] for child in dialog["children"])
        assert "VTP has encountered the following error: " in report, report
        assert text in report, report
        assert running.wait_trace("unset"), running.describe()


@pytest.mark.parametrize("command,args,code", [
    ("runjscript", "code,\"\",\"\",\"\",result", "function main() { while (true) {} }"),
    ("runvbscript", "code,\"F\",\"\",\"\",\"\",\"\",\"\",result",
     "Function F(a, b, c, d, e)\r\n  Do\r\n  Loop\r\nEnd Function"),
], ids=["JScript", "VBScript"])
def test_a_script_that_never_ends_is_stopped(build_projector, start_projector, command, args,
                                              code):
    a = Actions()
    a.trace_text("calling")
    call(a, command, args, {"code": code})
    a.trace_text("after the script")
    a.stop()
    exe = build_projector(Movie(width=320, height=240).frame(a).to_bytes())
    with start_projector(exe) as running:
        assert running.wait_trace("calling"), running.describe()
        started = time.monotonic()
        dialog = running.press("Error", "Ignore", timeout=40)
        stopped_after = time.monotonic() - started
        assert dialog is not None, running.describe()
        report = "\n".join(child["text"] for child in dialog["children"])
        assert ("VTP has encountered the following error: "
                "The script ran longer than 10000 ms and was stopped.") in report, report
        assert 9 <= stopped_after <= 30, stopped_after
        assert running.wait_trace("after the script"), running.describe()
