"""The five one-frame movies of the script-speed figures, as a Flash 8 compiler lays them out:
a constant pool, timeline variables by name, a one-line function as DefineFunction2 with its
parameter in a register. Each movie times its loop with getTimer, traces
"NAME: N ms (CHECK)" and quits.

    from script_movies import MOVIES
    for name, movie in MOVIES.items(): path.write_bytes(movie().to_bytes())
"""

from __future__ import annotations

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from swfasm import Actions, Constant, Movie, Register  # noqa: E402

# Names every movie uses, then each movie's own.
COMMON = ["t0", "i", "getTimer"]


class Script:
    """One frame's code with a constant pool; c(name) pushes a name from the pool."""

    def __init__(self, names: list[str]):
        self.names = COMMON + names
        self.a = Actions().constant_pool(self.names)

    def c(self, name: str) -> Constant:
        return Constant(self.names.index(name))

    def start(self) -> None:
        # var t0 = getTimer(); var i = 0;
        a = self.a
        a.push(self.c("t0")).get_time().define_local()
        a.push(self.c("i"), 0).define_local()

    def loop(self, count: int, body) -> None:
        """while (i < count) { body; i++; } with i a timeline variable."""
        a = self.a
        label = f"loop{len(a._items)}"
        a.push(self.c("i"), 0).set_variable()
        a.label(label + "_top").push(self.c("i")).get_variable().push(count).less2().not_()
        a.if_(label + "_end")
        body(a)
        a.push(self.c("i"), self.c("i")).get_variable().increment().set_variable()
        a.jump(label + "_top").label(label + "_end")

    def finish(self, title: str, check) -> Movie:
        # trace(title + ": " + (getTimer() - t0) + " ms (" + check + ")"); fscommand("quit");
        a = self.a
        a.push(title + ": ").get_time().push(self.c("t0")).get_variable().subtract().add2()
        a.push(" ms (").add2()
        check(a)
        a.add2().push(")").add2().trace()
        a.get_url("FSCommand:quit", "")
        return Movie(width=320, height=240, frame_rate=24, version=8).frame(a)


def counting_loop() -> Movie:
    """A plain counting loop: 300,000 passes of n = n + i; i++ (17 actions each, 5.1 million)."""
    s = Script(["n"])
    s.start()
    s.a.push(s.c("n"), 0).define_local()

    def body(a: Actions) -> None:
        a.push(s.c("n"), s.c("n")).get_variable().push(s.c("i")).get_variable().add2()
        a.set_variable()

    s.loop(300_000, body)
    return s.finish("counting loop", lambda a: a.push(s.c("n")).get_variable())


def function_calls() -> Movie:
    """200,000 calls of function f(x) { return x + 1; }."""
    s = Script(["f", "x", "n"])
    body = Actions().push(Register(1), 1).add2().return_()
    # Flags: suppress this, arguments and super (0x2A); x in register 1.
    s.a.define_function2("f", [(1, "x")], body, registers=2, flags=0x2A)
    s.start()
    s.a.push(s.c("n"), 0).define_local()

    def loop_body(a: Actions) -> None:
        a.push(s.c("n"), s.c("n")).get_variable().push(1, s.c("f")).call_function()
        a.set_variable()

    s.loop(200_000, loop_body)
    return s.finish("function calls", lambda a: a.push(s.c("n")).get_variable())


def array_push() -> Movie:
    """100,000 calls of a.push(i)."""
    s = Script(["a", "Array", "push", "length"])
    s.start()
    s.a.push(s.c("a"), 0, s.c("Array")).new_object().define_local()

    def body(a: Actions) -> None:
        a.push(s.c("i")).get_variable().push(1, s.c("a")).get_variable().push(s.c("push"))
        a.call_method().pop()

    s.loop(100_000, body)
    return s.finish("array push",
                    lambda a: a.push(s.c("a")).get_variable().push(s.c("length")).get_member())


def computed_properties() -> Movie:
    """20,000 properties o["p" + i] = i set, then all read back into a sum."""
    s = Script(["o", "Object", "sum", "p"])
    s.start()
    s.a.push(s.c("o"), 0, s.c("Object")).new_object().define_local()
    s.a.push(s.c("sum"), 0).define_local()

    def store(a: Actions) -> None:
        a.push(s.c("o")).get_variable().push(s.c("p"), s.c("i")).get_variable().add2()
        a.push(s.c("i")).get_variable().set_member()

    def read(a: Actions) -> None:
        a.push(s.c("sum"), s.c("sum")).get_variable()
        a.push(s.c("o")).get_variable().push(s.c("p"), s.c("i")).get_variable().add2()
        a.get_member().add2().set_variable()

    s.loop(20_000, store)
    s.loop(20_000, read)
    return s.finish("computed properties", lambda a: a.push(s.c("sum")).get_variable())


def string_appends() -> Movie:
    """50,000 single-character appends: s += "x"."""
    s = Script(["s", "x", "length"])
    s.start()
    s.a.push(s.c("s"), "").define_local()

    def body(a: Actions) -> None:
        a.push(s.c("s"), s.c("s")).get_variable().push(s.c("x")).add2().set_variable()

    s.loop(50_000, body)
    return s.finish("string appends",
                    lambda a: a.push(s.c("s")).get_variable().push(s.c("length")).get_member())


MOVIES = {
    "counting_loop": counting_loop,
    "function_calls": function_calls,
    "array_push": array_push,
    "computed_properties": computed_properties,
    "string_appends": string_appends,
}

if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    for name, make in MOVIES.items():
        (out / f"{name}.swf").write_bytes(make().to_bytes())
        print(out / f"{name}.swf")
