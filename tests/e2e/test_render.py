"""The built-in player draws the movie: a projector's window, photographed under Wine, shows the
same pixels as vantrel-render draws natively for the same movie at the same size."""

import struct
import subprocess

import pytest

from conftest import REPO
from swfasm import Actions, Bits, Movie, encode_rect, tag

DEFINE_SHAPE3 = 32
PLACE_OBJECT2 = 26
WIDTH, HEIGHT = 320, 240


def identity_matrix() -> bytes:
    return Bits().put(0, 1).put(0, 1).put(0, 5).to_bytes()


def linear_fill(left: int, right: int) -> bytes:
    """A linear gradient (RGBA stops) across 0..320 pixels."""
    scale = int(round(WIDTH * 20 / 32768 * 65536))
    matrix = (Bits().put(1, 1).put(20, 5).put(scale, 20).put(scale, 20).put(0, 1)
              .put(15, 5).put(WIDTH * 10, 15).put(0, 15).to_bytes())
    stops = bytes([2, 0]) + left.to_bytes(4, "big") + bytes([255]) + right.to_bytes(4, "big")
    return bytes([0x10]) + matrix + stops


def solid_fill(argb: int) -> bytes:
    rgba = ((argb & 0xFFFFFF) << 8) | (argb >> 24)
    return bytes([0x00]) + rgba.to_bytes(4, "big")


def shape(shape_id: int, fill: bytes, points, line_width: int = 0, line_rgba: int = 0) -> bytes:
    """DefineShape3: one filled outline through the points (twips), with an optional line."""
    lines = bytes([1]) + struct.pack("<H", line_width) + line_rgba.to_bytes(4, "big") if line_width else bytes([0])
    records = Bits().put(0, 1).put(0b01111, 5)
    x, y = points[0]
    records.put(31, 5).put(x, 31).put(y, 31).put(0, 4).put(1, 4).put(1 if line_width else 0, 4)
    for nx, ny in points[1:] + points[:1]:
        records.put(1, 1).put(1, 1).put(15, 4).put(1, 1).put(nx - x, 17).put(ny - y, 17)
        x, y = nx, ny
    records.put(0, 6)
    body = struct.pack("<H", shape_id) + encode_rect(0, WIDTH * 20, 0, HEIGHT * 20)
    body += bytes([1]) + fill + lines + bytes([0x44]) + records.to_bytes()
    return tag(DEFINE_SHAPE3, body, long_form=True)


def place(shape_id: int, depth: int) -> bytes:
    return tag(PLACE_OBJECT2, bytes([0x06]) + struct.pack("<HH", depth, shape_id) + identity_matrix())


def drawn_movie() -> bytes:
    """A gradient band, a rotated square with a thick outline and a translucent triangle."""
    tags = [
        shape(1, linear_fill(0xFF0000FF, 0x0000FFFF), [(0, 0), (6400, 0), (6400, 1600), (0, 1600)]),
        shape(2, solid_fill(0xFF00AA00), [(3200, 1800), (4600, 3200), (3200, 4600), (1800, 3200)],
              line_width=160, line_rgba=0x000000FF),
        shape(3, solid_fill(0x80FFCC00), [(800, 2400), (5600, 2400), (3200, 4700)]),
        place(1, 1), place(2, 2), place(3, 3),
    ]
    return (Movie(width=WIDTH, height=HEIGHT, frame_rate=12, background=0xFFFFFF)
            .frame(Actions().trace_text("ready").stop(), extra_tags=tags).to_bytes())


def native_render(movie: bytes, width: int, height: int, folder) -> bytes:
    """vantrel-render's picture as 8-bit RGB rows, read back with ImageMagick."""
    tool = REPO / "build" / "native" / "tools" / "vantrel-render"
    if not tool.exists():
        pytest.skip("the native vantrel-render is not built (scripts/test builds it first)")
    swf, png, rgb = folder / "drawn.swf", folder / "drawn.png", folder / "drawn.rgb"
    swf.write_bytes(movie)
    subprocess.run([str(tool), str(swf), "--out", str(png), "--size", f"{width}x{height}"],
                   check=True, timeout=60)
    subprocess.run(["convert", str(png), "-depth", "8", f"rgb:{rgb}"], check=True, timeout=60)
    return rgb.read_bytes()


def test_projector_window_shows_what_the_renderer_draws(build_projector, start_projector, tmp_path):
    movie = drawn_movie()
    exe = build_projector(movie, settings={"border": "single", "size": "movie"}, name="drawn")
    projector = start_projector(exe)
    assert projector.wait_trace("ready"), projector.describe()
    window = projector.wait_window(**{"class": "TForm1"})
    assert window is not None, (projector.windows(), projector.describe())
    shot = projector.capture(window)
    expected = native_render(movie, shot.width, shot.height, tmp_path)
    differing = sum(1 for i in range(0, len(expected), 3)
                    if max(abs(a - b) for a, b in zip(expected[i:i + 3], shot.rgb[i:i + 3])) > 3)
    assert shot.pixel(shot.width // 2, 2) != 0xFFFFFF, "the gradient band is not drawn"
    assert differing == 0, f"{differing} of {shot.width * shot.height} pixels differ"


def text_field_movie() -> bytes:
    """A text field in the device font Bitstream Vera Sans, 48 pixels high, on a yellow
    background."""
    def set_member(a: Actions, obj: str, name: str, value) -> Actions:
        return a.push(obj).op(0x1C).push(name, value).op(0x4F)

    a = Actions()
    a.push(120, 300, 20, 10, 1, "t", 6, "_root").op(0x1C).push("createTextField").op(0x52).op(0x17)
    a.push("tf", 0, "TextFormat").op(0x40).op(0x3C)
    set_member(a, "tf", "font", "Bitstream Vera Sans")
    set_member(a, "tf", "size", 48)
    a.push("tf").op(0x1C).push(1, "t").op(0x1C).push("setNewTextFormat").op(0x52).op(0x17)
    set_member(a, "t", "background", True)
    set_member(a, "t", "backgroundColor", 0xFFFF00)
    set_member(a, "t", "text", "Hello")
    a.trace_text("ready").stop()
    return Movie(width=WIDTH, height=HEIGHT, frame_rate=12, background=0xFFFFFF).frame(a).to_bytes()


def test_projector_window_shows_text_in_a_device_font(build_projector, start_projector):
    exe = build_projector(text_field_movie(), settings={"border": "single", "size": "movie"},
                          name="text")
    projector = start_projector(exe)
    assert projector.wait_trace("ready"), projector.describe()
    window = projector.wait_window(**{"class": "TForm1"})
    assert window is not None, (projector.windows(), projector.describe())
    shot = projector.capture(window)
    sx, sy = shot.width / WIDTH, shot.height / HEIGHT
    assert shot.pixel(int(300 * sx), int(100 * sy)) == 0xFFFF00, "the field's background"
    dark = sum(1 for y in range(int(20 * sy), int(80 * sy)) for x in range(int(10 * sx), int(160 * sx))
               if max(shot.pixel(x, y).to_bytes(3, "big")) < 0x40)
    assert dark > 300, f"only {dark} dark pixels where the glyphs of 'Hello' stand"
