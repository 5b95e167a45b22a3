"""Extraction of files embedded with vantrel-build --embed, driven by movies."""

import secrets

import pytest

from swfasm import Actions, Movie
from test_files import DONE, call, finish, folder, win  # noqa: F401

EMBEDDED = bytes(range(256)) * 40 + b"end"


def run_with_embed(build_projector, run_projector, a: Actions):
    finish(a)
    movie = Movie(width=320, height=240).frame(a).to_bytes()
    exe = build_projector(movie, embeds={"DATA": EMBEDDED})
    result = run_projector(exe, until_trace=DONE)
    assert DONE in result.traces, result.stderr[-3000:]
    return movie


def test_extract_abs_and_appdir_write_the_embedded_bytes(build_projector, run_projector,
                                                         tmp_path):
    here = tmp_path / "app folder"
    here.mkdir()
    a = Actions()
    call(a, "extract_abs", "\"DATA\",target", {"target": win(tmp_path / "absolute.bin")})
    call(a, "changedir", "folder", {"folder": win(here)})
    call(a, "extract_appdir", "\"DATA\",\"beside.bin\"")
    call(a, "extract_abs", "\"DATA\",\"relative.bin\"")
    run_with_embed(build_projector, run_projector, a)
    for path in (tmp_path / "absolute.bin", here / "beside.bin", here / "relative.bin"):
        assert path.read_bytes() == EMBEDDED, path


def test_extract_writes_into_the_temporary_folder(build_projector, run_projector, wine_temp):
    name = f"extracted-{secrets.token_hex(4)}.bin"
    a = Actions()
    call(a, "extract", "\"DATA\",name", {"name": name})
    try:
        run_with_embed(build_projector, run_projector, a)
        assert (wine_temp / name).read_bytes() == EMBEDDED
    finally:
        (wine_temp / name).unlink(missing_ok=True)


RESERVED = [
    ("settings record", "INIRES", False),
    ("player control", "OCXRES", False),
    ("movie", "FLASHRES", True),
]


@pytest.mark.parametrize("name,written", [r[1:] for r in RESERVED], ids=[r[0] for r in RESERVED])
def test_reserved_names(build_projector, run_projector, tmp_path, name, written):
    target = tmp_path / "target.bin"
    a = Actions()
    call(a, "extract_abs", "name,target", {"name": name, "target": win(target)})
    movie = run_with_embed(build_projector, run_projector, a)
    if written:
        assert target.read_bytes() == movie
    else:
        assert not target.exists()


MISSING = [
    ("not embedded", "NOPE"),
    ("case of a withheld name", "inires"),
]


@pytest.mark.parametrize("name", [m[1] for m in MISSING], ids=[m[0] for m in MISSING])
def test_missing_resource_leaves_an_existing_target_untouched(build_projector, run_projector,
                                                              folder, name):
    target = folder / "target.bin"
    target.write_bytes(b"keep me")
    a = Actions()
    call(a, "traperrors", "")
    call(a, "extract_abs", "name,target", {"name": name, "target": win(target)})
    run_with_embed(build_projector, run_projector, a)
    assert target.read_bytes() == b"keep me"
    assert [p.name for p in folder.iterdir()] == ["target.bin"]


def test_missing_resource_is_reported_by_name(build_projector, start_projector, tmp_path):
    a = Actions()
    call(a, "extract_abs", "\"NOPE\",target", {"target": win(tmp_path / "t.bin")})
    a.trace_text("after report")
    a.fscommand("vantrel.exit", "")
    a.stop()
    exe = build_projector(Movie(width=320, height=240).frame(a).to_bytes(),
                          embeds={"DATA": EMBEDDED})
    with start_projector(exe) as running:
        dialog = running.press("Error", "Ignore", timeout=30)
        assert dialog is not None, running.describe()
        texts = "\n".join(child["text"] for child in dialog["children"])
        assert "VTP has encountered the following error: Resource NOPE not found" in texts, texts
        assert running.wait_trace("after report"), running.describe()
