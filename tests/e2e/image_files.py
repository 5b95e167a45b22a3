"""Small readers and writers of BMP, PNG and SWF files for the image tests, written apart from
the product's own code: struct and zlib only."""

from __future__ import annotations

import struct
import zlib
from dataclasses import dataclass


@dataclass
class Picture:
    width: int
    height: int
    pixels: list[int]  # 0xRRGGBB (0xAARRGGBB where the file has alpha), rows top to bottom

    def at(self, x: int, y: int) -> int:
        return self.pixels[y * self.width + x]


def write_bmp(width: int, height: int, pixel) -> bytes:
    """A 24-bit bottom-up bitmap file; pixel(x, y) gives 0xRRGGBB, y counted from the top."""
    row_size = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            row += (pixel(x, y) & 0xFFFFFF).to_bytes(3, "little")
        rows += row + bytes(row_size - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 54) + header + rows


def read_bmp(data: bytes) -> tuple[Picture, int]:
    """An uncompressed 24- or 32-bit bitmap file and its bits per pixel."""
    assert data[:2] == b"BM", data[:2]
    offset = struct.unpack_from("<I", data, 10)[0]
    _, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    assert compression == 0 and bits in (24, 32), (bits, compression)
    step = bits // 8
    row_size = (width * step + 3) & ~3
    pixels = []
    for y in range(abs(height)):
        stored = y if height < 0 else abs(height) - 1 - y
        row = offset + stored * row_size
        for x in range(width):
            b, g, r = data[row + x * step: row + x * step + 3]
            pixels.append(r << 16 | g << 8 | b)
    return Picture(width, abs(height), pixels), bits


@dataclass
class Png:
    picture: Picture
    colour_type: int
    chunks: dict[str, bytes]
    filters: set[int]
    compression_level_bits: int


def _paeth(a: int, b: int, c: int) -> int:
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(data: bytes) -> Png:
    """An 8-bit RGB, RGBA or palette PNG, with its row filters undone; tRNS becomes alpha."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    chunks: dict[str, bytes] = {}
    idat = b""
    at = 8
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8: at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack_from(">I", data, at + 8 + length)[0]
        if kind == b"IDAT":
            idat += body
        chunks[kind.decode()] = body
        at += 12 + length
    width, height, depth, colour_type = struct.unpack(">IIBB", chunks["IHDR"][:10])
    assert depth == 8, depth
    step = {2: 3, 3: 1, 6: 4}[colour_type]
    raw = zlib.decompress(idat)
    stride = width * step
    previous = bytearray(stride)
    rows, filters = [], set()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        filters.add(kind)
        line = bytearray(raw[y * (stride + 1) + 1: (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            up_left = previous[i - step] if i >= step else 0
            predicted = [0, left, up, (left + up) // 2, _paeth(left, up, up_left)][kind]
            line[i] = (line[i] + predicted) & 0xFF
        rows.append(line)
        previous = line
    pixels = []
    palette = chunks.get("PLTE", b"")
    trns = chunks.get("tRNS")
    for line in rows:
        for x in range(width):
            if colour_type == 3:
                index = line[x]
                r, g, b = palette[index * 3: index * 3 + 3]
                alpha = trns[index] if trns and index < len(trns) else 255
            elif colour_type == 2:
                r, g, b = line[x * 3: x * 3 + 3]
                alpha = 0 if trns and struct.unpack(">HHH", trns) == (r, g, b) else 255
            else:
                r, g, b, alpha = line[x * 4: x * 4 + 4]
            pixels.append(alpha << 24 | r << 16 | g << 8 | b)
    return Png(Picture(width, height, pixels), colour_type, chunks, filters, idat[1] >> 6)


@dataclass
class SwfTag:
    code: int
    body: bytes
    long_header: bool


def _bits(data: bytes, start_bit: int, count: int, signed: bool = False) -> int:
    value = 0
    for k in range(count):
        bit = start_bit + k
        value = value << 1 | (data[bit // 8] >> (7 - bit % 8)) & 1
    if signed and count and value >> (count - 1):
        value -= 1 << count
    return value


def read_rect(data: bytes, at: int) -> tuple[tuple[int, int, int, int], int]:
    """(xmin, xmax, ymin, ymax) and the byte after the RECT."""
    n = _bits(data, at * 8, 5)
    values = tuple(_bits(data, at * 8 + 5 + n * k, n, signed=True) for k in range(4))
    return values, at + (5 + 4 * n + 7) // 8


def read_swf(data: bytes) -> tuple[dict, list[SwfTag]]:
    """An uncompressed SWF file: its header fields and its tags in order."""
    assert data[:3] == b"FWS", data[:3]
    header = {"version": data[3], "length": struct.unpack_from("<I", data, 4)[0]}
    header["rect"], at = read_rect(data, 8)
    header["rate"] = data[at + 1] + data[at] / 256
    header["frames"] = struct.unpack_from("<H", data, at + 2)[0]
    at += 4
    tags = []
    while at < len(data):
        code_length = struct.unpack_from("<H", data, at)[0]
        code, length, at = code_length >> 6, code_length & 63, at + 2
        long_header = length == 63
        if long_header:
            length = struct.unpack_from("<I", data, at)[0]
            at += 4
        tags.append(SwfTag(code, data[at: at + length], long_header))
        at += length
        if code == 0:
            break
    assert at == len(data), (at, len(data))
    return header, tags
