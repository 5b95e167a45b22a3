"""A running projector driven through its remote-control server: each frame label runs one
command; the server sets the command's variables before and reads its results after."""

import time
from concurrent.futures import ThreadPoolExecutor
import urllib.parse

from loopback import free_port, http_get
from swfasm import Actions, Movie

WAIT = 30.0


def client_movie(port: int, labels: dict, prefix: str = "vantrel.") -> Movie:
    """Frame 0 starts the remote-control server; each label runs one command (its name after
    prefix), copies the variable step into done, so that the test knows the command has
    returned, and goes back to frame 1 to rest."""
    movie = Movie(width=320, height=240, frame_rate=24)
    movie.frame(Actions().fscommand("vantrel.starthttp", f'"{port}"').trace_text("ready").stop())
    movie.frame(Actions().stop())
    for label, (command, args) in labels.items():
        actions = Actions()
        actions.set_var("args", args)
        actions.fscommand_var(prefix + command, "args")
        actions.push("done", "step").get_variable().set_variable()
        # Back to the resting frame: going to the frame the playhead is on runs no actions.
        movie.frame(actions.goto_frame(1).stop(), label=label)
        movie.frame(Actions().stop())
    return movie


def start_client(build_projector, start_projector, wine, folder, labels: dict, name: str,
                 prefix: str = "vantrel.", **build):
    """Starts a projector playing client_movie(labels, prefix), built with the build_projector
    arguments build, and returns its Client, which keeps its files in folder (made here)."""
    port = free_port()
    movie = client_movie(port, labels, prefix).to_bytes()
    projector = start_projector(build_projector(movie, name=name, **build))
    assert projector.wait_trace("ready"), projector.describe()
    folder.mkdir()
    return Client(projector, port, wine, folder)


class Client:
    def __init__(self, projector, port, wine, folder):
        self.projector, self.port, self.wine, self.folder = projector, port, wine, folder
        self.step = 0
        self.hold = 10.0  # seconds a command may hold the movie

    def set(self, **variables) -> None:
        for name, value in variables.items():
            text = urllib.parse.quote(str(value), safe="")
            assert http_get(self.port, f"set&{name}&{text}", WAIT) == b"OK\r\n"

    def get(self, name: str) -> str:
        return http_get(self.port, f"get&{name}", WAIT).decode("latin-1").removesuffix("\r\n")

    def run(self, label: str, error_button: bool = False, press: tuple[str, str] | None = None,
            **variables) -> dict | None:
        """Runs a label's command and waits until it has returned; with error_button, presses
        Ignore on the error report it shows, with press (caption, button) that button of the
        dialog it shows; returns what the dialog said."""
        if error_button:
            press = ("Error", "Ignore")
        self.step += 1
        self.set(step=self.step, **variables)
        # The label's actions run inside the request: an error report holds its answer back.
        with ThreadPoolExecutor(1) as pool:
            answer = pool.submit(http_get, self.port, f"gotolabel&{label}", self.hold)
            report = self.projector.press(*press, timeout=WAIT) if press else None
            assert answer.result() == b"Gone!\r\n"
        self.wait(lambda: self.get("done") == str(self.step), label)
        return report

    def wait(self, condition, what) -> None:
        deadline = time.monotonic() + WAIT
        while not condition():
            assert time.monotonic() < deadline, (what, self.projector.describe())
            time.sleep(0.05)

    def file(self, name: str) -> str:
        return self.wine.windows_path(self.folder / name)
