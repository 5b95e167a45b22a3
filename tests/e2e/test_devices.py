"""The device commands as this machine has them: no speech voice that can speak, no CD drive, no
sound card and no joystick. The commands report that plainly; their calls to the devices are
checked against a recording stand-in in the Windows unit tests (tests/media)."""

import pytest

from driven_movie import start_client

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


def test_printing_without_a_printer_fails_clearly(client):
    report = client.run("print", error_button=True, text="one\r\ntwo", dialog="TRUE")
    assert "No printer is installed." in error_text(report)
