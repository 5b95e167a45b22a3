"""The busy movie of the render benchmark, 550 x 400 at 30 fps: 500 shapes with gradient fills
and strokes and 50 bitmaps in 50 clips that move across the stage every frame, while the
shapes inside each clip turn every frame; each frame reports itself to a web page that hosts
it. Written with the test-side SWF helpers."""

import math
import random
import struct
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from swfasm import Actions, Bits, Movie, encode_rect, tag  # noqa: E402

WIDTH, HEIGHT, RATE = 550, 400, 30
GROUPS, SHAPES_PER_GROUP = 50, 10
ROOT_FRAMES, GROUP_FRAMES = 60, 30
DEFINE_SHAPE3, PLACE_OBJECT2, DEFINE_SPRITE, LOSSLESS2, SHOW_FRAME, END = 32, 26, 39, 36, 1, 0


def matrix(scale: float = 1.0, angle: float = 0.0, x: int = 0, y: int = 0) -> bytes:
    a = int(round(math.cos(angle) * scale * 65536))
    b = int(round(math.sin(angle) * scale * 65536))
    return (Bits().put(1, 1).put(24, 5).put(a, 24).put(a, 24)
            .put(1, 1).put(24, 5).put(b, 24).put(-b, 24)
            .put(24, 5).put(x, 24).put(y, 24).to_bytes())


def gradient_fill(rng: random.Random) -> bytes:
    kind = rng.choice([0x10, 0x12])
    stops = bytes([3])
    for ratio in (0, 128, 255):
        stops += bytes([ratio, rng.randrange(256), rng.randrange(256), rng.randrange(256), 255])
    return bytes([kind]) + matrix(400 / 16384) + stops


def blob(shape_id: int, rng: random.Random) -> bytes:
    """A rounded shape about 40 pixels across: four curves, a gradient and a 2-pixel line."""
    r = 400
    body = struct.pack("<H", shape_id) + encode_rect(-r - 40, r + 40, -r - 40, r + 40)
    line = struct.pack("<H", 40) + bytes([rng.randrange(256), 0, 0, 255])
    body += bytes([1]) + gradient_fill(rng) + bytes([1]) + line + bytes([0x11])
    bits = Bits().put(0, 1).put(0b01011, 5).put(16, 5).put(r, 16).put(0, 16).put(1, 1).put(1, 1)
    corners = [(0, r), (-r, 0), (0, -r), (r, 0)]
    x, y = r, 0
    for nx, ny in corners:
        cx, cy = (x + nx) * 0.8, (y + ny) * 0.8
        cx, cy = int(cx), int(cy)
        bits.put(1, 1).put(0, 1).put(14, 4)
        for v in (cx - x, cy - y, nx - cx, ny - cy):
            bits.put(v, 16)
        x, y = nx, ny
    bits.put(0, 6)
    return tag(DEFINE_SHAPE3, body + bits.to_bytes(), long_form=True)


def bitmap(bitmap_id: int, rng: random.Random) -> bytes:
    side = 32
    raw = bytearray()
    base = [rng.randrange(256) for _ in range(3)]
    for y in range(side):
        for x in range(side):
            raw += bytes([255, (base[0] + 8 * x) % 256, (base[1] + 8 * y) % 256, base[2]])
    body = struct.pack("<HBHH", bitmap_id, 5, side, side) + zlib.compress(bytes(raw))
    return tag(LOSSLESS2, body, long_form=True)


def bitmap_shape(shape_id: int, bitmap_id: int) -> bytes:
    """The bitmap at its own size, centred."""
    half = 320
    body = struct.pack("<H", shape_id) + encode_rect(-half, half, -half, half)
    fill = bytes([0x41]) + struct.pack("<H", bitmap_id) + matrix(20, 0, -half, -half)
    body += bytes([1]) + fill + bytes([0]) + bytes([0x10])
    bits = Bits().put(0, 1).put(0b00011, 5).put(12, 5).put(-half, 12).put(-half, 12).put(1, 1)
    for dx, dy in ((2 * half, 0), (0, 2 * half), (-2 * half, 0), (0, -2 * half)):
        bits.put(1, 1).put(1, 1).put(10, 4).put(1, 1).put(dx, 12).put(dy, 12)
    bits.put(0, 6)
    return tag(DEFINE_SHAPE3, body + bits.to_bytes(), long_form=True)


def place(depth: int, character: int | None, placed: bytes) -> bytes:
    flags = 0x04 | (0x02 if character is not None else 0x01)
    body = bytes([flags]) + struct.pack("<H", depth)
    if character is not None:
        body += struct.pack("<H", character)
    return tag(PLACE_OBJECT2, body + placed)


def group_sprite(sprite_id: int, shape_ids: list[int], bitmap_shape_id: int) -> bytes:
    """The clip's shapes circle its centre, a step every frame; its bitmap sits in the middle."""
    tags = b""
    for frame in range(GROUP_FRAMES):
        turn = 2 * math.pi * frame / GROUP_FRAMES
        for k, shape_id in enumerate(shape_ids):
            angle = turn + 2 * math.pi * k / len(shape_ids)
            m = matrix(1.0, angle, int(900 * math.cos(angle)), int(900 * math.sin(angle)))
            tags += place(k + 2, shape_id if frame == 0 else None, m)
        if frame == 0:
            tags += place(1, bitmap_shape_id, matrix())
        tags += tag(SHOW_FRAME)
    tags += tag(END)
    return tag(DEFINE_SPRITE, struct.pack("<HH", sprite_id, GROUP_FRAMES) + tags, long_form=True)


def frame_report() -> Actions:
    """flash.external.ExternalInterface.call("frameShown"): a web page counts the frames played;
    elsewhere the call does nothing."""
    return (Actions().push("frameShown", 1, "flash").get_variable().push("external").get_member()
            .push("ExternalInterface").get_member().push("call").call_method().pop())


def build(seed: int = 1) -> bytes:
    rng = random.Random(seed)
    definitions = b""
    next_id = 1
    sprites = []
    for g in range(GROUPS):
        shape_ids = []
        for _ in range(SHAPES_PER_GROUP):
            definitions += blob(next_id, rng)
            shape_ids.append(next_id)
            next_id += 1
        definitions += bitmap(next_id, rng)
        definitions += bitmap_shape(next_id + 1, next_id)
        definitions += group_sprite(next_id + 2, shape_ids, next_id + 1)
        sprites.append(next_id + 2)
        next_id += 3
    movie = Movie(width=WIDTH, height=HEIGHT, frame_rate=RATE, version=8, background=0xFFFFFF)
    for frame in range(ROOT_FRAMES):
        tags = [definitions] if frame == 0 else []
        for g, sprite_id in enumerate(sprites):
            column, row = g % 10, g // 10
            phase = 2 * math.pi * (frame / ROOT_FRAMES + g / GROUPS)
            x = int((30 + column * 55 + 20 * math.cos(phase)) * 20)
            y = int((40 + row * 80 + 20 * math.sin(phase)) * 20)
            tags.append(place(g + 1, sprite_id if frame == 0 else None, matrix(1.0, phase / 4, x, y)))
        movie.frame(frame_report(), extra_tags=tags)
    return movie.to_bytes()


if __name__ == "__main__":
    Path(sys.argv[1]).write_bytes(build())
