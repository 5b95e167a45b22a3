"""The device commands as this machine has them: no speech voice that can speak, no CD drive, no
sound card and no joystick. The commands report that plainly; their calls to the devices are
checked against a recording stand-in in the Windows unit tests (tests/media). Printing goes to
a PDF printer of a CUPS server of the test's own, and the text is read back from the PDF."""

import subprocess
import time

import pytest

from driven_movie import start_client
from print_peers import cups_pdf_printer, missing_tools, pdf_folder

PRINT_TIMEOUT = 60.0

LABELS = {
    "say": ("say", "text"),
    "cddrive": ("getcddrive", "drive"),
    "opencd": ("opencdtray", "drive"),
    "print": ("printvar", "text,dialog"),
}


def error_text(report) -> str:
    return "\n".join(c["text"] for c in report["children"])


@pytest.fixture
def client(build_projector, start_projector, wine, tmp_path):
    return start_client(build_projector, start_projector, wine, tmp_path / "local", LABELS,
                        "devices")


def test_say_without_a_voice_that_speaks_fails_clearly(client):
    report = client.run("say", error_button=True, text="Hello")
    assert "No speech voice can speak the text" in error_text(report)


def test_cd_door_without_a_cd_drive(client):
    client.run("cddrive")
    drive = client.get("drive")
    assert drive == "" or drive.endswith(":\\")
    report = client.run("opencd", error_button=True, drive="q:\\")
    assert "Cannot open CDAUDIO-Device" in error_text(report)


@pytest.fixture
def no_printer(wine, tmp_path, monkeypatch):
    """Projectors started from now on see no print server."""
    monkeypatch.setitem(wine.env, "CUPS_SERVER", str(tmp_path / "no-such-server.sock"))


@pytest.fixture
def pdf_printer(wine, tmp_path, monkeypatch):
    """Projectors started from now on print to a PDF printer of their own print server."""
    missing = missing_tools()
    assert not missing, f"scripts/setup installs {missing}"
    with cups_pdf_printer(tmp_path) as server:
        monkeypatch.setitem(wine.env, "CUPS_SERVER", str(server))
        yield


def test_printing_without_a_printer_fails_clearly(no_printer, client):
    report = client.run("print", error_button=True, text="one\r\ntwo", dialog="TRUE")
    assert "No printer is installed." in error_text(report)


def printed_pdfs() -> set:
    folder = pdf_folder()
    return set(folder.glob("Printed_text*.pdf")) if folder.exists() else set()


def test_printvar_prints_the_lines_to_the_pdf_printer(pdf_printer, client, tmp_path):
    before = printed_pdfs()
    client.hold = PRINT_TIMEOUT  # the first job loads the printer driver
    # "TRUE" is not "true": no dialog, the default printer.
    client.run("print", text="First line\r\nSecond line\nThird line", dialog="TRUE")
    deadline = time.monotonic() + PRINT_TIMEOUT
    while not printed_pdfs() - before:
        assert time.monotonic() < deadline, (tmp_path / "cups" / "error_log").read_text()
        time.sleep(0.2)
    (pdf,) = printed_pdfs() - before
    try:
        # cups-pdf writes the file as the job goes: read it once it stops growing.
        size = -1
        while size != pdf.stat().st_size:
            size = pdf.stat().st_size
            time.sleep(0.5)
        text = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True,
                              text=True, timeout=30, check=True).stdout
    finally:
        pdf.unlink()
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    assert lines == ["First line", "Second line", "Third line"], text
