"""Screen captures and image conversions driven by movies. Captures are compared pixel by pixel
with what ImageMagick's `import` reads from the same display; converted files are read back by
the small independent readers of image_files.py and by ImageMagick."""

import subprocess

import pytest

from conftest import Wine
from image_files import read_bmp, read_png, read_swf, write_bmp
from swfasm import Actions, Movie

READY = "images: ready"
IMAGEMAGICK_CONVERT = "/usr/bin/convert"
LEFT, TOP, WIDTH, HEIGHT = 60, 50, 320, 240
# A window without border at a known place: the movie area is the whole window.
PLACED = {"border": "none", "size": "custom", "width": WIDTH, "height": HEIGHT,
          "position": "custom", "left": LEFT, "top": TOP, "title": "Image Test"}
BACKGROUND = 0x336699


def win(path) -> str:
    return Wine.windows_path(path)


def call(a: Actions, command: str, args: str) -> None:
    a.set_var("args", args)
    a.fscommand_var("vantrel." + command, "args")


def movie(commands, variables=None, trace=()) -> bytes:
    """Frame 1 shows the window; frame 2 sets the variables, runs the commands, traces the
    variables named and READY, and stops."""
    a = Actions()
    for name, value in (variables or {}).items():
        a.set_var(name, value)
    for command, args in commands:
        call(a, command, args)
    for name in trace:
        a.push(name + "=").push(name).get_variable().string_add().trace()
    a.trace_text(READY).stop()
    return Movie(width=WIDTH, height=HEIGHT, frame_rate=12, background=BACKGROUND) \
        .frame().frame(a).to_bytes()


@pytest.fixture
def run_images(build_projector, start_projector):
    """run_images(commands, variables, trace) -> (projector, traced values) once the commands
    have run; the projector keeps running until the test ends."""

    def run(commands, variables=None, trace=(), settings=None, name="images"):
        exe = build_projector(movie(commands, variables, trace), settings=settings or PLACED,
                              name=name)
        running = start_projector(exe)
        assert running.wait_trace(READY, 30), running.describe()
        values = dict(line.split("=", 1) for line in running.traces() if "=" in line)
        return running, values

    return run


def image_magick_rgb(path, size=None) -> list[int]:
    """The picture's pixels as ImageMagick decodes them, 0xRRGGBB."""
    args = [IMAGEMAGICK_CONVERT, str(path)]
    if size:
        args += ["-resize", f"{size[0]}x{size[1]}!"]
    data = subprocess.run(args + ["-depth", "8", "rgb:-"], capture_output=True, check=True,
                          timeout=30).stdout
    return [int.from_bytes(data[i: i + 3], "big") for i in range(0, len(data), 3)]


def near(a: int, b: int, tolerance: int) -> bool:
    return all(abs((a >> s & 0xFF) - (b >> s & 0xFF)) <= tolerance for s in (0, 8, 16))


# --- captures -------------------------------------------------------------------------------------

def test_captures_match_the_screen_pixel_for_pixel(run_images, wine, tmp_path):
    files = {name: tmp_path / f"{name}.bmp" for name in ("movie", "area", "corner", "empty")}
    # The corner rectangle runs 10 pixels past the window's top-left: desktop and movie both.
    running, _ = run_images(
        [("savebmp_movie", "movie"),
         ("savebmp_moviearea", f'"0","0","{WIDTH}","{HEIGHT}",area'),
         ("savebmp", f'"{LEFT - 10}","{TOP - 10}","40","30",corner'),
         ("savebmp", '"5","5","0","20",empty')],
        {name: win(path) for name, path in files.items()})
    window = [w for w in running.windows() if w["class"] == "TForm1"][0]
    assert window["rect"] == [LEFT, TOP, LEFT + WIDTH, TOP + HEIGHT], window

    screen = running.capture(window)
    picture, bits = read_bmp(files["movie"].read_bytes())
    assert (picture.width, picture.height, bits) == (WIDTH, HEIGHT, 24)
    assert picture.pixels == [screen.pixel(x, y) for y in range(HEIGHT) for x in range(WIDTH)]
    assert picture.at(WIDTH // 2, HEIGHT // 2) == BACKGROUND
    assert files["area"].read_bytes() == files["movie"].read_bytes()

    corner, _ = read_bmp(files["corner"].read_bytes())
    around = wine.capture([LEFT - 10, TOP - 10, LEFT + 30, TOP + 20], tmp_path)
    assert corner.pixels == [around.pixel(x, y) for y in range(30) for x in range(40)]
    assert corner.at(15, 15) == BACKGROUND

    empty, _ = read_bmp(files["empty"].read_bytes())
    assert (empty.width, empty.height) == (0, 0)


def test_colour_key_shows_in_captures_and_layered_alpha_does_not(run_images, tmp_path):
    keyed, alpha, alpha_alt = (tmp_path / f"{n}.bmp" for n in ("keyed", "alpha", "alpha_alt"))
    running, _ = run_images(
        [("settransparentcolor", f'"#{BACKGROUND:06X}"'), ("settransparency", '"true","false"'),
         ("savebmp_movie", "keyed")], {"keyed": win(keyed)}, name="keyed")
    picture, _ = read_bmp(keyed.read_bytes())
    assert BACKGROUND not in picture.pixels, "the keyed colour is cut out of the window"
    running.stop()

    # Wine does not blend layered windows into what GDI reads from the screen: a half
    # translucent window comes out opaque with CAPTUREBLT (savebmp) and without (savebmp_alt).
    # On Windows savebmp would show the blend and savebmp_alt the window as drawn.
    running, _ = run_images(
        [("alpha", '"128"'),
         ("savebmp", f'"{LEFT}","{TOP}","{WIDTH}","{HEIGHT}",alpha'),
         ("savebmp_alt", f'"{LEFT}","{TOP}","{WIDTH}","{HEIGHT}",alpha_alt')],
        {"alpha": win(alpha), "alpha_alt": win(alpha_alt)}, name="alpha")
    window = [w for w in running.windows() if w["class"] == "TForm1"][0]
    assert window["layered"] is not None, window
    with_layered, _ = read_bmp(alpha.read_bytes())
    without_layered, _ = read_bmp(alpha_alt.read_bytes())
    assert with_layered.at(WIDTH // 2, HEIGHT // 2) == BACKGROUND
    assert without_layered.pixels == with_layered.pixels


def test_window_region_shows_in_captures(run_images, wine, tmp_path):
    def keep_a_box(x, y):  # fuchsia is cut away by maskon
        return 0 if 10 <= x < 60 and 20 <= y < 50 else 0xFF00FF

    (tmp_path / "mask.bmp").write_bytes(write_bmp(WIDTH, HEIGHT, keep_a_box))
    shot = tmp_path / "shot.bmp"
    run_images([("maskon", "mask"), ("savebmp", f'"{LEFT}","{TOP}","{WIDTH}","{HEIGHT}",shot')],
               {"mask": win(tmp_path / "mask.bmp"), "shot": win(shot)}, name="region")
    picture, _ = read_bmp(shot.read_bytes())
    assert picture.at(30, 30) == BACKGROUND
    assert picture.at(100, 100) != BACKGROUND, "the desktop shows outside the region"
    screen = wine.capture([LEFT, TOP, LEFT + WIDTH, TOP + HEIGHT], tmp_path)
    assert picture.pixels == [screen.pixel(x, y) for y in range(HEIGHT) for x in range(WIDTH)]


def test_capture_arguments_must_be_whole_numbers(build_projector, start_projector, tmp_path):
    target = tmp_path / "never.bmp"
    exe = build_projector(movie([("savebmp", '"1","2","3x","4",path')], {"path": win(target)}),
                          settings=PLACED, name="strict")
    running = start_projector(exe)
    box = running.press("Error", "Ignore", timeout=30)
    assert box is not None, running.describe()
    assert running.wait_trace(READY, 30), running.describe()
    assert not target.exists()


# --- conversions ----------------------------------------------------------------------------------

def gradient(x: int, y: int) -> int:
    return (x * 8 % 256) << 16 | (y * 8 % 256) << 8 | (x + y) * 4 % 256


def plain_squares(x: int, y: int) -> int:
    """Four flat quarters, which JPEG keeps nearly exact."""
    return [0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF][(x >= 16) + 2 * (y >= 12)]


def test_jpeg_quality_is_kept_in_one_byte_and_held_to_its_range(run_images, tmp_path):
    pairs = [(300, 44), (150, 100), (0, 1)]
    commands, variables = [], {}
    for asked, used in pairs:
        for q in (asked, used):
            path = tmp_path / f"q{q}.bmp"
            path.write_bytes(write_bmp(32, 24, gradient))
            variables[f"q{q}"] = win(path)
            commands.append(("bmptojpg_adv", f'q{q},"{q}"'))
    (tmp_path / "plain.bmp").write_bytes(write_bmp(32, 24, gradient))
    variables["plain"] = win(tmp_path / "plain.bmp")
    commands.append(("bmptojpg", "plain"))
    run_images(commands, variables, name="quality")
    for asked, used in pairs:
        assert (tmp_path / f"q{asked}.jpg").read_bytes() == (tmp_path / f"q{used}.jpg").read_bytes()
    assert (tmp_path / "q1.jpg").read_bytes() != (tmp_path / "q100.jpg").read_bytes()
    decoded = image_magick_rgb(tmp_path / "q100.jpg")
    source = [gradient(x, y) for y in range(24) for x in range(32)]
    assert all(near(a, b, 12) for a, b in zip(decoded, source))
    default = image_magick_rgb(tmp_path / "plain.jpg")
    assert len(default) == 32 * 24 and all(near(a, b, 40) for a, b in zip(default, source))
    written = {p.name for p in tmp_path.iterdir() if p.suffix in (".bmp", ".jpg")}
    assert written == {f"q{q}{ext}" for pair in pairs for q in pair for ext in (".bmp", ".jpg")} \
        | {"plain.bmp", "plain.jpg"}, "no temporary files are left"


def test_jpeg_to_bitmap_size_and_resizing(run_images, tmp_path):
    source = tmp_path / "Pic.bmp"
    source.write_bytes(write_bmp(32, 24, plain_squares))
    variables = {"bmp": win(source), "jpg": win(tmp_path / "Pic.jpg")}
    commands = [("bmptojpg_adv", 'bmp,"100"'), ("jpgtobmp", "jpg"), ("getjpgsize", "jpg,w,h")]
    for filter_code in (0, 1, 2, 3, 4):
        out = tmp_path / f"size{filter_code}.jpg"  # written as a bitmap whatever its extension
        variables[f"out{filter_code}"] = win(out)
        commands.append(("setjpgsize", f'jpg,"64","48",out{filter_code},"{filter_code}"'))
    _, values = run_images(commands, variables, trace=("w", "h"), name="resize")
    assert (values["w"], values["h"]) == ("32", "24")

    back, bits = read_bmp((tmp_path / "Pic.bmp").read_bytes())
    assert bits == 24
    reference = image_magick_rgb(tmp_path / "Pic.jpg")
    assert all(near(a, b, 3) for a, b in zip(back.pixels, reference)), "stb and libjpeg agree"
    assert all(near(back.at(x, y), plain_squares(x, y), 8) for x in (4, 28) for y in (4, 20))

    for filter_code in (0, 4):
        nothing, bits = read_bmp((tmp_path / f"size{filter_code}.jpg").read_bytes())
        assert (nothing.width, nothing.height, bits) == (64, 48, 32)
        assert set(nothing.pixels) == {0}
    for filter_code in (1, 2, 3):
        resized, bits = read_bmp((tmp_path / f"size{filter_code}.jpg").read_bytes())
        assert (resized.width, resized.height, bits) == (64, 48, 32)
        for x, y in ((8, 8), (56, 8), (8, 40), (56, 40)):
            assert near(resized.at(x, y), plain_squares(x // 2, y // 2), 10), (filter_code, x, y)
    nearest, _ = read_bmp((tmp_path / "size1.jpg").read_bytes())
    assert nearest.at(2 * 5, 2 * 7) == back.at(5, 7) == nearest.at(2 * 5 + 1, 2 * 7 + 1)


@pytest.mark.parametrize("palette, colour, colour_type, trns, transparent", [
    ("false", "fuchsia", 2, True, True),
    ("true", "fuchsia", 3, True, True),
    ("TRUE", "white", 2, True, False),  # as loaded: 24 bits; white is in no pixel
    ("false", "red", 2, False, False),
    ("false", "", 2, False, False),
])
def test_bitmap_to_png(run_images, tmp_path, palette, colour, colour_type, trns, transparent):
    def pixel(x, y):
        return 0xFF00FF if (x, y) == (3, 2) else [0x102030, 0x405060, 0x708090][x % 3]

    (tmp_path / "in.bmp").write_bytes(write_bmp(9, 5, pixel))
    run_images([("bmptopng", f'in,out,"{palette}","{colour}"')],
               {"in": win(tmp_path / "in.bmp"), "out": win(tmp_path / "out.png")}, name="png")
    png = read_png((tmp_path / "out.png").read_bytes())
    assert png.colour_type == colour_type
    assert png.compression_level_bits == 3, "zlib level 9"
    assert ("tRNS" in png.chunks) == trns
    expected = [(0 if transparent and pixel(x, y) == 0xFF00FF else 0xFF) << 24 | pixel(x, y)
                for y in range(5) for x in range(9)]
    assert png.picture.pixels == expected
    assert len(image_magick_rgb(tmp_path / "out.png")) == 45


def test_bad_bitmap_fails_clearly_and_writes_nothing(build_projector, start_projector, tmp_path):
    good = write_bmp(16, 16, gradient)
    (tmp_path / "cut.bmp").write_bytes(good[:100])
    exe = build_projector(movie([("bmptojpg", "cut")], {"cut": win(tmp_path / "cut.bmp")}),
                          settings=PLACED, name="bad")
    running = start_projector(exe)
    box = running.press("Error", "Ignore", timeout=30)
    assert box is not None, running.describe()
    texts = " ".join(c["text"] for c in box["children"])
    assert "Bitmap image is not valid" in texts, texts
    assert running.wait_trace(READY, 30), running.describe()
    assert not (tmp_path / "cut.jpg").exists()


# --- JPEG to SWF ----------------------------------------------------------------------------------

def test_jpgtoswf_movie_holds_the_picture_and_renders_it(run_images, tmp_path, wine, bin_dir):
    (tmp_path / "src.bmp").write_bytes(write_bmp(32, 24, plain_squares))
    # A JPEG made by ImageMagick, named in upper case.
    subprocess.run([IMAGEMAGICK_CONVERT, str(tmp_path / "src.bmp"), "-quality", "100",
                    str(tmp_path / "Photo.JPG")], check=True, timeout=30)
    run_images([("jpgtoswf", "photo")], {"photo": win(tmp_path / "Photo.JPG")}, name="jpgtoswf")

    jpeg = (tmp_path / "Photo.JPG").read_bytes()
    data = (tmp_path / "Photo.swf").read_bytes()
    header, tags = read_swf(data)
    assert header == {"version": 4, "length": len(data), "rect": (0, 640, 0, 480),
                      "rate": 10.0, "frames": 1}
    assert [t.code for t in tags] == [9, 21, 2, 26, 1, 0]
    assert tags[0].body == b"\xff\xff\xff"
    assert tags[1].long_header
    assert tags[1].body == b"\x01\x00\xff\xd9\xff\xd8" + jpeg + b"\xff\xd9"
    assert tags[3].body == b"\x02\x01\x00\x02\x00"

    out = tmp_path / "Photo.png"
    render = [bin_dir / "vantrel-render.exe", win(tmp_path / "Photo.swf"), "--out", win(out)]
    done = wine.run(render, tmp_path / "render")
    assert done.returncode == 0, done.stderr
    shown = read_png(out.read_bytes()).picture
    assert (shown.width, shown.height) == (32, 24)
    for x, y in ((4, 4), (28, 4), (4, 20), (28, 20)):
        assert near(shown.at(x, y), plain_squares(x, y), 12), (x, y, hex(shown.at(x, y)))
