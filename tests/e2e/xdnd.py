"""Drops files on a Wine window the way a file manager on the X display does: the XDND protocol
(version 5), offering the files as text/uri-list. Wine turns such a drop into the WM_DROPFILES
message of a window that accepts files, as Explorer's drops are on Windows.

python-xlib waits for the X server's answers without a time-out of its own, so the drop runs in a
child process whose alarm clock interrupts such a wait, and which is killed if even that fails: a
display that stops answering fails the drop, with a message."""

from __future__ import annotations

import signal
import subprocess
import sys
import time
import urllib.parse
from pathlib import Path

from Xlib import X, Xatom, display
from Xlib.protocol import event

XDND_VERSION = 5
ALARM_GRACE_SECONDS = 1.0  # past the deadline, so the drop's own waits report first
KILL_GRACE_SECONDS = 10.0  # past the alarm, for a child that could not even start


class DropFailed(Exception):
    pass


def drop_files(display_name: str, title: str, files: list[Path], at: tuple[int, int],
               timeout: float = 10.0) -> None:
    """Drops `files` on the top-level window titled `title` at screen point `at`, within
    `timeout` seconds once the helper has started."""
    args = [sys.executable, __file__, display_name, title, str(at[0]), str(at[1]), str(timeout),
            *map(str, files)]
    limit = timeout + ALARM_GRACE_SECONDS + KILL_GRACE_SECONDS
    try:
        done = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=limit)
    except subprocess.TimeoutExpired:
        raise DropFailed(f"the drop helper did not end within {limit} s") from None
    if done.returncode != 0:
        raise DropFailed(done.stderr.strip() or f"the drop helper ended with {done.returncode}")


def _find(window, title: bytes, aware, found: list) -> list:
    """Every window named `title` that takes part in XDND, depth-first."""
    try:
        name = window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
        if name is not None and name.value == title and \
                window.get_full_property(aware, X.AnyPropertyType) is not None:
            found.append(window)
        children = window.query_tree().children
    except Exception:  # windows come and go while we look
        return found
    for child in children:
        _find(child, title, aware, found)
    return found


def _area(window) -> int:
    geometry = window.get_geometry()
    return geometry.width * geometry.height


def _drop(display_name: str, title: str, files: list[Path], at: tuple[int, int],
          timeout: float) -> None:
    deadline = time.monotonic() + timeout
    disp = display.Display(display_name)
    try:
        atom = disp.intern_atom
        aware, selection = atom("XdndAware"), atom("XdndSelection")
        uri_list, copy = atom("text/uri-list"), atom("XdndActionCopy")
        # The program's hidden application window carries the same title: take the largest.
        candidates = _find(disp.screen().root, title.encode("latin-1"), aware, [])
        if not candidates:
            raise DropFailed(f"no XDND window titled {title!r}")
        target = max(candidates, key=_area)
        source = disp.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        source.set_selection_owner(selection, X.CurrentTime)
        data = "".join("file://" + urllib.parse.quote(str(Path(f).resolve())) + "\r\n"
                       for f in files).encode()

        def send(kind: str, values: list[int]) -> None:
            message = event.ClientMessage(window=target, client_type=atom(kind),
                                          data=(32, [source.id, *values]))
            target.send_event(message, event_mask=0)
            disp.flush()

        def serve_until(kind: str | None) -> bool:
            """Answers requests for the files until a client message of that kind comes."""
            while time.monotonic() < deadline:
                if not disp.pending_events():
                    time.sleep(0.01)
                    if kind is None:
                        return True
                    continue
                e = disp.next_event()
                if e.type == X.SelectionRequest:
                    e.requestor.change_property(e.property, e.target, 8, data)
                    notify = event.SelectionNotify(time=e.time, requestor=e.requestor,
                                                   selection=e.selection, target=e.target,
                                                   property=e.property)
                    e.requestor.send_event(notify)
                    disp.flush()
                elif e.type == X.ClientMessage and kind and e.client_type == atom(kind):
                    return True
            return False

        send("XdndEnter", [XDND_VERSION << 24, uri_list, 0, 0])
        serve_until(None)
        send("XdndPosition", [0, (at[0] << 16) | at[1], X.CurrentTime, copy])
        if not serve_until("XdndStatus"):
            raise DropFailed("the window did not answer the drag")
        send("XdndDrop", [0, X.CurrentTime, 0, 0])
        if not serve_until("XdndFinished"):
            raise DropFailed("the window did not finish the drop")
    finally:
        disp.close()


def main(args: list[str]) -> int:
    display_name, title, x, y, timeout_text, *files = args
    timeout = float(timeout_text)

    def alarm(*_) -> None:
        raise DropFailed(f"the X display {display_name} did not answer within {timeout} s")

    signal.signal(signal.SIGALRM, alarm)
    signal.setitimer(signal.ITIMER_REAL, timeout + ALARM_GRACE_SECONDS)
    try:
        _drop(display_name, title, [Path(f) for f in files], (int(x), int(y)), timeout)
    except DropFailed as failure:
        print(failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
