"""vantrel-build from the outside: what goes into the projector's resources, and that every kind
of bad input is refused with status 2, a message naming the problem, and no output file."""

from __future__ import annotations

import os
import struct
import subprocess
from pathlib import Path

import pytest

from conftest import pe_bits
from pe_resources import (RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_RCDATA, RT_VERSION,
                          read_resources, read_version_info)
from swfasm import Actions, Movie

REPO = Path(__file__).resolve().parents[2]
BUILD_TIMEOUT = 60

EXAMPLE_LINES = [
    "NO", "BT6", "My Flash Movie", "SOT0", "MAX", "347", "686", "CEN", "0", "0", "HI", "SM0",
    "LC2", "RC2", "ESC", "TR0", "125", "FI0", "10", "FO0", "10", "NO", "KAR0", "SCA0", "", "",
    "TRC0", "SIT0", "SIT0", "SC0", "", "", "LM1", "No",
]


def record_bytes(lines: list[str], ending: str = "\r\n") -> bytes:
    return "".join(line + ending for line in lines).encode("cp1252")


def win(path: Path) -> str:
    return "Z:" + str(path.resolve()).replace("/", "\\")


def run_builder(bin_dir: Path, folder: Path, args: list[str]) -> tuple[int, str]:
    """Runs vantrel-build through scripts/wine-run, output through files; (status, stderr)."""
    out_path, err_path = folder / "builder.out", folder / "builder.err"
    with open(out_path, "wb") as out, open(err_path, "wb") as err, \
            open(os.devnull, "rb") as devnull:
        rc = subprocess.run(
            [str(REPO / "scripts" / "wine-run"), str(bin_dir / "vantrel-build.exe"), *args],
            stdin=devnull, stdout=out, stderr=err, cwd=folder, timeout=BUILD_TIMEOUT).returncode
    return rc, err_path.read_bytes().decode("cp1252", errors="replace")


@pytest.fixture
def work(tmp_path, bin_dir):
    """A folder with a movie; build(args) runs the builder there on movie.swf -> app.exe."""
    for program in ("vantrel.exe", "vantrel-build.exe"):
        if not (bin_dir / program).exists():
            pytest.fail(f"{bin_dir / program} is missing: build the Windows tree first")

    class Work:
        folder = tmp_path
        movie = tmp_path / "movie.swf"
        out = tmp_path / "app.exe"

        def file(self, name: str, data: bytes | str) -> Path:
            path = tmp_path / name
            path.write_bytes(data if isinstance(data, bytes) else data.encode("cp1252"))
            return path

        def build(self, *args: str, movie: bool = True, out: bool = True) -> tuple[int, str]:
            full = []
            if movie:
                full += ["--movie", win(self.movie)]
            if out:
                full += ["--out", win(self.out)]
            return run_builder(bin_dir, tmp_path, full + list(args))

        def leftovers(self) -> list[str]:
            """Files in the folder that the test did not write itself."""
            ours = {"builder.out", "builder.err"}
            return sorted(p.name for p in tmp_path.iterdir()
                          if p.name not in ours and p.name not in self.inputs)

    w = Work()
    w.movie.write_bytes(Movie(width=320, height=240).frame().to_bytes())
    w.inputs = set()
    return w


def snapshot(work) -> None:
    work.inputs = {p.name for p in work.folder.iterdir()}


# --- good builds -----------------------------------------------------------------------------


def test_default_build_carries_movie_and_example_record(work):
    rc, err = work.build()
    assert rc == 0, err
    resources = read_resources(work.out)
    assert resources[(RT_RCDATA, "FLASHRES")] == work.movie.read_bytes()
    assert resources[(RT_RCDATA, "INIRES")] == record_bytes(EXAMPLE_LINES)
    assert (RT_RCDATA, "OCXRES") not in resources
    assert not any(t == "RT_RCDATA" for t, _ in resources), "no embedded files were asked for"


def test_base_projector_is_copied_with_its_own_resources(work, bin_dir):
    rc, err = work.build()
    assert rc == 0, err
    base = read_resources(bin_dir / "vantrel.exe")
    built = read_resources(work.out)
    for key, data in base.items():
        assert built.get(key) == data, f"resource {key} of vantrel.exe lost"


def test_compressed_movie_is_accepted(work):
    work.movie.write_bytes(Movie().frame().to_bytes(compress=True))
    rc, err = work.build()
    assert rc == 0, err
    assert read_resources(work.out)[(RT_RCDATA, "FLASHRES")][:3] == b"CWS"


SETTINGS_CASES = [
    ("", {}),
    ("[projector]\nborder = dialog\ntitle = Quarterly Report\n", {2: "BT3", 3: "Quarterly Report"}),
    ("size = custom\nwidth = 640\nheight = 480\nposition = custom\ntop = -5\nleft = 20\n",
     {5: "CUS", 7: "640", 6: "480", 8: "CUS", 9: "-5", 10: "20"}),
    ("translucent = yes\nopacity = 200\nfade-in = yes\nfade-in-step = 5\nfade-out = yes\n",
     {16: "TR1", 17: "200", 18: "FI1", 19: "5", 20: "FO1"}),
    ("Close = No-Escape\nleft-button = drag\nright-button = host-menu\nplayer-menu = yes\n",
     {15: "NOKE", 13: "LC1", 14: "RC3", 12: "SM1"}),
    ("scale = no-scale\nbacking-colour = #FF8000\nbackground-colour = #336699\n",
     {23: "KAR0", 24: "SCA1", 25: "#FF8000", 26: "#336699"}),
    ("tray-icon = yes\ntaskbar-button = no\ntitle-bar = no\nloop = no\nreinstall-player = yes\n",
     {28: "SIT1", 29: "SIT1", 30: "SC1", 33: "LM0", 34: "Yes"}),
    ("transparent-background = yes\nstay-on-top = yes\nquality = low\nbase = http://example.test/\n",
     {1: "TBG", 4: "SOT1", 11: "LO", 22: "http://example.test/"}),
]


@pytest.mark.parametrize("ini,changed", SETTINGS_CASES)
def test_settings_file_becomes_the_record(work, ini, changed):
    settings = work.file("settings.ini", ini)
    rc, err = work.build("--settings", win(settings))
    assert rc == 0, err
    expected = list(EXAMPLE_LINES)
    for line, text in changed.items():
        expected[line - 1] = text
    assert read_resources(work.out)[(RT_RCDATA, "INIRES")] == record_bytes(expected)


@pytest.mark.parametrize("ending", ["\r\n", "\n", "\r"])
def test_record_file_is_stored_with_crlf_lines(work, ending):
    lines = list(EXAMPLE_LINES)
    lines[2] = "Kiosk"
    lines[4] = "CUS"
    record = work.file("record.txt", record_bytes(lines, ending))
    rc, err = work.build("--record", win(record))
    assert rc == 0, err
    assert read_resources(work.out)[(RT_RCDATA, "INIRES")] == record_bytes(lines)


def test_player_control_and_named_files(work):
    ocx = work.file("flash.ocx", b"MZ not really a control")
    notes = work.file("notes.txt", "first line\r\nsecond\r\n")
    blob = work.file("blob.bin", bytes(range(256)) * 40)
    rc, err = work.build("--ocx", win(ocx), "--embed", f"notes={win(notes)}",
                         "--embed", f"Data.Bin={win(blob)}")
    assert rc == 0, err
    resources = read_resources(work.out)
    assert resources[(RT_RCDATA, "OCXRES")] == ocx.read_bytes()
    assert resources[("RT_RCDATA", "NOTES")] == notes.read_bytes()
    assert resources[("RT_RCDATA", "DATA.BIN")] == blob.read_bytes()
    assert ("RT_RCDATA", "notes") not in resources, "names are stored upper-cased"


def icon_picture(size: int, colour: int) -> bytes:
    """A square 32-bit picture as an icon file holds it: the bitmap header (twice the height,
    for the colours and the mask), the pixels bottom-up, then the all-opaque mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = ((size + 31) // 32) * 4
    return header + struct.pack("<I", colour) * (size * size) + bytes(mask_row * size)


def icon_file(pictures: list[tuple[int, bytes]]) -> bytes:
    entries, offset = b"", 6 + 16 * len(pictures)
    for size, data in pictures:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return struct.pack("<HHH", 0, 1, len(pictures)) + entries + b"".join(d for _, d in pictures)


def test_icon_pictures_and_their_group_are_carried(work):
    pictures = [(16, icon_picture(16, 0xFF3366CC)), (32, icon_picture(32, 0xFFCC6633))]
    ico = work.file("app.ico", icon_file(pictures))
    rc, err = work.build("--icon", win(ico))
    assert rc == 0, err
    resources = read_resources(work.out)
    group = resources[(RT_GROUP_ICON, "MAINICON")]
    assert struct.unpack_from("<HHH", group) == (0, 1, 2)
    for i, (size, data) in enumerate(pictures):
        width, height, _, _, planes, bits, length, icon_id = struct.unpack_from(
            "<BBBBHHIH", group, 6 + 14 * i)
        assert (width, height, planes, bits, length) == (size, size, 1, 32, len(data))
        assert resources[(RT_ICON, icon_id)] == data


def test_version_info_replaces_the_version_resource(work):
    rc, err = work.build("--version-info", "product=Quarterly Report",
                         "--version-info", "Company=Example Ltd",
                         "--version-info", "version=2.1.0.7",
                         "--version-info", "description=The quarter in figures",
                         "--version-info", "copyright=\u00a9 2026 Example Ltd")
    assert rc == 0, err
    version, texts = read_version_info(read_resources(work.out)[(RT_VERSION, 1)])
    assert version == (2, 1, 0, 7)
    assert texts == {"ProductName": "Quarterly Report", "CompanyName": "Example Ltd",
                     "FileVersion": "2.1.0.7", "ProductVersion": "2.1.0.7",
                     "FileDescription": "The quarter in figures",
                     "LegalCopyright": "\u00a9 2026 Example Ltd"}


def test_short_version_fills_with_zeros_and_the_base_keeps_its_resources(work, bin_dir):
    rc, err = work.build("--version-info", "version=3")
    assert rc == 0, err
    version, _ = read_version_info(read_resources(work.out)[(RT_VERSION, 1)])
    assert version == (3, 0, 0, 0)
    base = read_resources(bin_dir / "vantrel.exe")
    assert read_resources(work.out)[(RT_MANIFEST, 1)] == base[(RT_MANIFEST, 1)]


def test_utf8_adds_the_code_page_to_the_base_manifest(work, bin_dir):
    rc, err = work.build("--utf8")
    assert rc == 0, err
    manifest = read_resources(work.out)[(RT_MANIFEST, 1)].decode("utf-8")
    element = ('<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">'
               'UTF-8</activeCodePage>')
    assert manifest.count(element) == 1
    assert manifest.index("<windowsSettings>") < manifest.index(element) < manifest.index(
        "</windowsSettings>")
    base = read_resources(bin_dir / "vantrel.exe")[(RT_MANIFEST, 1)].decode("utf-8")
    assert " ".join(manifest.replace(element, "").split()) == " ".join(base.split())


def test_arch_takes_the_projector_of_that_architecture(work, bin_dir):
    own = pe_bits(bin_dir / "vantrel.exe")
    rc, err = work.build("--arch", {32: "x86", 64: "x64"}[own])
    assert rc == 0, err
    assert pe_bits(work.out) == own
    other, other_file = {32: ("x64", "vantrel64.exe"), 64: ("x86", "vantrel32.exe")}[own]
    if (bin_dir / other_file).exists():
        return
    work.out.unlink()
    rc, err = work.build("--arch", other)
    assert rc == 2, err
    assert f"no {other} projector beside the builder" in err and other_file in err, err
    assert not work.out.exists()


def test_the_manifest_asks_for_no_elevation_common_controls_6_and_dpi_awareness(bin_dir):
    manifest = read_resources(bin_dir / "vantrel.exe")[(RT_MANIFEST, 1)].decode("utf-8")
    assert 'level="asInvoker"' in manifest
    assert 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in " ".join(
        manifest.split())
    assert ">true</dpiAware>" in manifest


def test_existing_output_is_replaced_and_nothing_else_is_left(work):
    work.out.write_bytes(b"an older build")
    snapshot(work)
    rc, err = work.build()
    assert rc == 0, err
    assert read_resources(work.out)[(RT_RCDATA, "FLASHRES")] == work.movie.read_bytes()
    assert work.leftovers() == []


# --- bad input -------------------------------------------------------------------------------

RECORD_33 = record_bytes(EXAMPLE_LINES[:33])
RECORD_35 = record_bytes(EXAMPLE_LINES + [""])
RECORD_BAD_OPACITY = record_bytes(EXAMPLE_LINES[:16] + ["half"] + EXAMPLE_LINES[17:])
RECORD_BAD_HEIGHT = record_bytes(EXAMPLE_LINES[:4] + ["CUS", "tall"] + EXAMPLE_LINES[6:])
RECORD_BAD_COLOUR = record_bytes(EXAMPLE_LINES[:25] + ["#GG0000"] + EXAMPLE_LINES[26:])

# (id, files to write {name: bytes}, arguments with {name} for a written file's Windows path,
#  whether --movie and --out are given, words the message must contain)
BAD_CASES = [
    ("movie-not-swf", {"bad.swf": b"GIF89a\x01\x00\x01\x00"}, ["--movie", "{bad.swf}"], "out",
     ["bad.swf", "not an SWF"]),
    ("movie-too-short", {"short.swf": b"FWS"}, ["--movie", "{short.swf}"], "out",
     ["short.swf", "not an SWF"]),
    ("movie-missing", {}, ["--movie", "{missing.swf}"], "out", ["missing.swf", "cannot read"]),
    ("movie-web-page", {"bad.swf": b"<html><body><embed src='m.swf'></body></html>"},
     ["--movie", "{bad.swf}"], "out", ["bad.swf", "not an SWF"]),
    ("movie-lzma", {"z.swf": b"ZWS\x0d\x64\x00\x00\x00\x10\x00\x00\x00" + bytes(40)},
     ["--movie", "{z.swf}"], "out", ["z.swf", "ZWS", "not supported"]),
    ("projector-without-movie", {"old.exe": b"MZ\x90\x00" + bytes(200)},
     ["--movie", "{old.exe}"], "out", ["old.exe", "carries no movie"]),
    ("projector-too-long",
     {"old.exe": b"MZ\x90\x00" + bytes(20) + struct.pack("<II", 0xFA123456, 1000)},
     ["--movie", "{old.exe}"], "out", ["old.exe", "1000 bytes"]),
    ("projector-not-a-movie",
     {"old.exe": b"MZ\x90\x00" + b"GIF89a" + struct.pack("<II", 0xFA123456, 6)},
     ["--movie", "{old.exe}"], "out", ["old.exe", "not an SWF"]),
    # A compressed body that does not inflate; a movie cut off before its first frame ends.
    ("movie-not-inflating", {"z.swf": b"CWS\x08\x64\x00\x00\x00\xff\xee not deflate data"},
     ["--movie", "{z.swf}"], "out", ["z.swf", "does not inflate"]),
    ("movie-no-complete-frame",
     {"nf.swf": Movie(width=100, height=100).frame(Actions().trace_text("x")).to_bytes()[:-4]},
     ["--movie", "{nf.swf}"], "out", ["nf.swf", "no complete frame"]),
    ("record-33-lines", {"r.txt": RECORD_33}, ["--record", "{r.txt}"], "both",
     ["r.txt", "33 lines"]),
    ("record-35-lines", {"r.txt": RECORD_35}, ["--record", "{r.txt}"], "both",
     ["r.txt", "35 lines"]),
    ("record-non-number", {"r.txt": RECORD_BAD_OPACITY}, ["--record", "{r.txt}"], "both",
     ["line 17", "'half'"]),
    ("record-custom-height", {"r.txt": RECORD_BAD_HEIGHT}, ["--record", "{r.txt}"], "both",
     ["line 6", "'tall'"]),
    ("record-colour", {"r.txt": RECORD_BAD_COLOUR}, ["--record", "{r.txt}"], "both",
     ["line 26", "#GG0000"]),
    ("record-missing", {}, ["--record", "{none.txt}"], "both", ["none.txt", "cannot read"]),
    ("ini-unknown-key", {"s.ini": b"[projector]\nbordr = none\n"}, ["--settings", "{s.ini}"],
     "both", ["s.ini", "line 2", "unknown key 'bordr'"]),
    ("ini-unknown-value", {"s.ini": b"border = round\n"}, ["--settings", "{s.ini}"], "both",
     ["s.ini", "line 1", "'round'", "'border'"]),
    ("ini-out-of-range", {"s.ini": b"title = x\nopacity = 300\n"}, ["--settings", "{s.ini}"],
     "both", ["line 2", "'opacity'"]),
    ("ini-unknown-section", {"s.ini": b"[window]\n"}, ["--settings", "{s.ini}"], "both",
     ["s.ini", "[window]"]),
    ("ini-missing", {}, ["--settings", "{none.ini}"], "both", ["none.ini", "cannot read"]),
    ("embed-flashres", {"e.bin": b"x"}, ["--embed", "FLASHRES={e.bin}"], "both",
     ["FLASHRES", "reserved"]),
    ("embed-inires-lower", {"e.bin": b"x"}, ["--embed", "inires={e.bin}"], "both",
     ["inires", "reserved"]),
    ("embed-ocxres-mixed", {"e.bin": b"x"}, ["--embed", "OcxRes={e.bin}"], "both",
     ["OcxRes", "reserved"]),
    ("embed-unreadable", {}, ["--embed", "DATA={gone.bin}"], "both", ["gone.bin", "cannot read"]),
    ("embed-empty-file", {"e.bin": b""}, ["--embed", "DATA={e.bin}"], "both",
     ["e.bin", "is empty"]),
    ("ocx-empty-file", {"e.bin": b""}, ["--ocx", "{e.bin}"], "both", ["e.bin", "is empty"]),
    ("embed-no-equals", {"e.bin": b"x"}, ["--embed", "{e.bin}"], "both", ["NAME=FILE"]),
    ("embed-empty-name", {"e.bin": b"x"}, ["--embed", "={e.bin}"], "both", ["empty name"]),
    ("embed-twice", {"e.bin": b"x"}, ["--embed", "A={e.bin}", "--embed", "a={e.bin}"], "both",
     ["'a'", "twice"]),
    ("embed-hash-name", {"e.bin": b"x"}, ["--embed", "#12={e.bin}"], "both", ["#12"]),
    ("ocx-missing", {}, ["--ocx", "{none.ocx}"], "both", ["none.ocx", "cannot read"]),
    ("no-movie", {}, [], "out", ["--movie"]),
    ("no-out", {}, [], "movie", ["--out"]),
    ("unknown-option", {}, ["--colour", "red"], "both", ["unknown option '--colour'"]),
    ("icon-not-ico", {"i.ico": b"GIF89a\x01\x00\x01\x00"}, ["--icon", "{i.ico}"], "both",
     ["i.ico", "not an icon file"]),
    ("icon-cursor", {"i.ico": struct.pack("<HHH", 0, 2, 1) + bytes(16)}, ["--icon", "{i.ico}"],
     "both", ["i.ico", "not an icon file"]),
    ("icon-no-pictures", {"i.ico": struct.pack("<HHH", 0, 1, 0)}, ["--icon", "{i.ico}"], "both",
     ["i.ico", "no pictures"]),
    ("icon-cut-off", {"i.ico": struct.pack("<HHH", 0, 1, 3) + bytes(16)},
     ["--icon", "{i.ico}"], "both", ["i.ico", "cut off"]),
    ("icon-picture-outside",
     {"i.ico": struct.pack("<HHH", 0, 1, 1) +
      struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, 99, 22)},
     ["--icon", "{i.ico}"], "both", ["i.ico", "picture 1 outside"]),
    ("icon-missing", {}, ["--icon", "{none.ico}"], "both", ["none.ico", "cannot read"]),
    ("arch-unknown", {}, ["--arch", "arm64"], "both", ["--arch must be x86 or x64", "'arm64'"]),
    ("arch-twice", {}, ["--arch", "x64", "--arch", "x86"], "both", ["--arch given twice"]),
    ("arch-x64-with-ocx", {"e.bin": b"x"}, ["--arch", "x64", "--ocx", "{e.bin}"], "both",
     ["--ocx", "32-bit"]),
    ("utf8-twice", {}, ["--utf8", "--utf8"], "both", ["--utf8 given twice"]),
    ("utf8-with-value", {}, ["--utf8=yes"], "both", ["unknown option '--utf8=yes'"]),
    ("version-unknown-key", {}, ["--version-info", "colour=red"], "both",
     ["'colour'", "unknown"]),
    ("version-no-equals", {}, ["--version-info", "product"], "both", ["KEY=VALUE"]),
    ("version-empty-value", {}, ["--version-info", "company="], "both", ["company has no value"]),
    ("version-twice", {}, ["--version-info", "product=a", "--version-info", "PRODUCT=b"], "both",
     ["product given twice"]),
    ("version-not-numbers", {}, ["--version-info", "version=1.x"], "both", ["'1.x'"]),
    ("version-five-numbers", {}, ["--version-info", "version=1.2.3.4.5"], "both",
     ["'1.2.3.4.5'"]),
    ("version-too-large", {}, ["--version-info", "version=1.65536"], "both", ["'1.65536'"]),
    ("version-empty-part", {}, ["--version-info", "version=1..2"], "both", ["'1..2'"]),
    ("settings-and-record", {"s.ini": b"", "r.txt": record_bytes(EXAMPLE_LINES)},
     ["--settings", "{s.ini}", "--record", "{r.txt}"], "both", ["--settings", "--record"]),
    ("option-without-value", {}, ["--ocx"], "both", ["--ocx needs a value"]),
    ("movie-twice", {}, ["--movie", "{movie.swf}"], "both", ["--movie given twice"]),
    ("out-folder-missing", {}, ["--out", "{nowhere}\\app.exe"], "movie", ["does not exist"]),
    ("out-is-folder", {}, ["--out", "{}"], "movie", ["is a folder"]),
]


@pytest.mark.parametrize("files,args,given,words", [c[1:] for c in BAD_CASES],
                         ids=[c[0] for c in BAD_CASES])
def test_bad_input_is_refused(work, files, args, given, words):
    for name, data in files.items():
        work.file(name, data)
    snapshot(work)
    args = [a.replace("{}", win(work.folder)) for a in args]
    for name in ["i.ico", "none.ico", "old.exe", "bad.swf", "short.swf", "missing.swf", "z.swf",
                 "nf.swf", "r.txt", "none.txt", "s.ini", "none.ini", "e.bin", "gone.bin",
                 "none.ocx", "movie.swf", "nowhere"]:
        args = [a.replace("{" + name + "}", win(work.folder / name)) for a in args]
    rc, err = work.build(*args, movie=given in ("movie", "both"), out=given in ("out", "both"))
    assert rc == 2, f"status {rc}, stderr:\n{err}"
    for word in words:
        assert word in err, f"{word!r} not in the message:\n{err}"
    assert not work.out.exists()
    assert work.leftovers() == [], "a failed build left files behind"


def test_failed_build_keeps_an_existing_output(work):
    work.out.write_bytes(b"the last good build")
    bad = work.file("bad.swf", b"PK\x03\x04 not a movie")
    rc, err = work.build("--movie", win(bad), movie=False)
    assert rc == 2, err
    assert work.out.read_bytes() == b"the last good build"


def test_output_may_not_be_the_base_projector(work, bin_dir):
    before = (bin_dir / "vantrel.exe").read_bytes()
    rc, err = work.build("--out", win(bin_dir / "VANTREL.EXE"), out=False)
    assert rc == 2, err
    assert "builder's own vantrel.exe" in err
    assert (bin_dir / "vantrel.exe").read_bytes() == before


def test_help_names_every_option(work):
    rc, err = work.build("--help", movie=False, out=False)
    usage = (work.folder / "builder.out").read_text()
    assert rc == 0, err
    for option in ["--movie", "--out", "--settings", "--record", "--embed", "--ocx", "--icon",
                   "--version-info", "--utf8", "--arch"]:
        assert option in usage
